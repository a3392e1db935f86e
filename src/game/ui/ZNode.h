#pragma once

#include <optional>

#include "game/ui/Node.h"

namespace Vesk {

struct ZNodeParams : NodeParams {
    std::optional<bool>
        ignoreParallaxX;  // else the attribute `ignore-parallax-x` or `ignore-parallax` is "true"
    std::optional<bool> ignoreParallaxY;
};

// A parallax node: `x`, `y` and `z` are world values turned into a screen position relative to the
// camera of its parent (a parent with GetCamera()). y grows downward in world values.
class ZNode : public Node {
public:
    explicit ZNode(std::string boundClass = "Vesk.ZNode");
    static std::shared_ptr<ZNode> Create(const ZNodeParams& params = {});
    void ApplyZNodeParameters(const ZNodeParams& params);

protected:
    Value ReadProperty(const std::string& name) const override;
    bool WriteProperty(const std::string& name, const Value& value) override;

private:
    void WriteWorldX(double x);
    void WriteWorldY(double y);
    void WriteWorldZ(double z);
    bool Flag(const char* name) const;
    const ParallaxCamera* ParentCamera() const;
};

}  // namespace Vesk
