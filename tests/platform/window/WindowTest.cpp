/*
 * Tests how Window turns SDL events into InputEvents, and how it is created with and without a
 * usable GL context. Most tests hand-build an SDL_Event and pass it straight to Translate; the
 * focus test goes through SDL's queue and PollEvents instead, because there one event has to
 * produce several. The fixture makes a new 400 x 200 window for each test on SDL's offscreen
 * driver and skips the test if that fails.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/window/Window.h"
#include "support/TestSupport.h"

namespace Vesk::platform {
namespace {

using T = InputEvent::Type;

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this variable when its video part starts, so it must be set before the window
        // is created.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowDef def;
        def.title = "input";
        def.width = 400;
        def.height = 200;
        window_ = Window::Create(def);
        // A skip in SetUp also keeps the test body from running, so the bodies can use window_
        // without a null check.
        if (!window_) GTEST_SKIP() << "no GL context can be created here";
    }
    // Checks whether the event was recognised as well as returning the result; with expectKnown
    // false callers ignore the returned event.
    InputEvent Translate(const SDL_Event& e, bool expectKnown = true) {
        InputEvent out;
        EXPECT_EQ(window_->Translate(e, out), expectKnown) << "SDL event type " << e.type;
        return out;
    }
    // Declared before window_ so that it is destroyed after it and still catches lines logged
    // while the window closes.
    testing::LogCapture log_;
    std::unique_ptr<Window> window_;
};

// Motion and button events are different members of the SDL_Event union, so the fields must be
// written through the one that fits `type`. `button` is ignored for motion.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = button;
        e.button.which = which;
    }
    return e;
}

// x and y are fractions of the window, as SDL reports fingers, not pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

TEST_F(WindowTest, HasItsSizeTitleAndContext) {
    EXPECT_EQ(window_->Title(), "input");
    EXPECT_EQ(window_->FrameWidth(), 400);
    EXPECT_EQ(window_->FrameHeight(), 200);
    EXPECT_FALSE(window_->Fullscreen());
    EXPECT_EQ(window_->VideoDriver(), "offscreen");
}

TEST_F(WindowTest, TheMouseIsTouchZero) {
    Translate(Mouse(SDL_MOUSEMOTION, 5, 5), false);  // moving without a button is no touch
    auto began = Translate(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    EXPECT_EQ(began.type, T::TouchBegan);
    EXPECT_EQ(began.touchId, 0);
    EXPECT_FLOAT_EQ(began.x, 10);
    EXPECT_FLOAT_EQ(began.y, 20);
    EXPECT_EQ(Translate(Mouse(SDL_MOUSEMOTION, 11, 21)).type, T::TouchMoved);
    EXPECT_EQ(Translate(Mouse(SDL_MOUSEBUTTONUP, 12, 22)).type, T::TouchEnded);
    Translate(Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT), false);
    // SDL marks mouse events it makes up from touches with this id; accepting them would report
    // one finger twice.
    Translate(Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), false);
}

TEST_F(WindowTest, FingersGetSmallIdsFromOne) {
    auto a = Translate(Finger(SDL_FINGERDOWN, 9001, 0.5f, 0.25f));
    EXPECT_EQ(a.type, T::TouchBegan);
    EXPECT_EQ(a.touchId, 1);
    // 0.5 of the width 400 is 200, and 0.25 of the height 200 is 50.
    EXPECT_FLOAT_EQ(a.x, 200);
    EXPECT_FLOAT_EQ(a.y, 50);
    auto b = Translate(Finger(SDL_FINGERDOWN, 77, 0.1f, 0.1f));
    EXPECT_EQ(b.touchId, 2);
    auto moved = Translate(Finger(SDL_FINGERMOTION, 9001, 0.6f, 0.25f));
    EXPECT_EQ(moved.type, T::TouchMoved);
    EXPECT_EQ(moved.touchId, 1);
    // Finger 77 still holds id 2 here, so the next finger must fill the gap at 1 rather than get
    // 3.
    EXPECT_EQ(Translate(Finger(SDL_FINGERUP, 9001, 0.6f, 0.25f)).touchId, 1);
    // The freed id is given to the next finger.
    EXPECT_EQ(Translate(Finger(SDL_FINGERDOWN, 5, 0.2f, 0.2f)).touchId, 1);
    // This finger never went down, so its motion belongs to no touch.
    Translate(Finger(SDL_FINGERMOTION, 12345, 0.2f, 0.2f), false);
}

TEST_F(WindowTest, KeysAndFocus) {
    struct Case {
        SDL_Keycode sym;
        KeyCode key;
    };
    // The Android back key counts as Escape. A key without a KeyCode, such as F5, is still
    // reported, as Unknown.
    for (Case c : {Case{SDLK_ESCAPE, KeyCode::Escape}, Case{SDLK_AC_BACK, KeyCode::Escape},
                   Case{SDLK_SPACE, KeyCode::Space}, Case{SDLK_RETURN, KeyCode::Return},
                   Case{SDLK_LEFT, KeyCode::Left}, Case{SDLK_DOWN, KeyCode::Down}, Case{SDLK_a, KeyCode::A},
                   Case{SDLK_z, KeyCode::Z}, Case{SDLK_F5, KeyCode::Unknown}}) {
        auto pressed = Translate(Key(SDL_KEYDOWN, c.sym));
        EXPECT_EQ(pressed.type, T::KeyPressed);
        EXPECT_EQ(pressed.key, c.key) << KeyName(c.key);
        EXPECT_EQ(Translate(Key(SDL_KEYUP, c.sym)).type, T::KeyReleased);
    }
    EXPECT_STREQ(KeyName(KeyCode::Q), "Q");
    Translate(Key(SDL_KEYDOWN, SDLK_SPACE, 1), false);  // auto-repeat is no new press

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    EXPECT_EQ(Translate(focus).type, T::FocusLost);
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    EXPECT_EQ(Translate(focus).type, T::FocusGained);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(Translate(quit).type, T::Quit);
}

TEST_F(WindowTest, LosingFocusCancelsHeldTouches) {
    window_->PollEvents();  // whatever the window system sent at start
    SDL_Event down = Mouse(SDL_MOUSEBUTTONDOWN, 3, 4);
    SDL_Event finger = Finger(SDL_FINGERDOWN, 42, 0.5f, 0.5f);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // The event now travels through the queue, so it names the window it is meant for.
    focus.window.windowID = SDL_GetWindowID(window_->Native());
    for (SDL_Event* e : {&down, &finger, &focus}) ASSERT_EQ(SDL_PushEvent(e), 1);
    auto events = window_->PollEvents();
    std::vector<T> types;
    for (const auto& e : events) types.push_back(e.type);
    // Three events go in and five come out: the mouse and the finger are each cancelled, and both
    // cancellations come before FocusLost.
    EXPECT_EQ(types, (std::vector<T>{T::TouchBegan, T::TouchBegan, T::TouchCancelled, T::TouchCancelled, T::FocusLost}));
}

TEST(WindowWithoutGl, FailsCleanlyOnTheDummyDriver) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    testing::LogCapture log;
    auto w = Window::Create(WindowDef{});
    EXPECT_EQ(w, nullptr);
    // ASSERT, since the next line reads the first entry.
    ASSERT_EQ(log.Lines().size(), 1u);
    // rfind from position 0 is a prefix test, so the rest of the line may vary.
    EXPECT_EQ(log.Lines()[0].rfind("Window: cannot create a window with a GL context (dummy)", 0), 0u);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

}  // namespace
}  // namespace Vesk::platform
