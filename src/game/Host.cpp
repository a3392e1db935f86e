/*
 * Runs the game from start to shutdown: reads an input script, sets up window size, renderer and
 * shared services, then loops over frames until the game ends or a limit is reached. Each pass
 * handles window events, applies a resize, plays the script steps that are due, lets the autopilot
 * act, and only then runs the frame, with Draw registered as the draw callback. Screens keep the
 * layout area recorded when the view became ready. FitLayout maps that area to the current target,
 * Draw applies the mapping and ToScene inverts it, so those two must change together.
 */
#include "game/Host.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/core/Frame.h"
#include "engine/input/EventDispatcher.h"
#include "engine/localizer/Localizer.h"
#include "engine/meta/Units.h"
#include "engine/state/Manager.h"
#include "engine/system/Director.h"
#include "engine/system/ShaderCache.h"
#include "engine/view/View.h"
#include "game/Game.h"
#include "game/Globals.h"
#include "game/audio/Audio.h"
#include "game/race/Autopilot.h"
#include "game/states/PlayState.h"
#include "game/ui/RootNode.h"
#include "game/ui/SceneServices.h"
#include "platform/Log.h"
#include "platform/files/FileUtils.h"
#include "platform/render/CreateRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/text/TextRenderer.h"
#include "platform/window/Window.h"

namespace Vesk {

namespace {

// One step of a input script: a key press, a touch (a tap at a point of the visible screen, in
// fractions from its bottom-left corner) or a picture of the frame once it is drawn.
struct ScriptedKey {
    enum class Kind { Key, Touch, Shot, Minimise, Resize };
    long long frame = 0;
    Kind kind = Kind::Key;
    KeyCode key = KeyCode::Other;
    // The meaning depends on the kind: fractions of the visible screen for Touch, whole window
    // pixels for Resize. Minimise uses x alone, the value handed to SimulateMinimise.
    double x = 0, y = 0;
    std::string file;
};

// Other doubles as the "not found" answer, on which ReadKeyScript refuses the line. Letter case
// does not matter: "Escape" and "ESCAPE" give the same key.
KeyCode KeyByName(const std::string& name) {
    static const std::map<std::string, KeyCode> names = {
        {"escape", KeyCode::Escape}, {"back", KeyCode::Back}, {"enter", KeyCode::Enter},
        {"space", KeyCode::Space},   {"left", KeyCode::Left}, {"right", KeyCode::Right},
        {"up", KeyCode::Up},         {"down", KeyCode::Down}, {"backspace", KeyCode::Backspace},
        {"f1", KeyCode::F1},
    };
    std::string lower;
    // The cast to unsigned char is needed because tolower is undefined for the negative values a
    // plain char may hold.
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = names.find(lower);
    return it == names.end() ? KeyCode::Other : it->second;
}

// Lines "<frame> <key>", "<frame> touch <x> <y>" (fractions 0..1 of the visible screen) and
// "<frame> shot <file.png>"; blank lines and lines starting with "#" are skipped.
bool ReadKeyScript(const std::string& path, std::vector<ScriptedKey>& out) {
    // Only a file that cannot be opened makes the result false; a bad line is logged and skipped,
    // and the rest still plays. Steps are appended in file order, and RunHost sorts them by frame
    // later.
    std::ifstream in(path);
    if (!in) {
        Log("Cannot read the key script: " + path);
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank lines and remarks are skipped, so the number in a log message
        // matches the line in the file.
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ScriptedKey key;
        std::string name;
        if (!(fields >> key.frame >> name) || key.frame < 0) {
            Log("Key script line " + std::to_string(number) + " refused: " + line);
            continue;
        }
        if (name == "touch") {
            key.kind = ScriptedKey::Kind::Touch;
            // Both ends of the range are allowed: "30 touch 0.5 0.5" taps the middle of the
            // visible screen at frame 30.
            if (!(fields >> key.x >> key.y) || !(key.x >= 0 && key.x <= 1) || !(key.y >= 0 && key.y <= 1)) {
                Log("Key script line " + std::to_string(number) + " refused: " + line);
                continue;
            }
            out.push_back(key);
            continue;
        }
        if (name == "minimise") {
            key.kind = ScriptedKey::Kind::Minimise;
            if (!(fields >> key.x) || !(key.x >= 0 && key.x <= 600000)) {
                Log("Key script line " + std::to_string(number) + " refused: " + line);
                continue;
            }
            out.push_back(key);
            continue;
        }
        if (name == "resize") {
            key.kind = ScriptedKey::Kind::Resize;
            std::string size;
            int w = 0, h = 0;
            // The size is read as one word, such as "800x600", and checked by ParseWindowSize. The
            // two integers fit exactly in the doubles x and y, and RunHost casts them back.
            if (!(fields >> size) || !ParseWindowSize(size, w, h)) {
                Log("Key script line " + std::to_string(number) + " refused: " + line);
                continue;
            }
            key.x = w;
            key.y = h;
            out.push_back(key);
            continue;
        }
        if (name == "shot") {
            key.kind = ScriptedKey::Kind::Shot;
            // Extraction stops at white space, so the file name ends at the first space.
            if (!(fields >> key.file)) {
                Log("Key script line " + std::to_string(number) + " refused: " + line);
                continue;
            }
            out.push_back(key);
            continue;
        }
        key.key = KeyByName(name);
        // Every word that is not one of the commands above ends up here, so a misspelt command is
        // reported as an unknown key too.
        if (key.key == KeyCode::Other) {
            Log("Key script line " + std::to_string(number) + " names an unknown key: " + name);
            continue;
        }
        out.push_back(key);
    }
    return true;
}

// Keys without a case become Other. HandleEvent puts the platform's own code into the event beside
// this result, so such keys can still be told apart.
KeyCode FromPlatform(platform::KeyCode key) {
    switch (key) {
        case platform::KeyCode::Escape:
            return KeyCode::Escape;
        case platform::KeyCode::Space:
            return KeyCode::Space;
        case platform::KeyCode::Return:
            return KeyCode::Enter;
        case platform::KeyCode::Left:
            return KeyCode::Left;
        case platform::KeyCode::Right:
            return KeyCode::Right;
        case platform::KeyCode::Up:
            return KeyCode::Up;
        case platform::KeyCode::Down:
            return KeyCode::Down;
        default:
            return KeyCode::Other;
    }
}

// The visible area the screens were laid out in (design pixels). The game's units and every node
// were made for it; a later change of the window's shape fits it into the new frame.
ViewRect& Layout() {
    // Assigned in RunHost once the view has its starting size, and left alone by later resizes.
    // Changing it after screens are built would shift both drawing and touches away from where the
    // nodes were placed.
    static ViewRect layout;
    return layout;
}

LayoutFit CurrentFit(const platform::Renderer& r) {
    // Worked out anew on each call from the renderer's present target size, so there is no stored
    // fit to refresh after a resize.
    return FitLayout(Layout().width, Layout().height, r.TargetWidth(), r.TargetHeight());
}

// Window pixels (origin top-left) to scene pixels (origin bottom-left of the visible area, y up).
TouchEvent ToScene(const platform::InputEvent& e, const platform::Renderer& r, int windowWidth,
                   int windowHeight) {
    // Example: a 1000x500 window, a 2000x1000 target and a 1000x1000 layout at (0, 0) give scale 1
    // and offsetX 500. A touch at (500, 100) becomes target point (1000, 800) and then scene point
    // (500, 800). A touch in the bars beside the layout gives a point outside it, here a negative
    // x when the target x is below 500.
    const ViewRect& layout = Layout();
    const LayoutFit fit = CurrentFit(r);
    TouchEvent t;
    t.id = e.touchId;
    // Window coordinates to target pixels (y up), then through the fit back to design pixels.
    const double tx = windowWidth > 0 ? e.x * r.TargetWidth() / windowWidth : e.x;
    const double ty = windowHeight > 0 ? (windowHeight - e.y) * r.TargetHeight() / windowHeight : -e.y;
    // The scene's root sits at the visible area's corner (see Draw), so scene points carry it.
    t.x = layout.x + (tx - fit.offsetX) / fit.scale;
    t.y = layout.y + (ty - fit.offsetY) / fit.scale;
    return t;
}

void HandleEvent(const platform::InputEvent& e, platform::Window& window) {
    Globals& g = G();
    using Type = platform::InputEvent::Type;
    switch (e.type) {
        case Type::Quit:
            Director::Get().End();
            break;
        case Type::FocusLost:
            Game::ApplicationEnteredBackground();
            break;
        case Type::FocusGained:
            Game::ApplicationEnteredForeground();
            break;
        case Type::Hidden:
        case Type::Shown:
            break;  // the frame loop stops and goes on (RunHost)
        case Type::KeyPressed:
        case Type::KeyReleased: {
            KeyEvent key{FromPlatform(e.key), static_cast<int>(e.key)};
            g.dispatcher->DispatchKey(e.type == Type::KeyPressed, key);
            break;
        }
        case Type::TouchBegan:
        case Type::TouchMoved:
        case Type::TouchEnded:
        case Type::TouchCancelled: {
            TouchPhase phase = e.type == Type::TouchBegan   ? TouchPhase::Began
                               : e.type == Type::TouchMoved ? TouchPhase::Moved
                               : e.type == Type::TouchEnded ? TouchPhase::Ended
                                                            : TouchPhase::Cancelled;
            // ToScene needs the renderer's target size, so touches are dropped while there is no
            // renderer.
            if (g.renderer)
                g.dispatcher->DispatchTouch(phase, ToScene(e, *g.renderer, window.Width(), window.Height()));
            break;
        }
    }
}

// Textures are loaded once per file name through the data search paths.
platform::TexturePtr ResolveTexture(const std::string& name) {
    static std::map<std::string, platform::TexturePtr> cache;
    Globals& g = G();
    if (!g.renderer) return nullptr;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    std::string full = platform::FullPathForFilename(name);
    platform::TexturePtr texture;
    if (full.empty())
        Log("Texture not found: " + name);
    else
        texture = g.renderer->LoadTexture(full);
    // A file that was not found is stored as a null texture, so its search and its log line happen
    // only once per name. The key is the name as asked for, not the full path.
    cache[name] = texture;
    return texture;
}

// Needs the view and the renderer in place, since both are dereferenced here.
void WireServices() {
    Globals& g = G();
    const View& view = *g.view;
    Units::Set(view.ToPixels(1), view.GetTop(), view.GetCoefficient());
    g.shaders = std::make_unique<ShaderCache>(
        *g.renderer, [](const std::string& path) { return platform::FullPathForFilename(path); });
    // The callbacks look up G() when they are called, not now, so the localizer, save data and
    // audio may be created later. Until then a text is its own key, the language is "en" and
    // sounds are skipped.
    SceneServices& s = Services();
    s.resolveTexture = ResolveTexture;
    s.translate = [](const std::string& key) { return G().localizer ? G().localizer->GetString(key) : key; };
    s.language = [] { return G().data ? G().data->GetText("selectedLanguage", "en") : std::string("en"); };
    s.textRenderer = &platform::GetTextRenderer();
    s.grayShader = [] { return G().shaders->GetGrayShader(); };
    s.normalShader = [] { return G().shaders->GetNormalShader(); };
    s.playSound = [](const std::string& file) {
        if (G().audio) G().audio->PlaySound(file);
    };
    // Unlike the callbacks, this is a plain pointer to the dispatcher of this moment. Replacing
    // the dispatcher later would leave it dangling unless it is set again.
    s.dispatcher = g.dispatcher.get();
}

void Draw() {
    Globals& g = G();
    if (!g.renderer || !g.manager || !g.view) return;
    platform::Renderer& r = *g.renderer;
    r.BeginFrame(g.view->GetClearColor());
    if (NodePtr scene = NodeOf(g.manager->GetScene())) {
        const ViewRect& layout = Layout();
        // The product below reads from right to left: the layout's corner moves to the origin, the
        // result is scaled, then shifted to the centre. ToScene undoes the same steps in reverse.
        const LayoutFit fit = CurrentFit(r);
        scene->Visit(r, Affine::Translate(fit.offsetX, fit.offsetY) * Affine::Scale(fit.scale, fit.scale) *
                            Affine::Translate(-layout.x, -layout.y));
    }
    // Outside the scene check, so without a scene a cleared frame is still finished and shown.
    r.EndFrame();
    if (auto& window = g.view->GetWindow()) window->SwapBuffers();
}

// Prefixes every log line with the frame it is written in, for as long as it lives.
class FrameStampedLog {
public:
    FrameStampedLog() {
        // SetLogSink hands back the sink that was in force, which is chained to here and put back
        // by the destructor. The lambda holds `this`, which is why the object can be neither
        // copied nor assigned.
        previous_ = SetLogSink([this](std::string_view line) {
            const std::string stamped =
                "[frame " + std::to_string(Director::Get().FrameCount()) + "] " + std::string(line);
            if (previous_) {
                previous_(stamped);
            } else {
                // With no earlier sink the line goes to standard output, flushed at once so that
                // it survives an abrupt end of the process.
                std::fwrite(stamped.data(), 1, stamped.size(), stdout);
                std::fputc('\n', stdout);
                std::fflush(stdout);
            }
        });
    }
    ~FrameStampedLog() { SetLogSink(std::move(previous_)); }
    FrameStampedLog(const FrameStampedLog&) = delete;
    FrameStampedLog& operator=(const FrameStampedLog&) = delete;

private:
    LogSink previous_;
};

}  // namespace

// The smaller ratio is taken so that neither side sticks out, and the space left on the other axis
// is halved. A 1024x768 layout on a 1920x1080 target has ratios 1.875 and 1.40625: the scale is
// 1.40625, the width becomes 1440, offsetX is 240 and offsetY 0.
LayoutFit FitLayout(double layoutWidth, double layoutHeight, double targetWidth, double targetHeight) {
    LayoutFit fit;
    // Written as !(x > 0) so that NaN is caught along with zero and negative sizes. The default
    // fit has scale 1, so ToScene can still divide by it.
    if (!(layoutWidth > 0) || !(layoutHeight > 0) || !(targetWidth > 0) || !(targetHeight > 0)) return fit;
    fit.scale = std::min(targetWidth / layoutWidth, targetHeight / layoutHeight);
    fit.offsetX = (targetWidth - layoutWidth * fit.scale) / 2;
    fit.offsetY = (targetHeight - layoutHeight * fit.scale) / 2;
    return fit;
}

bool ParseWindowSize(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    // Both sides of the first "x" must hold something. A second "x" lands in the height part and
    // is refused there, as in "1x2x3".
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    auto number = [](const std::string& digits, int& out) {
        // Four digits at most keep v within 9999, so the sum cannot overflow before the range
        // check. Signs and spaces fail the digit test, while leading zeros pass: "0800" is 800.
        if (digits.empty() || digits.size() > 4) return false;
        int v = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        if (v < 1 || v > 8192) return false;
        out = v;
        return true;
    };
    // Parsed into locals first, so the caller's values stay untouched when either half is bad.
    int w = 0, h = 0;
    if (!number(text.substr(0, x), w) || !number(text.substr(x + 1), h)) return false;
    width = w;
    height = h;
    return true;
}

// Returns 2 for an unreadable key script, before the game is started, 1 when loading throws, and 0
// after a normal run.
int RunHost(const HostOptions& options) {
    // Two runs of one script are compared line by line; the frame tells where they part.
    std::optional<FrameStampedLog> stamped;
    // The optional is declared outside this condition, so the stamping lasts until the function
    // returns and covers the lines written during shutdown.
    if (options.logFrames) stamped.emplace();
    std::vector<ScriptedKey> keys;
    if (!options.keysFile.empty() && !ReadKeyScript(options.keysFile, keys)) return 2;

    Game::RunOptions run;
    run.headless = options.headless;
    // A headless run is offline even when the option does not say so.
    run.offline = options.offline || options.headless;
    run.race = options.race;
    run.onlineQuick = options.onlineQuick;
    run.windowWidth = options.windowWidth;
    run.windowHeight = options.windowHeight;
    run.fixedFrameSeconds = options.fixedDelta;
    run.onViewReady = [&options] {
        Globals& g = G();
        // A window of the size asked for, before any screen is built, so every screen is laid out
        // for that shape.
        int width = 1024, height = 768;
        if (options.windowWidth > 0 && options.windowHeight > 0) {
            if (auto& window = g.view->GetWindow()) {
                window->SetSize(options.windowWidth, options.windowHeight);
                // Discards the resize mark left by this SetSize; otherwise the frame loop would
                // take it for a later change of the window. The view then gets the window's frame
                // size, which can differ from the requested size on dense displays.
                window->TakeResized();
                g.view->Resize(window->FrameWidth(), window->FrameHeight());
            } else {
                // Without a window the requested size also becomes the null renderer's size, so
                // that target and view agree.
                width = options.windowWidth;
                height = options.windowHeight;
                g.view->Resize(width, height);
            }
        }
        g.renderer = options.headless ? std::make_unique<platform::NullRenderer>(width, height)
                                      : platform::CreateRendererFor(g.view->GetWindow().get());
        // Recorded after the resize above, so the layout has the shape the screens are about to be
        // built for.
        Layout() = g.view->Visible();
        WireServices();
    };
    // A fixed frame step scripts time itself: wall clock and seeds follow the frames.
    SetScriptedTime(options.fixedDelta > 0);
    Game::StartUp(run);
    if (options.fixedDelta > 0)
        Director::Get().SetClock(std::make_unique<platform::FixedFrameClock>(options.fixedDelta));
    try {
        Game::Load();
    } catch (const std::exception&) {
        // The boundary has logged and reported it; the game cannot start.
        Game::ShutDown();
        return 1;
    }

    Globals& g = G();
    // Null when there is no window, as in a headless run, so each use in the loop is guarded.
    platform::Window* window = g.view->GetWindow().get();
    Director::Get().OnDraw(Draw);

    // The sort must be stable: steps for the same frame play in file order, so "10 left" followed
    // by "10 enter" stays that way round.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const ScriptedKey& a, const ScriptedKey& b) { return a.frame < b.frame; });
    std::size_t nextKey = 0;
    std::optional<TouchEvent> lift;  // a scripted tap ends on the frame after it began
    std::vector<std::string> shots;
    // The autopilot flies whichever race is on top; a new race gets a fresh one.
    std::optional<Vesk::Autopilot> pilot;
    // Only compared with the race on top to notice a change, never dereferenced, so it may outlive
    // the race it points to.
    const states::PlayState* piloted = nullptr;
    std::optional<long long> goFrame;  // when a race on top went from its start signal to racing
    while (!Director::Get().Ended() &&
           (options.frames < 0 || Director::Get().FrameCount() < options.frames)) {
        if (window)
            for (const auto& e : window->PollEvents()) {
                if (e.type == platform::InputEvent::Type::Hidden) {
                    // A phone gives a backgrounded game no frames: nothing runs unseen.
                    Log("HOST: window hidden at frame " + std::to_string(Director::Get().FrameCount()) +
                        ", frames stop");
                    double waited = 0;
                    // Events gathered during the wait are handled here, before the rest of this
                    // batch. The clock is restarted afterwards so that the hidden time does not
                    // count as one long frame.
                    for (const auto& during : window->WaitUntilShown(waited)) HandleEvent(during, *window);
                    Director::Get().RestartClock();
                    Log("HOST: window shown after " + std::to_string(static_cast<long long>(waited)) +
                        " ms, frames go on");
                    continue;
                }
                HandleEvent(e, *window);
            }
        if (window && window->TakeResized()) {
            // The view follows the new shape; the screens built so far keep their layout, fitted
            // whole into the new frame (Draw).
            Log("HOST: window resized to " + std::to_string(window->FrameWidth()) + "x" +
                std::to_string(window->FrameHeight()));
            g.view->Resize(window->FrameWidth(), window->FrameHeight());
        }
        // Sent before this pass's own steps, so an earlier tap ends before a new one begins. A tap
        // scripted for frame 30 is down while that frame runs and is lifted before frame 31.
        if (lift) {
            g.dispatcher->DispatchTouch(TouchPhase::Ended, *lift);
            lift.reset();
        }
        long long frame = Director::Get().FrameCount();
        // Steps whose frame has already passed are still played, and nextKey moves on with each
        // one, so none plays twice.
        while (nextKey < keys.size() && keys[nextKey].frame <= frame) {
            const ScriptedKey& step = keys[nextKey++];
            if (step.kind == ScriptedKey::Kind::Shot) {
                // Only noted here. The picture is taken after RunFrame, so it shows the effect of
                // the steps played in this pass.
                shots.push_back(step.file);
            } else if (step.kind == ScriptedKey::Kind::Minimise) {
                if (window) window->SimulateMinimise(step.x);
            } else if (step.kind == ScriptedKey::Kind::Resize) {
                // The view is not touched here: it follows on the next pass, when TakeResized
                // reports the change.
                if (window) window->SetSize(static_cast<int>(step.x), static_cast<int>(step.y));
            } else if (step.kind == ScriptedKey::Kind::Touch) {
                const ViewRect& visible = Layout();
                TouchEvent t;
                t.id = 1;
                // Placed directly in the layout, without ToScene, so a script hits the same spot
                // whatever the window's size. With a left edge at 0 and a width of 1024, 0.5 gives
                // 512.
                t.x = visible.x + step.x * visible.width;
                t.y = visible.y + step.y * visible.height;
                g.dispatcher->DispatchTouch(TouchPhase::Began, t);
                lift = t;
            } else {
                KeyEvent key{step.key, 0};
                // Press and release both arrive before the frame runs, so a scripted key is never
                // seen as held across frames.
                g.dispatcher->DispatchKey(true, key);
                g.dispatcher->DispatchKey(false, key);
            }
        }
        // An event or a scripted key may have ended the game in this pass; leave before running
        // another frame.
        if (Director::Get().Ended()) break;
        // Once goFrame is set the search stops, so a second race in the same run does not move it.
        if (options.framesAfterGo >= 0 && g.manager && !goFrame)
            if (auto* race = dynamic_cast<states::PlayState*>(g.manager->GetTopGameState());
                race && race->GetPhase() == "race") {
                goFrame = Director::Get().FrameCount();
                Log("HOST: the race is on at frame " + std::to_string(*goFrame));
            }
        // With the start at frame 400 and a limit of 100, the loop leaves when the count reaches
        // 500. A limit of 0 leaves in the same pass that saw the start.
        if (goFrame && Director::Get().FrameCount() - *goFrame >= options.framesAfterGo) {
            Log("HOST: leaving " + std::to_string(options.framesAfterGo) + " frames after the start");
            break;
        }
        if (options.autopilot >= 0 && g.manager)
            if (auto* race = dynamic_cast<states::PlayState*>(g.manager->GetTopGameState())) {
                // A different PlayState on top gets a new pilot, so nothing carries over from the
                // last race. The pilot acts before RunFrame, on the state the previous frame left.
                if (race != piloted) pilot.emplace(options.autopilot, 7u);
                piloted = race;
                pilot->Frame(*race);
            }
        Director::Get().RunFrame();
        for (const std::string& file : shots) {
            platform::Image picture;
            if (g.renderer->ReadPixels(picture) && picture.SavePng(file))
                Log("Screenshot: " + file);
            else
                Log("No screenshot: the renderer cannot read frames back");
        }
        shots.clear();
    }

    // Comes before ShutDown because the renderer is still needed to read the last frame.
    if (!options.screenshot.empty()) {
        platform::Image picture;
        if (g.renderer->ReadPixels(picture) && picture.SavePng(options.screenshot))
            Log("Screenshot: " + options.screenshot);
        else
            Log("No screenshot: the renderer cannot read frames back");
    }
    Game::ShutDown();
    return 0;
}

}  // namespace Vesk
