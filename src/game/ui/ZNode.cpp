/*
 * Places a node from world coordinates through its parent's parallax camera. World x and y are
 * kept as properties, while z is kept only as the local z. Screen positions are worked out when a
 * coordinate is written, and writing z redoes x and y because it changes the scale both use. With
 * no camera, an axis moves only if its ignore flag is set.
 */
#include "game/ui/ZNode.h"

#include "engine/meta/Units.h"
#include "game/ui/Rect.h"

namespace Vesk {

ZNode::ZNode(std::string boundClass) : Node(std::move(boundClass)) {}

std::shared_ptr<ZNode> ZNode::Create(const ZNodeParams& params) {
    auto node = std::make_shared<ZNode>();
    // WriteWorldZ dereferences both properties, so they exist from the start.
    node->GetProperties().Assign("x", 0.0);
    node->GetProperties().Assign("y", 0.0);
    node->ApplyNodeParameters(params);
    node->ApplyZNodeParameters(params);
    return node;
}

void ZNode::ApplyZNodeParameters(const ZNodeParams& p) {
    const auto& xml = p.xml;
    auto attrTrue = [&xml](const char* name) {
        std::string t;
        return xmlattr::Text(xml, name, t) && t == "true";
    };
    // A given value wins even when false; the attributes count only if their text is exactly
    // "true".
    bool ix = p.ignoreParallaxX ? *p.ignoreParallaxX
                                : (attrTrue("ignore-parallax-x") || attrTrue("ignore-parallax"));
    bool iy = p.ignoreParallaxY ? *p.ignoreParallaxY
                                : (attrTrue("ignore-parallax-y") || attrTrue("ignore-parallax"));
    // Stored before the coordinates, whose writes read these flags.
    GetProperties().Assign("ignoreParallaxX", ix);
    GetProperties().Assign("ignoreParallaxY", iy);
    auto value = [&xml](const std::optional<double>& given, const char* attr) {
        if (given) return *given;
        double n = 0;
        xmlattr::Number(xml, attr, n);
        return n;
    };
    WriteWorldX(value(p.x, "x"));
    WriteWorldY(value(p.y, "y"));
    // Comes last, so x and y are placed again at the final scale.
    WriteWorldZ(value(p.z, "z"));
}

bool ZNode::Flag(const char* name) const {
    const Property* p = GetProperties().GetElementById(name);
    return p && p->GetValue().Truthy();
}

const ParallaxCamera* ZNode::ParentCamera() const {
    auto parent = GetParent();
    return parent ? parent->GetCamera() : nullptr;
}

// With the camera at 40 and scale 0.5, x 100 lands at 30, or at 50 when parallax is ignored.
void ZNode::WriteWorldX(double x) {
    GetProperties().Assign("x", x);
    const ParallaxCamera* camera = ParentCamera();
    if (Flag("ignoreParallaxX"))
        SetX(x * GetScale());
    else if (camera)
        SetX((x - camera->GetCameraX()) * GetScale());
}

// The sign turns because world y grows downward: y 30, camera 10, scale 0.5 and aspect 2 give -10.
void ZNode::WriteWorldY(double y) {
    GetProperties().Assign("y", y);
    const ParallaxCamera* camera = ParentCamera();
    double aspect = Units::GetAspectCoefficient();
    if (Flag("ignoreParallaxY"))
        SetY(-y * GetScale() / aspect);
    else if (camera)
        SetY((-camera->GetCameraY() - y) * GetScale() / aspect);
}

void ZNode::WriteWorldZ(double z) {
    // World z 3 is stored as -300, and ReadProperty turns it back into 3.
    SetLocalZ(-z * 100);
    if (const ParallaxCamera* camera = ParentCamera()) {
        double scale = camera->GetScale(z);
        if (scale > 0) {
            SetScale(scale);
            SetVisible(true);
        } else {
            // A hidden node keeps its last scale, which the x and y writes below then use.
            SetVisible(false);
        }
        WriteWorldX(GetProperties().GetElementById("x")->GetValue().AsNumber());
        WriteWorldY(GetProperties().GetElementById("y")->GetValue().AsNumber());
    }
}

Value ZNode::ReadProperty(const std::string& name) const {
    if (name == "x" || name == "y") {
        const Property* p = GetProperties().GetElementById(name);
        return p ? p->GetValue() : Value(0.0);
    }
    if (name == "z") return -GetLocalZ() / 100;
    return Node::ReadProperty(name);
}

bool ZNode::WriteProperty(const std::string& name, const Value& value) {
    // Values that are not numbers are left to the base class, even for x, y and z.
    if (!value.IsNumber()) return Node::WriteProperty(name, value);
    if (name == "x") return WriteWorldX(value.AsNumber()), true;
    if (name == "y") return WriteWorldY(value.AsNumber()), true;
    if (name == "z") return WriteWorldZ(value.AsNumber()), true;
    return Node::WriteProperty(name, value);
}

}  // namespace Vesk
