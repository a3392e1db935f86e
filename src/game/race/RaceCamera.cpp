#include "game/race/RaceCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/meta/Units.h"
#include "engine/tween/Transition.h"
#include "game/ui/Rect.h"

namespace Vesk {

namespace {
constexpr double kPi = 3.14159265358979323846;

double TanHalfFov() {
    return std::tan(RaceCamera::GetFieldOfView() * kPi / 360.0);
}
}  // namespace

RaceCamera::RaceCamera() : Node("Vesk.Camera") {}

std::shared_ptr<RaceCamera> RaceCamera::Create(const RaceCameraParams& params) {
    auto camera = std::make_shared<RaceCamera>();
    const pugi::xml_node& xml = params.xml;
    // `z` of a camera also falls back to its element; the plain node parameters do not read it.
    RaceCameraParams p = params;
    if (!p.position && !p.z) {
        double z = 1;
        xmlattr::Number(xml, "z", z);
        p.z = z;
    }
    if (!p.id && !(xml && xml.attribute("name")))
        p.id = xml && xml.attribute("id") ? std::string(xml.attribute("id").value()) : std::string();
    camera->ApplyNodeParameters(p);
    if (!params.position) camera->SetX(camera->GetX() + 20 * (1 / Units::GetAspectCoefficient() - 1));

    double minY = kDefaultMinY, maxY = kDefaultMaxY;
    if (params.minY)
        minY = *params.minY;
    else
        xmlattr::Number(xml, "minY", minY);
    if (params.maxY)
        maxY = *params.maxY;
    else
        xmlattr::Number(xml, "maxY", maxY);
    camera->SetBand(minY, maxY);
    return camera;
}

double RaceCamera::GetZ() const {
    return Units::ToNormalized(GetPixelZ());
}

void RaceCamera::SetZ(double z) {
    SetPixelZ(Units::ToPixels(z));
}

void RaceCamera::SetBand(double minY, double maxY) {
    minY_ = minY;
    maxY_ = maxY;
}

double RaceCamera::GetFieldOfView() {
    const double top = Units::GetTop();
    const double a = Units::GetAspectCoefficient();
    return 2 * std::atan(0.5) * top / a * 180.0 / kPi;
}

double RaceCamera::GetAspectRatio() {
    // The display's own shape. A fixed 16:9 would squeeze the picture sideways on any other
    // display and show more than the chunk window streams in.
    return 1 / Units::GetTop();
}

double RaceCamera::FollowHeight(double runnerY, double layerY) const {
    // The band's lower edge is the floor: a runner falling into a gap below it leaves the camera
    // where it is, so the view never sinks under the ground into the backgrounds behind it.
    if (maxY_ > minY_) runnerY = std::max(runnerY, minY_);
    const double a = Units::GetAspectCoefficient();
    const double k = 0.5625 * GetZ();
    // An empty band would divide by zero: the runner is then above or below it, nothing between.
    double t = maxY_ > minY_ ? (runnerY - minY_) / (maxY_ - minY_) : (runnerY >= maxY_ ? 1.0 : 0.0);
    t = std::clamp(t, 0.0, 1.0);
    return runnerY + layerY + 2.5 * t + k * (0.5 - t) + 0.5 * (2 * t - 1) + k * (1 / a - 1);
}

void RaceCamera::FollowCamera(double runnerY, double layerY) {
    SetY(FollowHeight(runnerY, layerY));
}

void RaceCamera::FollowCamera(const Node& runner, const Node& layer) {
    FollowCamera(runner.GetY(), layer.GetY());
}

void RaceCamera::FollowRunner(const Node& runner, const Node& layer) {
    SetX(AheadOf(runner.GetX()));
    FollowCamera(runner, layer);
}

void RaceCamera::MoveToStartLine(TaskTable& tasks, double runnerX) {
    Transition::EaseInQuad(tasks, "movecameratostartline", shared_from_this(), "x", AheadOf(runnerX), 2000);
}

void RaceCamera::MoveToFinish(TaskTable& tasks, double finishX, double finishY, const Node& layer) {
    Transition::EaseInOutQuad(tasks, "Move-cameraX-for-counting", shared_from_this(), "x",
                              finishX + layer.GetX() + 10, 800);
    Transition::EaseInOutQuad(tasks, "Move-cameraY-for-counting", shared_from_this(), "y",
                              finishY + layer.GetY() + 3, 800);
}

double RaceCamera::HalfHeightAt(double z) const {
    const double d = GetZ() - z;
    if (!(d > 0)) return 0;
    return d * TanHalfFov();
}

double RaceCamera::HalfWidthAt(double z) const {
    return HalfHeightAt(z) * GetAspectRatio();
}

double RaceCamera::GetScale(double z) const {
    const double d = GetZ() - z;
    const double d0 = GetZ();
    if (!(d > 0) || !(d0 > 0)) return 0;
    return d0 / d;
}

bool RaceCamera::Project(double x, double y, double z, double& screenX, double& screenY) const {
    const double hw = HalfWidthAt(z), hh = HalfHeightAt(z);
    if (!(hw > 0) || !(hh > 0)) return false;
    const double top = Units::GetTop();
    screenX = 0.5 + (x - GetX()) / hw * 0.5;
    screenY = top * (0.5 + (y - GetY()) / hh * 0.5);
    return true;
}

bool RaceCamera::PlaneTransform(double z, Affine& out) const {
    const double d = GetZ() - z;
    if (d < kNear || d > kFar) return false;
    const double hw = HalfWidthAt(z), hh = HalfHeightAt(z);
    const double unit = Units::ToPixels(1);
    const double width = unit, height = Units::ToPixels(Units::GetTop());
    // Track pixels to normalized units, about the camera, then to screen pixels.
    const double sx = width / 2 / hw / unit;
    const double sy = height / 2 / hh / unit;
    out = Affine::Translate(width / 2, height / 2) * Affine::Scale(sx, sy) *
          Affine::Translate(-GetPixelX(), -GetPixelY());
    return true;
}

void RaceCamera::Render(platform::Renderer& renderer, const Affine& toTarget,
                        const std::vector<NodePtr>& planes, double opacity) const {
    // In drawing order (a layer's local z, its depth unless a script moved it); ties keep their order.
    std::vector<NodePtr> order = planes;
    std::stable_sort(order.begin(), order.end(),
                     [](const NodePtr& a, const NodePtr& b) { return a->GetLocalZ() < b->GetLocalZ(); });
    for (const NodePtr& plane : order) {
        Affine toScreen;
        if (!PlaneTransform(Units::ToNormalized(plane->GetPixelZ()), toScreen)) continue;
        plane->Visit(renderer, toTarget * toScreen, opacity, GetCameraFlag());
    }
}

Value RaceCamera::ReadProperty(const std::string& name) const {
    if (name == "minY") return minY_;
    if (name == "maxY") return maxY_;
    return Node::ReadProperty(name);
}

bool RaceCamera::WriteProperty(const std::string& name, const Value& value) {
    if (name == "minY" && value.IsNumber()) return minY_ = value.AsNumber(), true;
    if (name == "maxY" && value.IsNumber()) return maxY_ = value.AsNumber(), true;
    return Node::WriteProperty(name, value);
}

}  // namespace Vesk
