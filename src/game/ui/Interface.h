#pragma once

#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "game/ui/Button.h"
#include "game/ui/Label.h"
#include "game/ui/ScrollView.h"
#include "game/ui/Sprite.h"

namespace Vesk {

struct InterfaceParams : NodeParams {
    // `xml` is the root element of the screen description; `y` (else the root's `y`) is a fraction
    // of the screen height. Lists to start from; built widgets are appended.
    std::vector<std::shared_ptr<Button>> buttons;
    std::vector<std::shared_ptr<Sprite>> sprites;
    std::vector<std::shared_ptr<ScrollView>> scrollViews;
    std::vector<std::shared_ptr<Label>> labels;
};

// The base of every screen: a node that builds its widget tree from an XML screen description
// (containers `buttons`, `sprites`, `scrollViews`, `labels`, nested to any depth) and finds the
// widgets by id.
class Interface : public Node {
public:
    explicit Interface(std::string boundClass = "Vesk.Interface");
    static std::shared_ptr<Interface> Create(const InterfaceParams& params = {});
    // The screen's node parameters and its widget tree (subclasses call it on themselves).
    void ApplyInterfaceParameters(const InterfaceParams& params);

    // Reads a screen description; null with a logged line when the file is missing or broken.
    static std::shared_ptr<pugi::xml_document> LoadDescription(const std::string& path);

    // Builds the widgets of `element`'s containers as children of `parent`.
    void CreateHierarchyInterface(const NodePtr& parent, const pugi::xml_node& element);

    const std::vector<std::shared_ptr<Button>>& GetButtons() const { return buttons_; }
    const std::vector<std::shared_ptr<Sprite>>& GetSprites() const { return sprites_; }
    const std::vector<std::shared_ptr<ScrollView>>& GetScrollViews() const { return scrollViews_; }
    const std::vector<std::shared_ptr<Label>>& GetLabels() const { return labels_; }

    // The first widget of the kind with the id, in build order; a missing one raises
    // "<Kind> named: <id> did not found from Interface: <screen id>".
    std::shared_ptr<Button> GetButtonByName(const std::string& id) const;
    std::shared_ptr<Sprite> GetSpriteByName(const std::string& id) const;
    std::shared_ptr<ScrollView> GetScrollViewByName(const std::string& id) const;
    std::shared_ptr<Label> GetLabelByName(const std::string& id) const;

    // The listener every built button starts with: the standard look, and "Pressed: <id>" when a
    // touch ends.
    static void DefaultButtonHandler(Button& button, TouchPhase phase, const TouchEvent& touch);

    // Widgets nest at most this deep; deeper ones are refused with a logged line.
    static constexpr int kMaxDepth = 64;

private:
    int depth_ = 0;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::vector<std::shared_ptr<Sprite>> sprites_;
    std::vector<std::shared_ptr<ScrollView>> scrollViews_;
    std::vector<std::shared_ptr<Label>> labels_;
};

}  // namespace Vesk
