#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "game/race/RaceCamera.h"
#include "game/ui/Sprite.h"

namespace Vesk {
namespace {

struct Display {
    const char* name;
    double top;  // height over width
    double a;    // aspect coefficient
};
const Display kWide{"16:9", 0.5625, 1.0};
const Display kTall{"4:3", 0.75, 0.75};

class RaceCameraTest : public ::testing::Test {
protected:
    void Use(const Display& d) { Units::Set(1920, d.top, 1); }
    void TearDown() override { Units::Set(1920, 0.5625, 1); }
};

TEST_F(RaceCameraTest, ConstructionShiftsXOnOtherDisplays) {
    struct Case {
        Display display;
        bool position;
        double wantX;
    };
    const Case cases[] = {
        {kWide, false, 22},
        {kTall, false, 22 + 20.0 / 3},
        {kTall, true, 22},  // a given position is taken as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.display.name) + (c.position ? " position" : ""));
        Use(c.display);
        RaceCameraParams p;
        if (c.position)
            p.position = std::vector<double>{22, 5, 30};
        else {
            p.x = 22;
            p.y = 5;
            p.z = 30;
        }
        auto camera = RaceCamera::Create(p);
        EXPECT_NEAR(camera->GetX(), c.wantX, 1e-9);
        EXPECT_NEAR(camera->GetY(), 5, 1e-9);
        EXPECT_NEAR(camera->GetZ(), 30, 1e-9);
    }
}

TEST_F(RaceCameraTest, DefaultsAndElementAttributes) {
    Use(kWide);
    auto plain = RaceCamera::Create();
    EXPECT_EQ(plain->GetId(), "");
    EXPECT_NEAR(plain->GetZ(), 1, 1e-12);
    EXPECT_EQ(plain->GetMinY(), 13);
    EXPECT_EQ(plain->GetMaxY(), 36);

    pugi::xml_document doc;
    doc.load_string("<camera id=\"cam\" x=\"4\" y=\"6\" z=\"25\" minY=\"10\" maxY=\"30\"/>");
    RaceCameraParams p;
    p.xml = doc.child("camera");
    auto fromXml = RaceCamera::Create(p);
    EXPECT_EQ(fromXml->GetId(), "cam");
    EXPECT_NEAR(fromXml->GetX(), 4, 1e-9);
    EXPECT_NEAR(fromXml->GetY(), 6, 1e-9);
    EXPECT_NEAR(fromXml->GetZ(), 25, 1e-9);
    EXPECT_EQ(fromXml->GetMinY(), 10);
    EXPECT_EQ(fromXml->GetMaxY(), 30);
    // The table wins over the element.
    p.minY = 1;
    p.z = 40;
    auto mixed = RaceCamera::Create(p);
    EXPECT_EQ(mixed->GetMinY(), 1);
    EXPECT_NEAR(mixed->GetZ(), 40, 1e-9);
}

TEST_F(RaceCameraTest, Projection) {
    struct Case {
        Display display;
        double fov;
        double aspect;
    };
    const Case cases[] = {{kWide, 29.8857, 16.0 / 9}, {kTall, 53.1301, 4.0 / 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display.name);
        Use(c.display);
        EXPECT_NEAR(RaceCamera::GetFieldOfView(), c.fov, 1e-3);
        EXPECT_NEAR(RaceCamera::GetAspectRatio(), c.aspect, 1e-9);
        // Undistorted: a unit across covers as many pixels as a unit up.
        RaceCameraParams p;
        p.position = std::vector<double>{0, 0, 30};
        auto camera = RaceCamera::Create(p);
        Affine m;
        ASSERT_TRUE(camera->PlaneTransform(0, m));
        EXPECT_NEAR(m.a, m.d, 1e-9);
        // The chunk window of the track (half-width d/2 + 5) covers what the camera sees.
        EXPECT_LE(camera->HalfWidthAt(0), 30.0 / 2 + 5);
    }
}

TEST_F(RaceCameraTest, FollowsTheRunnersHeight) {
    // k = 0.5625 z; at the band's lower edge the camera sits k/a - 0.5k - 0.5 above the runner,
    // above the band 3 + k/a - 1.5k, linear between. Below the band it stays where the edge puts
    // it: a runner falling into a gap does not pull the view under the ground.
    struct Case {
        Display display;
        double runnerY;
        double layerY;
        double wantOffset;  // camera y - max(runner y, 13) - layer y
    };
    const double z = 30, k = 0.5625 * z;
    const Case cases[] = {
        {kWide, -50, 0, k - 0.5 * k - 0.5},
        {kWide, 13, 0, k - 0.5 * k - 0.5},
        {kWide, 36, 2, 3 + k - 1.5 * k},
        {kWide, 500, 0, 3 + k - 1.5 * k},
        {kWide, 24.5, 0, (k - 0.5 * k - 0.5 + 3 + k - 1.5 * k) / 2},
        {kTall, 0, 0, k / 0.75 - 0.5 * k - 0.5},
        {kTall, 40, 0, 3 + k / 0.75 - 1.5 * k},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.display.name) + " y " + std::to_string(c.runnerY));
        Use(c.display);
        RaceCameraParams p;
        p.position = std::vector<double>{100, 0, z};
        auto camera = RaceCamera::Create(p);
        camera->FollowCamera(c.runnerY, c.layerY);
        EXPECT_NEAR(camera->GetY() - std::max(c.runnerY, 13.0) - c.layerY, c.wantOffset, 1e-9);
        EXPECT_NEAR(camera->GetX(), 100, 1e-12);  // x is not the follow's business
    }
    // Falling from the band's edge far into a gap: the camera stops at the edge's height.
    Use(kWide);
    RaceCameraParams p;
    p.position = std::vector<double>{100, 0, z};
    auto camera = RaceCamera::Create(p);
    EXPECT_DOUBLE_EQ(camera->FollowHeight(-80, 0), camera->FollowHeight(13, 0));
    EXPECT_LT(camera->FollowHeight(13, 0), camera->FollowHeight(13.5, 0));
}

TEST_F(RaceCameraTest, FollowsARunnerNodeInItsLayer) {
    Use(kWide);
    RaceCameraParams p;
    p.position = std::vector<double>{0, 0, 30};
    auto camera = RaceCamera::Create(p);
    auto layer = Node::Create();
    layer->SetY(4);
    NodeParams rp;
    rp.parent = layer;
    rp.y = 20;
    auto runner = Node::Create(rp);
    camera->FollowCamera(*runner, *layer);
    EXPECT_NEAR(camera->GetY(), camera->FollowHeight(20, 4), 1e-12);
    // A runner moved up is followed: the camera rises less than the runner within the band.
    runner->SetY(30);
    const double before = camera->GetY();
    camera->FollowCamera(*runner, *layer);
    EXPECT_GT(camera->GetY(), before);
    EXPECT_LT(camera->GetY() - before, 10);
}

TEST_F(RaceCameraTest, ProjectsPlanesByDepth) {
    Use(kWide);
    RaceCameraParams p;
    p.position = std::vector<double>{50, 20, 30};
    auto camera = RaceCamera::Create(p);
    struct Case {
        double x, y, z;
        bool visible;
        double sx, sy;
    };
    const double hw0 = camera->HalfWidthAt(0), hh0 = camera->HalfHeightAt(0);
    const Case cases[] = {
        {50, 20, 0, true, 0.5, 0.28125},             // straight ahead: the centre
        {50 + hw0, 20 + hh0, 0, true, 1.0, 0.5625},  // the top right corner
        {50 + hw0, 20, -30, true, 0.75, 0.28125},    // twice as far: half as far from the centre
        {50, 20, 30, false, 0, 0},                   // at the camera
        {50, 20, 45, false, 0, 0},                   // behind it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        double sx = -1, sy = -1;
        ASSERT_EQ(camera->Project(c.x, c.y, c.z, sx, sy), c.visible);
        if (!c.visible) continue;
        EXPECT_NEAR(sx, c.sx, 1e-9);
        EXPECT_NEAR(sy, c.sy, 1e-9);
        // The plane transform agrees with the projection (track pixels to screen pixels).
        Affine m;
        ASSERT_TRUE(camera->PlaneTransform(c.z, m));
        Vec2 screen = m.Apply({Units::ToPixels(c.x), Units::ToPixels(c.y)});
        EXPECT_NEAR(screen.x, Units::ToPixels(c.sx), 1e-6);
        EXPECT_NEAR(screen.y, Units::ToPixels(c.sy), 1e-6);
    }
    // The visible width grows with the distance: about one unit per unit of depth at 16:9.
    EXPECT_NEAR(camera->HalfWidthAt(0) * 2 / 30, 0.949, 0.01);
    Affine unused;
    EXPECT_FALSE(camera->PlaneTransform(30 - 0.5, unused));   // nearer than the near plane
    EXPECT_FALSE(camera->PlaneTransform(30 - 2600, unused));  // beyond the far plane
}

TEST_F(RaceCameraTest, PropertiesByName) {
    Use(kWide);
    auto camera = RaceCamera::Create();
    camera->SetProperty("minY", Value(5.0));
    camera->SetProperty("maxY", Value(9.0));
    camera->SetProperty("x", Value(12.0));
    EXPECT_EQ(camera->GetMinY(), 5);
    EXPECT_EQ(camera->GetMaxY(), 9);
    EXPECT_NEAR(camera->GetProperty("x").AsNumber(), 12, 1e-12);
    EXPECT_EQ(camera->GetProperty("maxY").AsNumber(), 9);
}

}  // namespace
}  // namespace Vesk

namespace Vesk {
namespace {

// Records which texture each quad was drawn with, in order.
class RecordingRenderer : public platform::Renderer {
public:
    class FakeTexture : public platform::Texture {
    public:
        explicit FakeTexture(std::string name) : name_(std::move(name)) {}
        int Width() const override { return 64; }
        int Height() const override { return 64; }
        const std::string& Name() const override { return name_; }

    private:
        std::string name_;
    };
    platform::TexturePtr LoadTexture(const std::string& path) override {
        return std::make_shared<FakeTexture>(path);
    }
    platform::TexturePtr CreateTexture(const std::string& name, int, int, const std::uint8_t*) override {
        return std::make_shared<FakeTexture>(name);
    }
    platform::ShaderPtr CompileProgram(const std::string&, const std::string&, const std::string&) override {
        return nullptr;
    }
    int TargetWidth() const override { return 1280; }
    int TargetHeight() const override { return 720; }
    void BeginFrame(platform::Color) override { drawn.clear(); }
    void DrawQuad(const platform::TexturePtr& texture, const platform::Quad& quad, platform::BlendMode,
                  const platform::ShaderPtr&) override {
        drawn.push_back(texture ? texture->Name() : "");
        quads.push_back(quad);
    }
    void SetScissor(int, int, int, int) override {}
    void EndFrame() override {}
    bool ReadPixels(platform::Image&) override { return false; }
    platform::RenderStats LastFrameStats() const override { return {}; }

    std::vector<std::string> drawn;
    std::vector<platform::Quad> quads;
};

NodePtr Plane(RecordingRenderer& r, const std::string& name, double z) {
    NodeParams p;
    p.id = name;
    p.z = z;
    p.localZ = z;
    p.cameraMask = 2;
    auto plane = Node::Create(p);
    SpriteParams sp;
    sp.parent = plane;
    sp.textureObject = r.LoadTexture(name);
    sp.cameraMask = 2;
    Sprite::Create(sp);
    return plane;
}

TEST_F(RaceCameraTest, RendersPlanesInDrawingOrderAndSkipsThoseBehind) {
    Use(kWide);
    RecordingRenderer r;
    RaceCameraParams p;
    p.position = std::vector<double>{0, 0, 30};
    p.cameraMask = 2;
    auto camera = RaceCamera::Create(p);
    auto far = Plane(r, "far", -100);
    auto near = Plane(r, "near", -10);
    auto behind = Plane(r, "behind", 40);
    struct Case {
        double farLocalZ;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {-100, {"far", "near"}}, {0, {"near", "far"}},  // a script moved the far plane in front
    };
    for (const Case& c : cases) {
        far->SetLocalZ(c.farLocalZ);
        r.BeginFrame({});
        r.quads.clear();
        camera->Render(r, Affine{}, {near, far, behind}, 1);
        EXPECT_EQ(r.drawn, c.want);
    }
    // A plane farther away draws the same picture smaller.
    r.BeginFrame({});
    r.quads.clear();
    far->SetLocalZ(-100);
    camera->Render(r, Affine{}, {far, near}, 1);
    ASSERT_EQ(r.quads.size(), 2u);
    const double farWidth = r.quads[0][1].x - r.quads[0][0].x;
    const double nearWidth = r.quads[1][1].x - r.quads[1][0].x;
    EXPECT_NEAR(nearWidth / farWidth, 130.0 / 40.0, 1e-3);
    // Marked for another camera: not drawn.
    for (const NodePtr& child : near->GetChildren()) child->SetCameraMask(1);
    r.BeginFrame({});
    camera->Render(r, Affine{}, {near}, 1);
    EXPECT_TRUE(r.drawn.empty());
}

}  // namespace
}  // namespace Vesk

namespace Vesk {
namespace {

TEST_F(RaceCameraTest, RaceMoves) {
    Use(kWide);
    RaceCameraParams p;
    p.position = std::vector<double>{0, 0, 30};
    auto camera = RaceCamera::Create(p);
    auto layer = Node::Create();
    layer->SetX(1);
    layer->SetY(2);
    NodeParams rp;
    rp.parent = layer;
    rp.x = 40;
    rp.y = 20;
    auto runner = Node::Create(rp);

    // Every race frame: exactly z/6 ahead, whatever happened before (a respawn is followed at once).
    for (double x : {40.0, 12.5, 300.0}) {
        runner->SetX(x);
        camera->FollowRunner(*runner, *layer);
        EXPECT_DOUBLE_EQ(camera->GetX(), x + 5);
        EXPECT_DOUBLE_EQ(camera->GetY(), camera->FollowHeight(20, 2));
    }

    TaskTable tasks;
    camera->SetX(0);
    camera->SetY(0);
    camera->MoveToStartLine(tasks, 40);
    EXPECT_TRUE(tasks.Has("movecameratostartline"));
    SetDelta(100);
    int frames = 0;
    for (; tasks.Size() > 0 && frames < 100; ++frames) tasks.ResumeAll();
    EXPECT_DOUBLE_EQ(camera->GetX(), 45);
    EXPECT_EQ(camera->GetY(), 0);
    EXPECT_GE(frames * 100, 2000);
    EXPECT_LE(frames * 100, 2200);

    camera->MoveToFinish(tasks, 250, 20, *layer);
    EXPECT_TRUE(tasks.Has("Move-cameraX-for-counting"));
    EXPECT_TRUE(tasks.Has("Move-cameraY-for-counting"));
    frames = 0;
    for (; tasks.Size() > 0 && frames < 100; ++frames) tasks.ResumeAll();
    EXPECT_DOUBLE_EQ(camera->GetX(), 250 + 1 + 10);
    EXPECT_DOUBLE_EQ(camera->GetY(), 20 + 2 + 3);
    EXPECT_GE(frames * 100, 800);
    EXPECT_LE(frames * 100, 1000);
    SetDelta(0);
}

}  // namespace
}  // namespace Vesk
