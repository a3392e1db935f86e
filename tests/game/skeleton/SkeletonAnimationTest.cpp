/*
 * Checks a skeleton node with the runner fixture: loading and caching its data, playing and
 * queueing animations on tracks, reporting to listeners, and drawing. Each test sets up a
 * SkeletonEnvironment before it makes a node, since loading uses the coefficient and the texture
 * resolver in force at that moment. Update takes milliseconds, while animation times, delays and
 * mixes are in seconds. Many checks look both at what the node itself remembers and at the runtime
 * state beneath it, because the two must agree. Drawing goes to a recording renderer, whose quads
 * are compared as numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "SkeletonNodeSupport.h"
#include "engine/core/Frame.h"
#include "platform/system/FrameClock.h"

namespace Vesk {
namespace {

using testing::LogCapture;
using testing::MakeRunner;
using testing::RecordingRenderer;
using testing::SkeletonEnvironment;

// Gives -1 for an animation the skeleton lacks. The node must be loaded, as its data is used
// unchecked.
float Duration(const SkeletonAnimation& node, const std::string& name) {
    const auto* animation = node.GetSkeletonData()->FindAnimation(name);
    return animation ? animation->Duration() : -1;
}

// Starts inside out, so the first vertex replaces all four limits. With no vertex the width stays
// negative.
struct Box {
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    float Width() const { return maxX - minX; }
    float Height() const { return maxY - minY; }
};

Box BoxOf(const std::vector<RecordingRenderer::Drawn>& drawn) {
    Box b;
    for (const auto& d : drawn)
        for (const auto& v : d.quad) {
            b.minX = std::min(b.minX, v.x);
            b.maxX = std::max(b.maxX, v.x);
            b.minY = std::min(b.minY, v.y);
            b.maxY = std::max(b.maxY, v.y);
        }
    return b;
}

// Draws with an identity transform, so the quads come back in the coordinates of the node's
// parent. Like any visit, this can advance the animation if nothing else did so in this frame.
std::vector<RecordingRenderer::Drawn> DrawNode(Node& node) {
    RecordingRenderer renderer;
    renderer.BeginFrame({});
    node.Visit(renderer, Affine{});
    return renderer.drawn;
}

TEST(SkeletonAnimationNode, LoadsThroughTheRuntimeAndPlaysWhatIsAsked) {
    // With scale 0.5 the data is loaded at 0.5 * 2/3 = 1/3.
    SkeletonEnvironment env(2.0 / 3.0);
    // Captures from before the load, so that a failed load can show its reason; it also takes the
    // refusal further down.
    LogCapture log;
    auto node = MakeRunner(0.5, 1);
    ASSERT_TRUE(node->IsLoaded()) << (log.Lines().empty() ? "" : log.Lines().back());
    EXPECT_EQ(node->GetBoundClass(), "Vesk.SkeletonAnimation");
    // The data is loaded at scale times the coefficient; the node keeps the scale for drawing.
    EXPECT_FLOAT_EQ(node->GetSkeletonData()->Scale(), static_cast<float>(0.5 * 2.0 / 3.0));
    EXPECT_DOUBLE_EQ(node->GetScale(), 0.5);
    EXPECT_EQ(node->GetSkeletonData()->Bones().size(), 14u);
    // Bones are found by index, in the order of the skeleton's bone list.
    EXPECT_EQ(node->GetSkeletonData()->FindBone("front foot"), 10);
    EXPECT_EQ(env.requested, std::vector<std::string>{testing::RunnerFixture("runner.png")})
        << "the page picture is asked for beside the atlas";

    // A track with nothing on it answers with an empty name and time -1, so 0 means an animation
    // at its very start.
    EXPECT_EQ(node->GetCurrentAnimation(0), "");
    EXPECT_EQ(node->GetAnimationTime(0), -1);
    node->SetAnimation(0, "run", true);
    EXPECT_EQ(node->GetCurrentAnimation(0), "run");
    EXPECT_TRUE(node->IsLooping(0));
    // The runtime must have received the same animation that the node reports.
    ASSERT_TRUE(node->GetAnimationState()->GetCurrent(0));
    EXPECT_EQ(node->GetAnimationState()->GetCurrent(0)->AnimationName(), "run");

    // An animation the skeleton lacks is refused and the track keeps playing.
    node->SetAnimation(0, "fly", false);
    EXPECT_TRUE(log.Contains("SKELETON: animation not found: fly"));
    EXPECT_EQ(node->GetCurrentAnimation(0), "run");
    EXPECT_TRUE(node->IsLooping(0));

    // Track 1 plays over track 0; clearing one leaves the other.
    node->SetAnimation(1, "hop", false);
    // Each track keeps its own name and loop flag.
    EXPECT_EQ(node->GetCurrentAnimation(1), "hop");
    EXPECT_FALSE(node->IsLooping(1));
    node->ClearTrack(1);
    EXPECT_EQ(node->GetCurrentAnimation(1), "");
    EXPECT_EQ(node->GetCurrentAnimation(0), "run");
    // Clearing all tracks also empties the node's own list, not just the current name.
    node->ClearTracks();
    EXPECT_EQ(node->GetCurrentAnimation(0), "");
    EXPECT_TRUE(node->GetTrack(0).empty());
}

TEST(SkeletonAnimationNode, QueuedEntriesKeepTheirDelaysAndStartInTurn) {
    SkeletonEnvironment env;
    auto node = MakeRunner();
    ASSERT_TRUE(node->IsLoaded());
    node->SetAnimation(0, "run", true);
    // The delay counts from the start of "run", which loops and so has no last pass to wait for.
    node->AddAnimation(0, "run-linear", false, 0.5);
    node->AddAnimation(0, "hop", true);
    auto track = node->GetTrack(0);
    // The current entry comes first and the waiting ones follow in the order they were added.
    ASSERT_EQ(track.size(), 3u);
    EXPECT_EQ(track[0].animation, "run");
    EXPECT_TRUE(track[0].loop);
    EXPECT_EQ(track[0].delay, 0);
    EXPECT_EQ(track[1].animation, "run-linear");
    EXPECT_FALSE(track[1].loop);
    EXPECT_EQ(track[1].delay, 0.5);
    EXPECT_EQ(track[2].animation, "hop");
    EXPECT_EQ(track[2].delay, 0);

    // 0.4 s is short of the 0.5 s delay, so "run" goes on.
    node->Update(400);
    EXPECT_EQ(node->GetCurrentAnimation(0), "run");
    // At 0.6 s the delay has passed by 0.1 s, and the new entry starts with that remainder instead
    // of at 0.
    node->Update(200);
    EXPECT_EQ(node->GetCurrentAnimation(0), "run-linear");
    EXPECT_FALSE(node->IsLooping(0));
    EXPECT_NEAR(node->GetAnimationTime(0), 0.1, 1e-4);
    // The entry that was replaced leaves the list.
    EXPECT_EQ(node->GetTrack(0).size(), 2u);
    // Delay 0 waits for the end of the entry before it.
    node->Update(Duration(*node, "run-linear") * 1000.0 - 150);
    // The entry was at 0.1 s and moved on by its duration less 0.15 s, so it is now 0.05 s before
    // its end. The next 100 ms carry it past the end and "hop" takes over.
    EXPECT_EQ(node->GetCurrentAnimation(0), "run-linear");
    node->Update(100);
    EXPECT_EQ(node->GetCurrentAnimation(0), "hop");
    EXPECT_EQ(node->GetTrack(0).size(), 1u);
}

TEST(SkeletonAnimationNode, TheRunnersCrossFadeTableReachesTheRuntime) {
    SkeletonEnvironment env;
    auto node = MakeRunner();
    ASSERT_TRUE(node->IsLoaded());
    struct Mix {
        const char* from;
        const char* to;
        double seconds;
    };
    const Mix table[] = {{"jump", "fall", 0.3},       {"run", "fall", 0.3},        {"fall", "run", 0.1},
                         {"run", "jump", 0.1},        {"run", "fallDown", 0.1},    {"fallDown", "run", 0.1},
                         {"jump", "doubleJump", 0.1}, {"doubleJump", "fall", 0.3}, {"doubleJump", "run", 0.1},
                         {"idle", "run", 0.2},        {"run", "idle", 0.3},        {"run", "finish", 0.4},
                         {"idle", "finish", 0.4},     {"idle", "victory", 0.1},    {"finish", "victory", 0.1},
                         {"jump", "victory", 0.1}};
    // All pairs are set before the first is read, so a pair that overwrote another would show.
    for (const Mix& m : table) node->SetMix(m.from, m.to, m.seconds);
    for (const Mix& m : table) {
        // The node keeps the time as a double and returns it exactly; the runtime holds a float,
        // hence the looser comparison.
        EXPECT_EQ(node->GetMix(m.from, m.to), m.seconds) << m.from << " -> " << m.to;
        EXPECT_FLOAT_EQ(node->GetAnimationState()->GetMix(m.from, m.to), static_cast<float>(m.seconds))
            << m.from << " -> " << m.to;
    }
    // A mix belongs to one direction: "jump" to "fall" has 0.3 s, but the way back was not set and
    // stays 0.
    EXPECT_EQ(node->GetMix("fall", "jump"), 0);
    EXPECT_EQ(node->GetAnimationState()->GetMix("fall", "jump"), 0);

    // The mix is used when one animation replaces the other.
    node->SetMix("run", "run-linear", 0.25);
    node->SetAnimation(0, "run", true);
    // Lets "run" play for 0.1 s, so there is a pose to fade from.
    node->Update(100);
    node->SetAnimation(0, "run-linear", true);
    auto entry = node->GetAnimationState()->GetCurrent(0);
    ASSERT_TRUE(entry);
    EXPECT_FLOAT_EQ(entry->MixDuration(), 0.25f);
    // While the fade lasts, the new entry holds the one it replaces.
    ASSERT_TRUE(entry->MixingFrom());
    EXPECT_EQ(entry->MixingFrom()->AnimationName(), "run");
    // 0.3 s is longer than the 0.25 s mix, so the old entry is let go.
    node->Update(300);
    EXPECT_FALSE(node->GetAnimationState()->GetCurrent(0)->MixingFrom()) << "the fade is over after 0.25 s";

    // Mix times that cannot be times are refused.
    LogCapture log;
    node->SetMix("run", "idle", -1);
    node->SetMix("run", "idle", std::numeric_limits<double>::quiet_NaN());
    // Both refusals leave the 0.3 s from the table in place, and each logs one line.
    EXPECT_EQ(node->GetMix("run", "idle"), 0.3);
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST(SkeletonAnimationNode, TimeScaleStretchesFrameTime) {
    SkeletonEnvironment env;
    // The second argument is the time scale, which the runtime must have from creation on.
    auto node = MakeRunner(1, 2);
    ASSERT_TRUE(node->IsLoaded());
    EXPECT_EQ(node->GetTimeScale(), 2);
    EXPECT_FLOAT_EQ(node->GetAnimationState()->TimeScale(), 2);
    node->SetAnimation(0, "run", true);
    // 100 ms at scale 2 are 0.2 s of animation. The next 100 ms at 0.5 add 0.05 s, giving 0.25,
    // and scale 0 adds nothing.
    node->Update(100);
    EXPECT_NEAR(node->GetAnimationTime(0), 0.2, 1e-5);
    node->SetTimeScale(0.5);
    EXPECT_FLOAT_EQ(node->GetAnimationState()->TimeScale(), 0.5f);
    node->Update(100);
    EXPECT_NEAR(node->GetAnimationTime(0), 0.25, 1e-5);
    node->SetTimeScale(0);
    node->Update(100);
    EXPECT_NEAR(node->GetAnimationTime(0), 0.25, 1e-5) << "time scale 0 holds the pose";

    LogCapture log;
    node->SetTimeScale(-1);
    node->SetTimeScale(std::numeric_limits<double>::infinity());
    // The last accepted value was 0, so 0 stays; a refusal does not fall back to 1.
    EXPECT_EQ(node->GetTimeScale(), 0);
    EXPECT_TRUE(log.Contains("SkeletonAnimation: time scale refused: -1"));
    EXPECT_EQ(log.Lines().size(), 2u);
    // A negative or odd frame time does not run the clock backwards.
    node->SetTimeScale(1);
    // A single NaN added to the track time would stay there for good, so such frame times have to
    // be dropped before they reach the runtime.
    node->Update(-500);
    node->Update(std::numeric_limits<double>::quiet_NaN());
    EXPECT_NEAR(node->GetAnimationTime(0), 0.25, 1e-5);
}

TEST(SkeletonAnimationNode, AOnceAnimationReportsCompleteAtItsEndAndHoldsThere) {
    struct Case {
        double timeScale;
    };
    // Runs at normal, double and half speed, as the moment of completion must follow the time
    // scale and not the wall clock.
    for (Case c : {Case{1}, Case{2}, Case{0.5}}) {
        SCOPED_TRACE(c.timeScale);
        SkeletonEnvironment env;
        auto node = MakeRunner(1, c.timeScale);
        ASSERT_TRUE(node->IsLoaded());
        std::vector<std::string> seen;
        // The listeners are set before the animation, because the start is reported from within
        // SetAnimation.
        node->SetStartListener([&](int track, const std::string& name) {
            seen.push_back("start " + std::to_string(track) + " " + name);
        });
        node->SetEndListener([&](int track, const std::string& name) {
            seen.push_back("end " + std::to_string(track) + " " + name);
        });
        node->SetCompleteListener([&](int track, const std::string& name) {
            seen.push_back("complete " + std::to_string(track) + " " + name);
        });
        node->SetAnimation(0, "run", false);
        EXPECT_EQ(seen, std::vector<std::string>{"start 0 run"});
        // The time an owner has to wait: an animation of 0.8 s at time scale 2 ends after 400 ms,
        // at 0.5 after 1600 ms.
        const double wallMs = Duration(*node, "run") / c.timeScale * 1000.0;
        // Stops 30 ms of wall time before the end. The 40 ms that follow go 10 ms past it, which
        // makes the tests on both sides independent of rounding.
        node->Update(wallMs - 30);
        EXPECT_FALSE(node->IsComplete(0));
        EXPECT_EQ(seen.size(), 1u) << "no completion before the end";
        node->Update(40);
        EXPECT_TRUE(node->IsComplete(0));
        EXPECT_EQ(seen, (std::vector<std::string>{"start 0 run", "complete 0 run"}));
        // Another second neither repeats the report nor moves the time beyond the duration, and
        // the animation stays current.
        node->Update(1000);
        EXPECT_EQ(seen.size(), 2u) << "reported once";
        EXPECT_FLOAT_EQ(static_cast<float>(node->GetAnimationTime(0)), Duration(*node, "run"));
        EXPECT_EQ(node->GetCurrentAnimation(0), "run");
        // The finished animation ends only when something replaces it, and its end is reported
        // before the start of the next.
        node->SetAnimation(0, "run-linear", true);
        EXPECT_EQ(seen, (std::vector<std::string>{"start 0 run", "complete 0 run", "end 0 run",
                                                  "start 0 run-linear"}));
    }
}

TEST(SkeletonAnimationNode, EventsOfTheSkeletonReachTheListener) {
    SkeletonEnvironment env;
    auto node = MakeRunner();
    ASSERT_TRUE(node->IsLoaded());
    std::vector<std::string> events;
    // Plays on track 2 so that a listener given a fixed track number 0 would be noticed.
    node->SetEventListener([&](int track, const std::string& animation, const platform::Event& e) {
        events.push_back(std::to_string(track) + " " + animation + " " + e.name + " " +
                         std::to_string(e.intValue) + " " + e.stringValue);
    });
    // "run" steps at 0.2 s (the event's own values, 1 "front") and at 0.6 s (its key's, 2 "back").
    node->SetAnimation(2, "run", true);
    // 0.15 s lies before the first key at 0.2 s; the next update reaches 0.25 s and passes it
    // once.
    node->Update(150);
    EXPECT_TRUE(events.empty());
    node->Update(100);
    EXPECT_EQ(events, std::vector<std::string>{"2 run step 1 front"});
    node->Update(800);  // past the second key and round the loop to the first again
    // One long update crosses two keys and the loop point, and still has to report both events, in
    // the order they are met.
    EXPECT_EQ(events,
              (std::vector<std::string>{"2 run step 1 front", "2 run step 2 back", "2 run step 1 front"}));
}

TEST(SkeletonAnimationNode, ScaleActsTwiceWhenDrawn) {
    // The visible size is the data's size times scale squared times the resolution coefficient.
    float reference = 0;
    {
        // The block ends this environment before the next one sets another coefficient.
        SkeletonEnvironment env(1);
        auto node = MakeRunner(1);
        ASSERT_TRUE(node->IsLoaded());
        reference = BoxOf(DrawNode(*node)).Width();
        // The runner's setup pose, from the scarf's end to the shadow's front edge.
        ASSERT_NEAR(reference, 51.8f, 1e-3);
    }
    struct Case {
        double scale, coefficient, factor;
    };
    // The factor is scale * scale * coefficient: 0.5 gives 0.25, 2 gives 4, and 0.5 with
    // coefficient 0.5 gives 0.125.
    for (Case c : {Case{0.5, 1, 0.25}, Case{2, 1, 4}, Case{1, 2.0 / 3.0, 2.0 / 3.0}, Case{0.5, 0.5, 0.125}}) {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + " coefficient " + std::to_string(c.coefficient));
        SkeletonEnvironment env(c.coefficient);
        auto node = MakeRunner(c.scale);
        ASSERT_TRUE(node->IsLoaded());
        // The tolerance is a fixed share of the reference width, about 0.005 units.
        EXPECT_NEAR(BoxOf(DrawNode(*node)).Width(), reference * c.factor, reference * 1e-4);
    }
}

TEST(SkeletonAnimationNode, DrawsWithTheNodesTransformOpacityColourAndShader) {
    SkeletonEnvironment env;
    // 1.5 enters the loaded data and the drawing; the mirroring below changes only the drawing
    // scale in x.
    auto node = MakeRunner(1.5);
    ASSERT_TRUE(node->IsLoaded());
    node->SetPixelPosition(300, 200);
    node->SetRotation(30);  // clockwise
    node->SetScaleX(-1.5);  // mirrored, as the waves are
    node->SetOpacity(128);
    // Pure red makes the tint easy to check: green and blue of each vertex must come out as 0.
    node->SetColor({255, 0, 0, 255});
    // Only its identity matters here: each quad must carry this very shader.
    class NamedShader : public platform::ShaderProgram {
    public:
        const std::string& Name() const override { return name_; }
        std::string name_ = "grey";
    };
    auto shader = std::make_shared<NamedShader>();
    node->SetShader(shader);
    node->SetAnimation(0, "run", true);
    node->Update(300);

    auto parent = Node::Create();
    parent->SetPixelPosition(10, 20);
    parent->AddChild(node);
    RecordingRenderer renderer;
    renderer.BeginFrame({});
    // The outer scale of 2 acts on the positions of parent and node as well as on the size.
    parent->Visit(renderer, Affine::Scale(2, 2));
    ASSERT_FALSE(renderer.drawn.empty());

    // The same pose mapped by hand: parent scale 2, moved by the parent and the node, turned 30
    // degrees clockwise, mirrored.
    std::vector<platform::SkeletonQuad> expected;
    // Position 2 * 310 = 620 and 2 * 220 = 440. The angle is -30 because the node turns clockwise
    // and this transform the other way, and the scales are 2 * -1.5 = -3 and 2 * 1.5 = 3.
    platform::Affine2D byHand = platform::Affine2D::Make(2 * (10 + 300), 2 * (20 + 200), -30, -3, 3);
    node->GetSkeleton()->CollectQuads(expected, byHand, 0.5f, platform::Color{255, 0, 0, 255});
    // The sizes must match before the loop uses one index for both lists.
    ASSERT_EQ(renderer.drawn.size(), expected.size());
    const int torso = node->GetSkeletonData()->FindSlot("torso");
    // Counts the torso's vertices, so the checks inside the branch cannot be passed over
    // unnoticed. One quad gives 4.
    int plain = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(renderer.drawn[i].texture, expected[i].texture);
        EXPECT_EQ(renderer.drawn[i].shader, shader);
        for (std::size_t k = 0; k < 4; ++k) {
            const platform::Vertex& v = renderer.drawn[i].quad[k];
            EXPECT_NEAR(v.x, expected[i].quad[k].x, 1e-2);
            EXPECT_NEAR(v.y, expected[i].quad[k].y, 1e-2);
            EXPECT_EQ(v.u, expected[i].quad[k].u);
            // The slots' own colours (grey limbs at the back, a half-clear shadow) times the node's.
            EXPECT_EQ(v.color.r, expected[i].quad[k].color.r);
            EXPECT_EQ(v.color.g, 0);
            EXPECT_EQ(v.color.b, 0);
            EXPECT_EQ(v.color.a, expected[i].quad[k].color.a);
            if (expected[i].slot == torso) {
                // A white, opaque slot shows the node's colour and opacity alone.
                EXPECT_EQ(v.color.r, 255);
                EXPECT_NEAR(v.color.a, 128, 1);
                ++plain;
            }
        }
    }
    EXPECT_EQ(plain, 4);
    // Hidden, it draws nothing.
    node->SetVisible(false);
    // Beginning a frame empties the recorded list; otherwise the quads of the first pass would
    // still be there.
    renderer.BeginFrame({});
    parent->Visit(renderer, Affine{});
    EXPECT_TRUE(renderer.drawn.empty());
}

TEST(SkeletonAnimationNode, AdvancesByTheFrameWhenNobodyElseDid) {
    SkeletonEnvironment env;
    auto node = MakeRunner(1, 2);
    ASSERT_TRUE(node->IsLoaded());
    node->SetAnimation(0, "run", true);
    RecordingRenderer renderer;
    // A fixed clock makes each frame exactly 25 ms, so the times below do not depend on the
    // machine.
    Director::Get().SetClock(std::make_unique<platform::FixedFrameClock>(0.025));

    Director::Get().RunFrame();
    // No one called Update in this frame, so the visit does it: 25 ms * 2 = 0.05 s.
    node->Visit(renderer, Affine{});
    EXPECT_NEAR(node->GetAnimationTime(0), 0.05, 1e-5) << "one frame of 25 ms at time scale 2";
    // A node advances by the frame once, however often it is drawn; otherwise two cameras would
    // double its speed.
    node->Visit(renderer, Affine{});  // a second camera pass in the same frame
    EXPECT_NEAR(node->GetAnimationTime(0), 0.05, 1e-5);

    Director::Get().RunFrame();
    // 10 ms * 2 add 0.02 s. The visit then adds nothing, as the node has already moved in this
    // frame, so the time is 0.07 s.
    node->Update(10);  // its owner advanced it this frame
    node->Visit(renderer, Affine{});
    EXPECT_NEAR(node->GetAnimationTime(0), 0.07, 1e-5);

    Director::Get().RunFrame();
    // Visiting advances a hidden node too: 0.07 + 0.05 = 0.12 s.
    node->SetVisible(false);
    node->Visit(renderer, Affine{});
    EXPECT_NEAR(node->GetAnimationTime(0), 0.12, 1e-5) << "hidden nodes keep time";
    // The frame time is given in milliseconds, the unit Update takes.
    EXPECT_DOUBLE_EQ(Delta(), 25);
}

TEST(SkeletonAnimationNode, MissingOrBrokenFilesLeaveAnEmptyNodeThatKeepsTheCalls) {
    SkeletonEnvironment env;
    const std::string truncated = testing::RunnerFixture("runner-truncated.json");
    const std::string mesh = testing::RunnerFixture("runner-mesh.json");
    // One way to fail, with the log line it must give. logEnd is filled only for the mesh case,
    // where the text between start and end is left open.
    struct Case {
        const char* what;
        std::string json, atlas;
        bool pages;
        std::string logStart;
        std::string logEnd = "";
    };
    const std::vector<Case> cases = {
        {"no skeleton file", "no/such/skeleton.json", testing::RunnerAtlas(), true,
         "SkeletonAnimation: skeleton file not found: no/such/skeleton.json"},
        {"no atlas file", testing::RunnerJson(), "nope.atlas", true,
         "SkeletonAnimation: atlas file not found: nope.atlas"},
        {"no atlas given", testing::RunnerJson(), "", true,
         "SkeletonAnimation: needs both a skeleton and an atlas file (skeleton \"" + testing::RunnerJson() +
             "\", atlas \"\")"},
        {"truncated skeleton", truncated, testing::RunnerAtlas(), true,
         "SkeletonAnimation: cannot load " + truncated + " with " + testing::RunnerAtlas() + ": " +
             truncated + ": not valid JSON: "},
        {"unsupported attachment", mesh, testing::RunnerAtlas(), true,
         "SkeletonAnimation: cannot load " + mesh + " with " + testing::RunnerAtlas() + ": " + mesh + ": ",
         ": mesh attachments are not supported"},
        {"page picture missing", testing::RunnerJson(), testing::RunnerAtlas(), false,
         "SkeletonAnimation: cannot load " + testing::RunnerJson() + " with " + testing::RunnerAtlas() +
             ": " + testing::RunnerAtlas() + ": page picture \"runner.png\" could not be loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the node is created, because the pictures are asked for during loading.
        env.pagesAvailable = c.pages;
        LogCapture log;
        SkeletonParams p;
        p.json = c.json;
        p.atlas = c.atlas;
        auto node = SkeletonAnimation::Create(p);
        EXPECT_FALSE(node->IsLoaded());
        // A node that failed to load has neither skeleton nor state, so users of these pointers
        // must check them first.
        EXPECT_EQ(node->GetSkeleton(), nullptr);
        EXPECT_EQ(node->GetAnimationState(), nullptr);
        // One failure gives exactly one line, and the calls made afterwards are checked without a
        // runtime behind them.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].rfind(c.logStart, 0), 0u) << log.Lines()[0];
        EXPECT_TRUE(log.Lines()[0].ends_with(c.logEnd)) << log.Lines()[0];
        // Nothing drawn, nothing updated, and the calls are kept as given.
        node->SetAnimation(0, "run", true);
        node->AddAnimation(0, "jump", false, 0.5);
        node->Update(100);
        EXPECT_TRUE(DrawNode(*node).empty());
        // The node's own record answers here. The queued "jump" stays in the list after the
        // update, since no clock runs without a loaded skeleton.
        EXPECT_EQ(node->GetCurrentAnimation(0), "run");
        EXPECT_TRUE(node->IsLooping(0));
        ASSERT_EQ(node->GetTrack(0).size(), 2u);
        EXPECT_EQ(node->GetTrack(0)[1].delay, 0.5);
        EXPECT_FALSE(node->IsComplete(0));
        EXPECT_EQ(node->GetAnimationTime(0), -1);
    }
    // If a refusal were kept, the last check of this test would get the old failure instead of a
    // new load.
    EXPECT_EQ(SkeletonAnimation::CacheSize(), 0u) << "refusals are not kept";
    // With nothing given there is nothing to report.
    LogCapture log;
    // Giving neither file is allowed and silent, while giving just one of the two is reported.
    auto bare = SkeletonAnimation::Create();
    EXPECT_FALSE(bare->IsLoaded());
    EXPECT_TRUE(log.Lines().empty());
    // The same files load once the picture can be had.
    env.pagesAvailable = true;
    EXPECT_TRUE(MakeRunner()->IsLoaded());
}

TEST(SkeletonAnimationNode, LoadedDataIsSharedByFilesAndScale) {
    SkeletonEnvironment env;
    auto a = MakeRunner(1);
    auto b = MakeRunner(1);
    auto c = MakeRunner(2);
    ASSERT_TRUE(a->IsLoaded() && b->IsLoaded() && c->IsLoaded());
    // Compares identity, not content: the same files at the same scale share one object, while
    // scale 2 needs its own because the scale is worked into the data.
    EXPECT_EQ(a->GetSkeletonData(), b->GetSkeletonData());
    EXPECT_NE(a->GetSkeletonData(), c->GetSkeletonData());
    EXPECT_EQ(SkeletonAnimation::CacheSize(), 2u);
    EXPECT_EQ(env.requested.size(), 2u) << "pages are asked for once per load";
    // Each node has its own pose and tracks.
    a->SetAnimation(0, "run", true);
    a->Update(200);
    EXPECT_EQ(b->GetCurrentAnimation(0), "");
    // Only the first node was advanced, so its bone has moved while the other still stands in the
    // setup pose.
    EXPECT_NE(a->GetSkeleton()->World(1).y, b->GetSkeleton()->World(1).y);

    SkeletonAnimation::ClearCache();
    EXPECT_EQ(SkeletonAnimation::CacheSize(), 0u);
    auto d = MakeRunner(1);
    // The first node still holds the old data, so the new object cannot lie at the same address
    // and the comparison is reliable.
    EXPECT_NE(d->GetSkeletonData(), a->GetSkeletonData());
    EXPECT_EQ(a->GetCurrentAnimation(0), "run") << "nodes keep the data they have";

    // The cache stays small: the least recently used data goes first.
    for (std::size_t i = 0; i < SkeletonAnimation::kCacheCapacity + 3; ++i)
        MakeRunner(1 + 0.01 * static_cast<double>(i));
    // The loop asks for three more scales than fit, 1, 1.01, 1.02 and so on. Its nodes are dropped
    // at once, so the cache alone decides what is kept.
    EXPECT_EQ(SkeletonAnimation::CacheSize(), SkeletonAnimation::kCacheCapacity);

    // Data read without page pictures is read again once pictures can be had.
    SkeletonAnimation::ClearCache();
    // Kept so that the same resolver can be put back below.
    auto resolve = Services().resolveTexture;
    Services().resolveTexture = nullptr;
    // Having no resolver at all is no error: the data loads with pages that have no texture. A
    // resolver that cannot deliver the picture makes the load fail instead.
    auto noPages = MakeRunner(3);
    ASSERT_TRUE(noPages->IsLoaded());
    EXPECT_FALSE(noPages->GetSkeletonData()->TextureAtlas().Pages()[0].texture);
    EXPECT_TRUE(DrawNode(*noPages).empty()) << "regions without a picture are not drawn";
    Services().resolveTexture = resolve;
    auto withPages = MakeRunner(3);
    // Files and scale are the same as before, yet the entry without pictures is not reused. The
    // new data takes its place, so the cache still holds one entry.
    EXPECT_NE(withPages->GetSkeletonData(), noPages->GetSkeletonData());
    EXPECT_TRUE(withPages->GetSkeletonData()->TextureAtlas().Pages()[0].texture);
    EXPECT_EQ(SkeletonAnimation::CacheSize(), 1u);
}

TEST(SkeletonAnimationNode, ANodeReleasedByItsOwnListenerIsNotUsedAfterwards) {
    SkeletonEnvironment env;
    auto holder = MakeRunner();
    ASSERT_TRUE(holder->IsLoaded());
    // Watches the node without owning it, so the reset in the listener really drops the last
    // outside owner.
    std::weak_ptr<SkeletonAnimation> weak = holder;
    int completes = 0;
    // The listener belongs to the node it releases, so the update has to keep the node alive until
    // it has finished with it.
    holder->SetCompleteListener([&](int, const std::string&) {
        ++completes;
        holder.reset();  // the last owner lets go in the middle of the update
    });
    holder->SetAnimation(0, "run", false);
    // 2 s go well past the end of "run", so completion is reported inside this call. Afterwards
    // holder is empty and must not be used.
    holder->Update(2000);
    EXPECT_EQ(completes, 1);
    // Whatever kept the node alive during the update is gone when the update returns, so nothing
    // leaks.
    EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace Vesk
