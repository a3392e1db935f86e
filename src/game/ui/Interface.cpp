/*
 * Turns an XML screen description into a tree of nodes and lists the widgets by kind, so that a
 * screen can look them up by id. LoadDescription yields a document, whose root element goes
 * through the parameters into ApplyInterfaceParameters; that sets up the screen's own node and
 * then starts the recursive build. Each built widget is both a child of its parent and an entry in
 * a flat member list, and the getters search those lists alone.
 */
#include "game/ui/Interface.h"

#include "engine/core/Error.h"
#include "engine/meta/Units.h"
#include "platform/Log.h"
#include "platform/files/FileUtils.h"

namespace Vesk {

namespace {
// Null entries are skipped, since the starting lists come from the caller. With duplicate ids the
// earliest entry wins; a miss throws, so the result is never null.
template <typename T>
std::shared_ptr<T> FindById(const std::vector<std::shared_ptr<T>>& list, const std::string& id,
                            const char* kind, const std::string& screen) {
    for (const auto& w : list)
        if (w && w->GetId() == id) return w;
    throw Error(std::string(kind) + " named: " + id + " did not found from Interface: " + screen);
}
}  // namespace

Interface::Interface(std::string boundClass) : Node(std::move(boundClass)) {}

std::shared_ptr<Interface> Interface::Create(const InterfaceParams& params) {
    auto screen = std::make_shared<Interface>();
    screen->ApplyInterfaceParameters(params);
    return screen;
}

std::shared_ptr<pugi::xml_document> Interface::LoadDescription(const std::string& path) {
    auto doc = std::make_shared<pugi::xml_document>();
    // Through the data search paths, so the game finds its screens from any working folder.
    const std::string full = platform::FullPathForFilename(path);
    pugi::xml_parse_result result = doc->load_file(full.empty() ? path.c_str() : full.c_str());
    if (!result) {
        Log("Interface: cannot read screen description " + path + ": " + result.description());
        return nullptr;
    }
    if (!doc->document_element()) {
        Log("Interface: screen description " + path + " has no root element");
        return nullptr;
    }
    return doc;
}

void Interface::ApplyInterfaceParameters(const InterfaceParams& params) {
    NodeParams nodeParams = params;
    double y = 0;
    if (params.y)
        y = *params.y;
    else
        xmlattr::Number(params.xml, "y", y);
    // Set in all cases, so ApplyNodeParameters does not fall back to the unscaled `y` attribute. A
    // `y` of 0.5 becomes half of GetTop().
    nodeParams.y = y * Units::GetTop();
    ApplyNodeParameters(nodeParams);
    buttons_ = params.buttons;
    sprites_ = params.sprites;
    scrollViews_ = params.scrollViews;
    labels_ = params.labels;
    // Comes last: the build appends to the lists just set. shared_from_this needs a screen already
    // owned by a shared_ptr, so this cannot run from a constructor.
    CreateHierarchyInterface(shared_from_this(), params.xml);
}

void Interface::DefaultButtonHandler(Button& button, TouchPhase phase, const TouchEvent&) {
    button.UpdateButton(button, phase);
    if (phase == TouchPhase::Ended) Log("Pressed: " + button.GetId());
}

void Interface::CreateHierarchyInterface(const NodePtr& parent, const pugi::xml_node& element) {
    if (!parent || !element || element.type() != pugi::node_element) return;
    if (depth_ >= kMaxDepth) {
        Log("Interface " + GetId() + ": widgets nested deeper than " + std::to_string(kMaxDepth) +
            " levels under " + parent->GetId() + " are not built");
        return;
    }
    // Lowers the count on every way out, also when creating a widget throws; otherwise later
    // builds would start too deep.
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(++d) {}
        ~DepthGuard() { --depth; }
    } guard(depth_);
    const double top = Units::GetTop();
    // The reference size for `useRelative` widgets: x 0.5 then means half the parent's width. A
    // parent that lacks a positive size in either direction falls back to screen units.
    Vec2 size = parent->GetContentSize();
    double refW = 1, refH = top;
    if (size.x > 0 && size.y > 0) {
        refW = Units::ToNormalized(size.x);
        refH = Units::ToNormalized(size.y);
    }

    // refW and refH are shared by all four loops below: a button without `useRelative` makes a
    // later label of the same parent use screen units too, even if that label sets the attribute.
    // Nested calls have their own pair.
    auto place = [&](const pugi::xml_node& widget, NodeParams& p) {
        std::string relative;
        if (!(xmlattr::Text(widget, "useRelative", relative) && xmlattr::IsTrueOrOne(relative))) {
            // Once one widget is placed in screen units, the rest of this parent's widgets are too.
            refW = 1;
            refH = top;
        }
        double x = 0, y = 0;
        if (!xmlattr::Number(widget, "x", x) || !xmlattr::Number(widget, "y", y))
            Log("Interface " + GetId() + ": widget " + widget.name() + " needs numbers in x and y");
        p.xml = widget;
        // Passed as explicit parameters because these win over the raw `x` and `y` attributes,
        // which are not scaled.
        p.x = x * refW;
        p.y = y * refH;
    };
    auto attach = [&](const pugi::xml_node& widget, const NodePtr& node) {
        // Replaces a localZ read from the description. The default 1 draws the widget after its
        // parent's own picture; a negative z puts it behind.
        double z = 1;
        xmlattr::Number(widget, "z", z);
        parent->AddChild(node, z);
    };

    // The kinds are attached in this order and equal z keeps attach order, so labels draw over
    // scroll views, sprites and buttons of the same z.
    for (const auto& widget : element.child("buttons").children()) {
        if (widget.type() != pugi::node_element) continue;
        ButtonParams p;
        place(widget, p);
        auto button = Button::Create(p);
        buttons_.push_back(button);
        attach(widget, button);
        button->SetTouchHandler(&Interface::DefaultButtonHandler);
        CreateHierarchyInterface(button, widget);
    }
    for (const auto& widget : element.child("sprites").children()) {
        if (widget.type() != pugi::node_element) continue;
        SpriteParams p;
        place(widget, p);
        auto sprite = Sprite::Create(p);
        sprites_.push_back(sprite);
        attach(widget, sprite);
        CreateHierarchyInterface(sprite, widget);
    }
    for (const auto& widget : element.child("scrollViews").children()) {
        if (widget.type() != pugi::node_element) continue;
        ScrollViewParams p;
        place(widget, p);
        auto view = ScrollView::Create(p);
        scrollViews_.push_back(view);
        attach(widget, view);
        CreateHierarchyInterface(view, widget);
    }
    for (const auto& widget : element.child("labels").children()) {
        if (widget.type() != pugi::node_element) continue;
        LabelParams p;
        place(widget, p);
        auto label = Label::Create(p);
        labels_.push_back(label);
        attach(widget, label);
        CreateHierarchyInterface(label, widget);
    }
}

std::shared_ptr<Button> Interface::GetButtonByName(const std::string& id) const {
    return FindById(buttons_, id, "Button", GetId());
}
std::shared_ptr<Sprite> Interface::GetSpriteByName(const std::string& id) const {
    return FindById(sprites_, id, "Sprite", GetId());
}
std::shared_ptr<ScrollView> Interface::GetScrollViewByName(const std::string& id) const {
    return FindById(scrollViews_, id, "Scroll view", GetId());
}
std::shared_ptr<Label> Interface::GetLabelByName(const std::string& id) const {
    return FindById(labels_, id, "Label", GetId());
}

}  // namespace Vesk
