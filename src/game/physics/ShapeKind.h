#pragma once

#include <cstdint>
#include <string_view>

namespace Vesk {

// Category numbers the contact handlers and track scripts compare as whole numbers; only the
// masks look at their bits.
inline constexpr std::uint32_t kCategoryGround = 1;
inline constexpr std::uint32_t kCategoryObstacle = 2;
inline constexpr std::uint32_t kCategoryTentPart = 3;
inline constexpr std::uint32_t kCategoryCharacterBody = 4;
inline constexpr std::uint32_t kCategoryIngredient = 8;
inline constexpr std::uint32_t kCategorySlow = 12;
inline constexpr std::uint32_t kCategoryCharacterSensor = 16;
inline constexpr std::uint32_t kCategoryBall = 17;
inline constexpr std::uint32_t kCategoryBasket = 24;

// One kind of shape of the race: its filter and its material.
struct ShapeKind {
    std::string_view type;
    std::uint32_t category;
    std::uint32_t contactMask;
    std::uint32_t collisionMask;
    double density;
    double restitution;
    double friction;
};

// The kinds a map object or a shape request may name ("ground", "obstacle", "tentPart",
// "ingredient", "slow", "ball", "basket"); nullptr for any other type.
const ShapeKind* FindShapeKind(std::string_view type);
// The two shapes of a runner, made directly rather than by type.
const ShapeKind& CharacterBodyKind();
const ShapeKind& CharacterSensorKind();

}  // namespace Vesk
