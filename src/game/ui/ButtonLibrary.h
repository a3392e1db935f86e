#pragma once

#include <memory>
#include <pugixml.hpp>
#include <string>

#include "game/ui/Button.h"
#include "game/ui/Sprite.h"

namespace Vesk {

// A file of ready-made buttons in the screen widget format: one button element per id among the
// root's children, each with a child `sprites` whose child of the same tag is the button's inner
// image. Callers build the button and that sprite from it directly.
class ButtonLibrary {
public:
    static constexpr const char* kCharacterButtons = "data/game/res/menuItems/character-buttons.xml";
    static constexpr const char* kItemButtons = "data/game/res/menuItems/item-buttons.xml";

    // False with a logged line when the file is missing or broken.
    bool Load(const std::string& path);
    bool IsLoaded() const { return static_cast<bool>(doc_); }

    // The elements of an id; null elements when there is none.
    pugi::xml_node ButtonElement(const std::string& id) const;
    pugi::xml_node SpriteElement(const std::string& id) const;

    // Built from the entry with the given parameters as the table part. An id that the library
    // lacks raises "Button library <path> has no entry: <id>".
    std::shared_ptr<Button> MakeButton(const std::string& id, ButtonParams params = {}) const;
    std::shared_ptr<Sprite> MakeSprite(const std::string& id, SpriteParams params = {}) const;

private:
    std::string path_;
    std::shared_ptr<pugi::xml_document> doc_;
};

}  // namespace Vesk
