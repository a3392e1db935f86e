/*
 * Holds the fixed filter and material rows of the shape kinds and finds one by its type text; the
 * two runner rows stand outside the table, so a search by type never returns them.
 */
#include "game/physics/ShapeKind.h"

#include <array>

namespace Vesk {

namespace {
constexpr std::array<ShapeKind, 7> kKinds = {{
    {"ground", kCategoryGround, 4, 13, 10, 1, 1.2},
    {"obstacle", kCategoryObstacle, 4, 13, 10, 1, 1.2},
    {"tentPart", kCategoryTentPart, 17, 0, 10, 1, 1.2},
    {"ingredient", kCategoryIngredient, 16, 3, 1, 0.2, 0.5},
    {"slow", kCategorySlow, 21, 0, 10, 1, 1.2},
    {"ball", kCategoryBall, 15, 7, 0, 0.45, 1.2},
    {"basket", kCategoryBasket, 16, 3, 1, 0.2, 0.5},
}};
constexpr ShapeKind kCharacterBody{"characterBody", kCategoryCharacterBody, 15, 3, 10, 0, 1};
constexpr ShapeKind kCharacterSensor{"characterSensor", kCategoryCharacterSensor, 26, 0, 0, 0, 0};
}  // namespace

const ShapeKind* FindShapeKind(std::string_view type) {
    // Exact, case-sensitive match; the pointer refers to static storage, so callers may keep it.
    for (const auto& kind : kKinds)
        if (kind.type == type) return &kind;
    return nullptr;
}

const ShapeKind& CharacterBodyKind() {
    return kCharacterBody;
}

const ShapeKind& CharacterSensorKind() {
    return kCharacterSensor;
}

}  // namespace Vesk
