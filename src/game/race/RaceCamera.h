#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/TaskTable.h"
#include "game/ui/Node.h"

namespace Vesk {

struct RaceCameraParams : NodeParams {
    std::optional<double> minY;  // else the attribute, else 13
    std::optional<double> maxY;  // else the attribute, else 36
};

// The track's perspective camera: a position in three dimensions (normalized units; z is its
// depth, looking down the depth axis at the track) and the band of runner heights over which its
// height offset changes. It draws the nodes marked with its camera flag (its own camera mask);
// every other screen is drawn by the default camera.
class RaceCamera : public Node, public ParallaxCamera {
public:
    static constexpr double kNear = 1;
    static constexpr double kFar = 2500;
    static constexpr double kDefaultMinY = 13;
    static constexpr double kDefaultMaxY = 36;

    RaceCamera();
    // Values from the parameters, else from the attributes of `xml`, else the defaults. x is
    // shifted by 20 × (1/a − 1) unless a `position` is given.
    static std::shared_ptr<RaceCamera> Create(const RaceCameraParams& params = {});

    double GetZ() const;
    void SetZ(double z);
    double GetMinY() const { return minY_; }
    double GetMaxY() const { return maxY_; }
    void SetBand(double minY, double maxY);
    // The flag of the nodes this camera draws.
    std::uint32_t GetCameraFlag() const { return GetCameraMask(); }

    // Projection: vertical field of view in degrees (2·atan(0.5)·top/a) and width over height
    // (the display's), with planes from kNear to kFar in front of the camera.
    static double GetFieldOfView();
    static double GetAspectRatio();

    // Places the camera's height for a runner at height `runnerY` standing in a layer at `layerY`.
    void FollowCamera(double runnerY, double layerY);
    // The same for a runner node and the layer it stands in.
    void FollowCamera(const Node& runner, const Node& layer);
    // The height FollowCamera gives (the camera is not moved). Below the band's lower edge the
    // height stays that of the edge: the camera stops at the ground.
    double FollowHeight(double runnerY, double layerY) const;

    // The race's moves. Ahead of the runner: the camera's x in every race frame.
    double AheadOf(double runnerX) const { return runnerX + GetZ() / 6; }
    // A race frame: x = runner x + z/6, then the height follow.
    void FollowRunner(const Node& runner, const Node& layer);
    // End of the entrance: x eases in to the runner's x + z/6 over 2000 ms ("movecameratostartline").
    void MoveToStartLine(TaskTable& tasks, double runnerX);
    // The player's finish: x eases to finish x + layer x + 10 and y to finish y + layer y + 3 over
    // 800 ms ("Move-cameraX-for-counting", "Move-cameraY-for-counting").
    void MoveToFinish(TaskTable& tasks, double finishX, double finishY, const Node& layer);

    // Visible half-width and half-height (normalized units) of the plane at depth `z`; 0 for a
    // plane not in front of the camera.
    double HalfWidthAt(double z) const;
    double HalfHeightAt(double z) const;
    // Where a point at (x, y, z) of the track lands on the screen, in normalized units from the
    // lower left corner (the screen is 1 wide and `top` high); false behind the camera.
    bool Project(double x, double y, double z, double& screenX, double& screenY) const;
    // Maps a depth layer's parent space (track pixels) to screen pixels (origin at the lower left
    // of the visible area) for the plane at depth `z`; false when the plane is not drawn.
    bool PlaneTransform(double z, Affine& out) const;
    // Draws the nodes through this camera after `toTarget`, each projected at its own depth (its z)
    // and in drawing order (its local z).
    void Render(platform::Renderer& renderer, const Affine& toTarget, const std::vector<NodePtr>& planes,
                double opacity) const;

    // ParallaxCamera.
    double GetCameraX() const override { return GetX(); }
    double GetCameraY() const override { return GetY(); }
    double GetScale(double z) const override;

protected:
    Value ReadProperty(const std::string& name) const override;
    bool WriteProperty(const std::string& name, const Value& value) override;

private:
    double minY_ = kDefaultMinY;
    double maxY_ = kDefaultMaxY;
};

}  // namespace Vesk
