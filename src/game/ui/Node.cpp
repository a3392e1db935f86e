/*
 * Keeps the scene tree, with each node's placement, order and opacity, and walks it to draw. A
 * parent owns its children through shared pointers while a child holds a weak link back, so the
 * methods that attach and remove have to change both ends together. Positions are stored in
 * pixels; x, y and z are converted to and from normalized units. ReadProperty and WriteProperty
 * give access to the same fields by name. Visit passes matrix and opacity down the tree, and
 * DrawKey describes the resulting order for a single node.
 */
#include "game/ui/Node.h"

#include <algorithm>
#include <limits>

#include "engine/meta/Units.h"
#include "game/ui/Rect.h"
#include "game/ui/SceneServices.h"
#include "platform/Log.h"

namespace Vesk {

namespace {
// Numbers only grow, and a node gets a new one each time it is attached, so among siblings they
// follow the order of children_. DrawKey relies on this.
std::uint64_t NextArrival() {
    static std::uint64_t counter = 0;
    return ++counter;
}

// Properties set by name come from descriptions and tweens; a value that is not finite would
// poison every position below the node, so it is refused like a value of the wrong kind.
bool NumberOf(const Value& v, double& out) {
    if (!v.IsNumber() || !std::isfinite(v.AsNumber())) return false;
    out = v.AsNumber();
    return true;
}

// Clamped before the cast, because converting a double outside the range of uint8_t is undefined:
// 300 gives 255 and -5 gives 0.
std::uint8_t Channel(const Value& v) {
    double n = v.AsNumber(255);
    return static_cast<std::uint8_t>(std::clamp(n, 0.0, 255.0));
}
}  // namespace

Node::Node(std::string boundClass) {
    SetBoundClass(std::move(boundClass));
}

Node::~Node() {
    // Children outlive us only when someone else holds them; they must not point back at a dead parent.
    for (auto& child : children_) child->parent_.reset();
}

std::shared_ptr<Node> Node::Create(const NodeParams& params) {
    auto node = std::make_shared<Node>();
    node->ApplyNodeParameters(params);
    return node;
}

// An explicit parameter wins over the XML attribute, which wins over the default. Id, anchor,
// localZ and scale are written even when nothing is given, while opacity and camera mask are then
// left alone. With a parent set, the node must already be owned by a shared_ptr.
void Node::ApplyNodeParameters(const NodeParams& p) {
    const auto& xml = p.xml;
    if (p.parent) p.parent->AddChild(shared_from_this());

    if (p.id) {
        id_ = *p.id;
    } else if (xml) {
        std::string name;
        // Without a `name` the element's tag serves as the id, so an element called playButton is
        // found as playButton.
        id_ = xmlattr::Text(xml, "name", name) ? name : std::string(xml.name());
    } else {
        id_.clear();
    }

    auto fromXml = [&xml](const std::optional<double>& given, const char* attr, double fallback) {
        if (given) return *given;
        double n = fallback;
        xmlattr::Number(xml, attr, n);
        return n;
    };
    double ax = fromXml(p.ax, "ax", 0);
    double ay = fromXml(p.ay, "ay", 0);
    // Through the named properties, so a class that handles position itself sees the writes.
    Vec2 anchor = p.anchor ? *p.anchor : Vec2{ax, ay};
    SetProperty("anchor", Table::List({anchor.x, anchor.y}));

    double x = fromXml(p.x, "x", 0);
    double y = fromXml(p.y, "y", 0);
    // A given position replaces x, y and z together. z is appended only when given, because a list
    // of two leaves the stored z untouched in WriteProperty, while a third entry of 0 would reset
    // it.
    auto position = Table::Make();
    if (p.position) {
        for (double v : *p.position) position->Append(v);
    } else {
        position->Append(x);
        position->Append(y);
        if (p.z) position->Append(*p.z);
    }
    SetProperty("position", position);
    SetLocalZ(fromXml(p.localZ, "localZ", 0));
    SetScale(fromXml(p.scale, "scale", 1));
    if (p.visible && !*p.visible) SetVisible(false);
    if (p.opacity) SetOpacity(*p.opacity);
    if (p.cameraMask) SetCameraMask(*p.cameraMask);
    for (const auto& child : p.children) {
        if (!child) continue;
        child->RemoveFromParent();
        AddChild(child);
    }
    if (p.createPhysicsBody) {
        // Replaces the anchor set above, whatever the parameters said, so the node's position
        // marks the centre of its content.
        SetAnchor({0.5, 0.5});
        if (Services().createBody)
            SetPhysicsBody(Services().createBody(p.dynamicPhysicsBody));
        else
            Log("Node: no physics world to make a body for " + id_);
    }
}

void Node::AddChild(const NodePtr& child) {
    AttachChild(child);
}

void Node::AddChild(const NodePtr& child, double localZ) {
    if (!child) return;
    AddChild(child);
    // Setting the order after attaching is enough: VisitChildren sorts at each draw, so no sorted
    // list has to be kept up to date.
    child->SetLocalZ(localZ);
}

// Null and the node itself are ignored. The caller must not attach an ancestor, since the upward
// walks over parent_ would then run in a circle.
void Node::AttachChild(const NodePtr& child) {
    if (!child || child.get() == this) return;
    // Also applies when the parent is this node: the child is not listed twice but moves to the
    // end and draws last among equal localZ.
    if (child->parent_.lock()) child->RemoveFromParent();
    child->parent_ = weak_from_this();
    child->arrival_ = NextArrival();
    children_.push_back(child);
}

void Node::RemoveChild(const NodePtr& child) {
    if (!child) return;
    // A node that is not a child here is ignored, so its link to its real parent stays intact.
    // Otherwise the link is cleared before the erase, which may drop the last reference and
    // destroy the child.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    (*it)->parent_.reset();
    children_.erase(it);
}

void Node::RemoveFromParent() {
    auto parent = parent_.lock();
    if (!parent) return;
    // Keep ourselves alive while the parent lets go.
    auto self = shared_from_this();
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    parent_.reset();
}

void Node::RemoveAllChildren() {
    // The list is moved out first, so anything that runs while the children are released at the
    // end of this method already sees a node without children.
    auto children = std::move(children_);
    children_.clear();
    for (auto& c : children) c->parent_.reset();
}

// Looks at direct children only; with duplicate ids the one attached first is returned.
NodePtr Node::GetChildByName(const std::string& id) const {
    for (const auto& c : children_)
        if (c->GetId() == id) return c;
    return nullptr;
}

// An ancestor with the same id counts as a match even when it is a different object.
bool Node::HasAncestor(const Node& target) const {
    for (auto p = parent_.lock(); p; p = p->parent_.lock())
        if (p.get() == &target || p->GetId() == target.GetId()) return true;
    return false;
}

bool Node::HasAncestor(const std::string& id) const {
    for (auto p = parent_.lock(); p; p = p->parent_.lock())
        if (p->GetId() == id) return true;
    return false;
}

double Node::GetX() const {
    return Units::ToNormalized(px_);
}
double Node::GetY() const {
    return Units::ToNormalized(py_);
}
void Node::SetX(double x) {
    px_ = Units::ToPixels(x);
}
void Node::SetY(double y) {
    py_ = Units::ToPixels(y);
}

// A plain sum of x values up the tree, read by name so that a class with its own x is respected.
// Scale, rotation and anchors play no part: a child at 0.2 under a parent at 0.3 gives 0.5 even if
// the parent is scaled by 2. NodeToSceneTransform gives the place where it is drawn.
double Node::GetScreenX() const {
    double sum = GetProperty("x").AsNumber(0);
    for (auto p = parent_.lock(); p; p = p->parent_.lock()) sum += p->GetProperty("x").AsNumber(0);
    return sum;
}

double Node::GetScreenY() const {
    double sum = GetProperty("y").AsNumber(0);
    for (auto p = parent_.lock(); p; p = p->parent_.lock()) sum += p->GetProperty("y").AsNumber(0);
    return sum;
}

void Node::SetOpacity(double opacity) {
    opacity_ = std::clamp(opacity, 0.0, 255.0);
}

void Node::SetBodyEnable(bool enabled) {
    if (body_) body_->SetEnabled(enabled);
    for (auto& c : children_) c->SetBodyEnable(enabled);
}

// Applied from right to left: anchor shift, scale, rotation, move. With content 100 by 40, anchor
// 0.5 and 0.5, scale 2, no rotation and position (200, 100), the corner (0, 0) goes to (-50, -20),
// then (-100, -40), then (100, 60).
Affine Node::NodeToParentTransform() const {
    return Affine::Translate(px_, py_) * Affine::RotateClockwise(rotation_) *
           Affine::Scale(scaleX_, scaleY_) *
           Affine::Translate(-anchor_.x * contentSize_.x, -anchor_.y * contentSize_.y);
}

Affine Node::NodeToSceneTransform() const {
    Affine m = NodeToParentTransform();
    // Each parent is multiplied on the left, because its transform acts on the result of the
    // levels below it.
    for (auto p = parent_.lock(); p; p = p->parent_.lock()) m = p->NodeToParentTransform() * m;
    return m;
}

// Needs a transform that can be inverted; a scale of 0 on the node or an ancestor has no inverse.
Vec2 Node::ConvertToNodeSpace(Vec2 scenePoint) const {
    return NodeToSceneTransform().Inverse().Apply(scenePoint);
}

// parentOpacity runs from 0 to 1 while opacity_ runs to 255: a node at 128 under a full parent
// passes on 0.50, and a child at 128 then gets 0.25. A hidden node drops its whole subtree,
// whereas a camera mask that does not match skips only the node's own picture and leaves the
// children to their own masks.
void Node::Visit(platform::Renderer& renderer, const Affine& toTarget, double parentOpacity,
                 std::uint32_t cameraFlag) {
    if (!visible_) return;
    Affine m = toTarget * NodeToParentTransform();
    double opacity = parentOpacity * opacity_ / 255.0;
    VisitChildren(renderer, m, opacity, cameraFlag, (cameraMask_ & cameraFlag) != 0);
}

void Node::VisitChildren(platform::Renderer& renderer, const Affine& m, double opacity,
                         std::uint32_t cameraFlag, bool drawSelf) {
    // A snapshot: drawing must not be upset by a child that changes the tree.
    std::vector<NodePtr> order = children_;
    // The sort is stable, so equal localZ keeps attach order. With children at 2, -1 and 0, the
    // one at -1 is drawn, then this node, then 0 and 2. The copied pointers also keep a child
    // alive if it is removed during the walk.
    std::stable_sort(order.begin(), order.end(),
                     [](const NodePtr& a, const NodePtr& b) { return a->localZ_ < b->localZ_; });
    std::size_t i = 0;
    for (; i < order.size() && order[i]->localZ_ < 0; ++i) order[i]->Visit(renderer, m, opacity, cameraFlag);
    if (drawSelf) Draw(renderer, m, opacity);
    for (; i < order.size(); ++i) order[i]->Visit(renderer, m, opacity, cameraFlag);
}

void Node::Draw(platform::Renderer&, const Affine&, double) {}

void Node::DrawTexturedBox(platform::Renderer& renderer, const Affine& m, double opacity,
                           const platform::TexturePtr& texture, double u0, double v0, double u1, double v1) {
    double w = contentSize_.x, h = contentSize_.y;
    platform::Color c = color_;
    // The combined opacity replaces the colour's own alpha. Adding 0.5 rounds to nearest: 0.5
    // gives 128.
    c.a = static_cast<std::uint8_t>(std::clamp(opacity * 255.0 + 0.5, 0.0, 255.0));
    auto corner = [&](double x, double y, double u, double v) {
        Vec2 p = m.Apply({x, y});
        platform::Vertex vert;
        vert.x = static_cast<float>(p.x);
        vert.y = static_cast<float>(p.y);
        vert.u = static_cast<float>(u);
        vert.v = static_cast<float>(v);
        vert.color = c;
        return vert;
    };
    // v runs down from the top of the picture: the bottom corners take the larger v.
    platform::Quad quad{corner(0, 0, u0, v1), corner(w, 0, u1, v1), corner(w, h, u1, v0),
                        corner(0, h, u0, v0)};
    renderer.DrawQuad(texture, quad, platform::BlendMode::Alpha, shader_);
}

// Opacity and camera masks are not considered. The topmost ancestor has to be marked as a scene
// root, so a visible node in a detached tree does not count as shown.
bool Node::IsShownInScene() const {
    const Node* n = this;
    for (;;) {
        if (!n->visible_) return false;
        auto p = n->parent_.lock();
        if (!p) return n->sceneRoot_;
        n = p.get();
    }
}

// Compared entry by entry, keys of two nodes in one tree give their draw order. The path from the
// root holds localZ and arrival for each level, and the final entry (0, minus infinity) stands for
// the node's own picture. A child at localZ -1 therefore sorts before its parent, and one at 0
// after it, since any arrival number exceeds minus infinity. This has to stay in step with the
// order in VisitChildren.
std::vector<std::pair<double, double>> Node::DrawKey() const {
    std::vector<std::pair<double, double>> key;
    key.emplace_back(0, -std::numeric_limits<double>::infinity());
    const Node* n = this;
    for (auto p = parent_.lock(); p; p = p->parent_.lock()) {
        key.emplace_back(n->localZ_, static_cast<double>(n->arrival_));
        n = p.get();
    }
    std::reverse(key.begin(), key.end());
    return key;
}

Value Node::ReadProperty(const std::string& name) const {
    if (name == "id") return id_;
    if (name == "x") return GetX();
    if (name == "y") return GetY();
    if (name == "z") return Units::ToNormalized(pz_);
    if (name == "pixelX") return px_;
    if (name == "pixelY") return py_;
    if (name == "pixelZ") return pz_;
    if (name == "position") return Table::List({GetX(), GetY(), Units::ToNormalized(pz_)});
    if (name == "screenX") return GetScreenX();
    if (name == "screenY") return GetScreenY();
    if (name == "screenPosition") return Table::List({GetScreenX(), GetScreenY()});
    if (name == "anchor") return Table::List({anchor_.x, anchor_.y});
    if (name == "cameraMask") return static_cast<double>(cameraMask_);
    if (name == "color") return Table::List({color_.r, color_.g, color_.b});
    if (name == "contentSize") return Table::List({contentSize_.x, contentSize_.y});
    if (name == "globalZ") return globalZ_;
    if (name == "localZ") return localZ_;
    if (name == "opacity") return opacity_;
    if (name == "rotation") return rotation_;
    if (name == "scale") return scaleX_;
    if (name == "scaleX") return scaleX_;
    if (name == "scaleY") return scaleY_;
    if (name == "visible") return visible_;
    if (name == "IsNode") return true;
    // parent, physicsBody, eventDispatcher and properties are objects: GetParent(), GetPhysicsBody(),
    // GetProperties() give them.
    if (name == "parent" || name == "physicsBody" || name == "eventDispatcher" || name == "properties")
        return {};
    // The fields above win over the base class, which wins over properties_. A nil from the base
    // counts as not found, so the search goes on.
    Value base = PropertyObject::ReadProperty(name);
    if (!base.IsNil()) return base;
    if (const Property* p = properties_.GetElementById(name)) return p->GetValue();
    return {};
}

// Returns true when the value was taken. A numeric field given a value NumberOf refuses does not
// fail at once: it falls through to the base class and to properties_, and false comes back if
// neither accepts it.
bool Node::WriteProperty(const std::string& name, const Value& v) {
    double n = 0;
    if (name == "id") {
        id_ = v.IsText() ? v.AsText() : v.ToString();
        return true;
    }
    if (name == "x" && NumberOf(v, n)) return SetX(n), true;
    if (name == "y" && NumberOf(v, n)) return SetY(n), true;
    if (name == "z" && NumberOf(v, n)) return pz_ = Units::ToPixels(n), true;
    if (name == "pixelX" && NumberOf(v, n)) return px_ = n, true;
    if (name == "pixelY" && NumberOf(v, n)) return py_ = n, true;
    if (name == "pixelZ" && NumberOf(v, n)) return pz_ = n, true;
    if (name == "position") {
        if (v.IsTable()) {
            // Table entries are in normalized units, unlike the bare number below. Two entries
            // keep the stored z.
            const auto& t = v.AsTable();
            if (t->Length() >= 2) {
                SetX(t->GetNumber(1));
                SetY(t->GetNumber(2));
            }
            if (t->Length() >= 3) pz_ = Units::ToPixels(t->GetNumber(3));
            return true;
        }
        if (NumberOf(v, n)) return px_ = n, true;  // a bare number is the engine's x in pixels
        return false;
    }
    if (name == "anchor") {
        if (!v.IsTable()) return false;
        const auto& t = v.AsTable();
        anchor_ = {t->GetNumber(1), t->GetNumber(2)};
        return true;
    }
    if (name == "cameraMask" && NumberOf(v, n))
        return n >= 0 && n <= 4294967295.0 ? (cameraMask_ = static_cast<std::uint32_t>(n), true) : false;
    if (name == "color") {
        if (!v.IsTable()) return false;
        const auto& t = v.AsTable();
        // Alpha stays at 255 because transparency comes from the opacity.
        color_ = {Channel(t->Get(1)), Channel(t->Get(2)), Channel(t->Get(3)), 255};
        return true;
    }
    if (name == "contentSize" && v.IsTable()) {
        SetContentSize({v.AsTable()->GetNumber(1), v.AsTable()->GetNumber(2)});
        return true;
    }
    if (name == "globalZ" && NumberOf(v, n)) return globalZ_ = n, true;
    if (name == "localZ" && NumberOf(v, n)) return localZ_ = n, true;
    if (name == "opacity" && NumberOf(v, n)) return SetOpacity(n), true;
    if (name == "rotation" && NumberOf(v, n)) return rotation_ = n, true;
    if (name == "scale" && NumberOf(v, n)) return SetScale(n), true;
    if (name == "scaleX" && NumberOf(v, n)) return scaleX_ = n, true;
    if (name == "scaleY" && NumberOf(v, n)) return scaleY_ = n, true;
    if (name == "visible") return visible_ = v.Truthy(), true;
    if (PropertyObject::WriteProperty(name, v)) return true;
    // Refused before the lookup below; otherwise a custom property of that name could accept a
    // value that ReadProperty would not return.
    if (name == "screenX" || name == "screenY" || name == "screenPosition" || name == "properties")
        return false;
    // Only a property that already exists is changed; an unknown name creates nothing and gives
    // false.
    if (Property* p = properties_.GetElementById(name)) {
        p->SetValue(v);
        return true;
    }
    return false;
}

}  // namespace Vesk
