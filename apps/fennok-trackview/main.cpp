// fennok-trackview AREA/TRACK [--x X] [--out FILE.png] [--size WIDTHxHEIGHT] [--podium]
// Builds a track headless (offscreen GL) and saves what its camera sees at x as a picture.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <map>
#include <string>

#include "engine/meta/Units.h"
#include "engine/view/View.h"
#include "game/Globals.h"
#include "game/race/RaceCamera.h"
#include "game/tracks/Layer.h"
#include "game/tracks/Track.h"
#include "game/ui/SceneServices.h"
#include "game/ui/SkeletonAnimation.h"
#include "game/ui/Sprite.h"
#include "platform/Log.h"
#include "platform/files/FileUtils.h"
#include "platform/render/CreateRenderer.h"
#include "platform/window/Window.h"

namespace {

using namespace Vesk;

int Usage() {
    std::cerr
        << "usage: fennok-trackview AREA/TRACK [--x X] [--out FILE.png] [--size WIDTHxHEIGHT] [--podium]\n";
    return 2;
}

// The pole skeletons draw once the skeletal runtime is in; until then the view marks each line
// with the pole pictures so the lines can be checked.
void MarkLine(const std::shared_ptr<SkeletonAnimation>& pole, const char* picture, double offset) {
    if (!pole) return;
    SpriteParams p;
    p.parent = pole;
    p.texture = picture;
    p.anchor = Vec2{0.5, 0};
    p.x = Units::ToNormalized(offset);
    p.cameraMask = pole->GetCameraMask();
    Sprite::Create(p);
}

int Run(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string name = argv[1];
    const auto slash = name.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == name.size()) return Usage();
    const std::string area = name.substr(0, slash), trackUid = name.substr(slash + 1);
    std::optional<double> x;
    std::string out;
    int width = 1280, height = 720;
    bool podium = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--x" && i + 1 < argc) {
            char* end = nullptr;
            double value = std::strtod(argv[++i], &end);
            if (!end || *end != '\0') return Usage();
            x = value;
        } else if (arg == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 16 || height < 16 ||
                width > 4096 || height > 4096)
                return Usage();
        } else if (arg == "--podium") {
            podium = true;
        } else if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else {
            return Usage();
        }
    }
    if (out.empty()) out = "trackview-" + area + "-" + trackUid + (x ? "-" + FormatNumber(*x) : "") + ".png";

    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    platform::AddDefaultSearchRoots();
    platform::WindowDef wd;
    wd.title = "fennok-trackview";
    wd.width = width;
    wd.height = height;
    std::shared_ptr<platform::Window> window = platform::Window::Create(wd);
    if (!window) {
        Log("TRACKVIEW: no window (set SDL_VIDEODRIVER=offscreen)");
        return 1;
    }

    Globals& g = G();
    g.global = Table::Make();
    View::Def def;
    def.window = window;
    def.addSearchPath = [](const std::string& dir) { platform::AddSearchPath(dir); };
    g.view = std::make_unique<View>(def);
    Units::UseView(g.view.get());
    g.renderer = platform::CreateRendererFor(window.get());
    std::map<std::string, platform::TexturePtr> textures;
    Services().resolveTexture = [&textures](const std::string& file) -> platform::TexturePtr {
        auto it = textures.find(file);
        if (it != textures.end()) return it->second;
        const std::string full = platform::FullPathForFilename(file);
        platform::TexturePtr texture = full.empty() ? nullptr : G().renderer->LoadTexture(full);
        if (!texture) Log("TRACKVIEW: texture not found: " + file);
        return textures[file] = texture;
    };

    TrackParams params;
    params.areaUid = area;
    params.trackUid = trackUid;
    std::shared_ptr<Track> track = Track::Create(params);
    Track::LinePoles poles = track->MakeLinePoles(4);
    MarkLine(poles.startLeft, "items/pole-start.png", -120);
    MarkLine(poles.startRight, "items/pole-start.png", 120);
    MarkLine(poles.finishLeft, "items/pole-finish.png", -120);
    MarkLine(poles.finishRight, "items/pole-finish.png", 120);

    if (podium) track->ShowPodium();
    RaceCamera& camera = *track->GetRaceCamera();
    if (x) camera.SetX(*x);
    auto gameplay = track->GetLayer("Gameplay");
    // A runner on the start line's height, as the race follows it.
    camera.FollowCamera(track->GetStartLine().y, gameplay ? gameplay->GetY() : 0);
    // Streaming switches a few nodes per update: let it settle.
    for (int i = 0; i < 200; ++i) track->Update();

    platform::Renderer& r = *g.renderer;
    const ViewRect& visible = g.view->Visible();
    const double scale = visible.width > 0 ? r.TargetWidth() / visible.width : 1;
    r.BeginFrame(g.view->GetClearColor());
    track->Visit(r, Affine::Scale(scale, scale));
    r.EndFrame();
    platform::Image picture;
    if (!r.ReadPixels(picture) || !picture.SavePng(out)) {
        Log("TRACKVIEW: cannot save " + out);
        return 1;
    }
    Log("TRACKVIEW: " + name + " at x " + FormatNumber(camera.GetX()) + " (camera y " +
        FormatNumber(camera.GetY()) + ", z " + FormatNumber(camera.GetZ()) + "): " + out);
    track.reset();
    textures.clear();
    Services().resolveTexture = nullptr;
    g.renderer.reset();
    Units::UseView(nullptr);
    g.view.reset();
    return 0;
}

}  // namespace

// The tool opens a GL context: Mesa's software drivers leave allocations at exit that no stack can
// be named for, so the address sanitizer's leak check is off here (its other checks stay on).
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

int main(int argc, char** argv) {
    // --help anywhere: the usage, and nothing else runs.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            Usage();
            return 0;
        }
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        Vesk::Log(std::string("TRACKVIEW: ") + e.what());
        return 1;
    }
}
