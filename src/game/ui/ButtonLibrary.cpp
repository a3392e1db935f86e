/*
 * Looks up button entries by id in a loaded XML document and builds buttons and sprites from them.
 * Load must succeed first; until then each lookup gives a null element and the Make methods throw.
 */
#include "game/ui/ButtonLibrary.h"

#include "engine/core/Error.h"
#include "game/ui/Interface.h"

namespace Vesk {

bool ButtonLibrary::Load(const std::string& path) {
    path_ = path;
    doc_ = Interface::LoadDescription(path);
    return static_cast<bool>(doc_);
}

pugi::xml_node ButtonLibrary::ButtonElement(const std::string& id) const {
    if (!doc_ || id.empty()) return {};
    return doc_->document_element().child(id.c_str());
}

pugi::xml_node ButtonLibrary::SpriteElement(const std::string& id) const {
    pugi::xml_node button = ButtonElement(id);
    // pugixml returns a null node for a missing child, so the chain needs no test for an absent
    // sprites element.
    return button ? button.child("sprites").child(id.c_str()) : pugi::xml_node();
}

std::shared_ptr<Button> ButtonLibrary::MakeButton(const std::string& id, ButtonParams params) const {
    pugi::xml_node element = ButtonElement(id);
    if (!element) throw Error("Button library " + path_ + " has no entry: " + id);
    // Replaces an element the caller may have set; the other parameters are passed on as given.
    params.xml = element;
    return Button::Create(params);
}

std::shared_ptr<Sprite> ButtonLibrary::MakeSprite(const std::string& id, SpriteParams params) const {
    pugi::xml_node element = SpriteElement(id);
    if (!element) throw Error("Button library " + path_ + " has no entry: " + id);
    params.xml = element;
    return Sprite::Create(params);
}

}  // namespace Vesk
