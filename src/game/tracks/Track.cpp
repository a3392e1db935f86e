/*
 * Builds a race track's scene from its description and plays the podium finale. Build makes the
 * camera first, then the depth layers that take it, then the sky, podium and script, which find
 * those layers by name, so the order of its steps matters. Each frame, Update fits the layers to
 * the camera and lets them stream chunks before the script runs, and Visit passes the same layers
 * to the camera for drawing. The podium is built hidden; ShowPodium reveals it, while
 * MoveToPodiumInterface labels it and starts coroutines in the caller's task table.
 */
#include "game/tracks/Track.h"

#include <cmath>
#include <functional>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/system/Util.h"
#include "engine/tween/Transition.h"
#include "engine/view/View.h"
#include "game/Globals.h"
#include "game/physics/Physics.h"
#include "game/race/RaceCamera.h"
#include "game/tracks/Layer.h"
#include "game/tracks/TrackScripts.h"
#include "game/ui/Label.h"
#include "game/ui/SceneServices.h"
#include "game/ui/SkeletonAnimation.h"
#include "game/ui/Sprite.h"
#include "platform/Log.h"
#include "platform/files/FileUtils.h"

namespace Vesk {

namespace {

constexpr const char* kPolesJson = "data/game/res/trackside-characters/poles.json";
constexpr const char* kFireworksJson = "data/game/res/trackside-characters/fireworks.json";

// Sets the flag on the nodes that exist at the time of the call. Nodes made later, such as line
// poles and podium labels, therefore carry the flag in their own creation parameters.
void MarkTree(Node& node, std::uint32_t flag) {
    node.SetCameraMask(flag);
    for (const NodePtr& child : node.GetChildren()) MarkTree(*child, flag);
}

// The firework bangs: one every 600 to 900 ms of frame time, for as long as the race's table lives.
Task FireworksSounds() {
    double counter = 0;
    double threshold = Util::RandomInt(600, 900);
    for (;;) {
        counter += Delta();
        if (counter >= threshold) {
            // The sound hook may be unset; the timing then runs on silently.
            if (Services().playSound)
                Services().playSound("data/game/sounds/firework" + std::to_string(Util::RandomInt(1, 2)) +
                                     ".mp3");
            // Subtracting the threshold instead of zeroing keeps the overshoot: with a threshold
            // of 700 and a counter of 712, the next wait starts at 12. A very long frame still
            // plays one bang at most.
            counter -= threshold;
            threshold = Util::RandomInt(600, 900);
        }
        co_await Yield();
    }
}

// The podium sequence; it holds the track weakly and stops once the track is gone.
Task PodiumSequence(std::weak_ptr<Track> weakTrack, std::vector<std::shared_ptr<PodiumCard>> cards,
                    TaskTable* tasks, double k) {
    // Must equal the name MoveToPodiumInterface starts this task under, because the coroutine
    // removes its own entry by it.
    const std::string self = "MoveToPodiumInterface";
    auto track = weakTrack.lock();
    if (!track) {
        tasks->Remove(self);
        co_return;
    }
    const double top = Units::GetTop();
    // The tween's name is also the signal the sequence waits on below. With k = 2 the ride takes
    // 1500 ms instead of 3000.
    Transition::EaseInOutQuad(*tasks, "Move-cameraX-for-podium", track->GetRaceCamera(), "x",
                              track->GetPodiumX() + 10, 3000 / k);
    // A copy: the track may go while the sequence waits.
    const std::vector<Track::PodiumPlace> places = track->GetPodiumPositions();
    // Bounded by both lists: there are four places, so a fifth card neither moves nor gets a
    // victory animation.
    for (std::size_t i = 0; i < cards.size() && i < places.size(); ++i) {
        if (NodePtr card = cards[i]->GetCardNode())
            Transition::EaseInOutQuad(*tasks, "Hide-score-" + std::to_string(i + 1), card, "y", 2 * top,
                                      500 / k);
        // The walk is given slightly less time than the camera ride (2800 against 3000 ms, or 1400
        // against 1500 when fast), so runners are due in place before the wait below ends.
        cards[i]->WalkTo(*tasks, places[i].x, 2800 / k);
    }
    // The strong reference has to go before the first co_await. Held across the wait, it would
    // keep the whole track alive from inside the task table. From here on only the cards, the
    // copied places and the table are used.
    track.reset();
    while (tasks->Has("Move-cameraX-for-podium")) co_await Yield();
    for (std::size_t i = 0; i < cards.size() && i < places.size(); ++i) {
        // The card has finished its 500 / k slide by now, well within the camera ride, so hiding
        // it makes no visible jump.
        if (NodePtr card = cards[i]->GetCardNode()) card->SetVisible(false);
        cards[i]->SetVictoryAnimation();
        if (NodePtr runner = cards[i]->GetParticipantNode())
            Transition::EaseInOutQuad(*tasks, "Move-y-" + cards[i]->GetParticipantName(), runner, "y",
                                      places[i].y, 1000 / k);
    }
    // Covers the 1000 / k climb onto the steps and leaves 1400 / k to look at the result. Only
    // then does the entry go, which tells whoever waits on the returned name that the sequence is
    // over.
    co_await WaitMs(2400 / k);
    tasks->Remove(self);
}

}  // namespace

Track::Track() : Node("Vesk.Track") {}

std::shared_ptr<Track> Track::Create(const TrackParams& params) {
    // A folder given by the caller is used as it stands and "track.xml" is appended directly, so
    // it must end with a slash.
    const std::string folder = params.trackFolder
                                   ? *params.trackFolder
                                   : "data/game/tracks/" + params.areaUid + "/" + params.trackUid + "/";
    std::string error;
    auto description =
        TrackDescription::Read(folder + "track.xml", folder, Units::GetAspectCoefficient(), &error);
    // Read reports a fault through an empty result plus a text; here that becomes the exception
    // callers expect.
    if (!description) throw Error(error);
    return Create(params, *description);
}

std::shared_ptr<Track> Track::Create(const TrackParams& params, const TrackDescription& description) {
    // The track must already be owned by a shared_ptr when Build runs, since Build passes
    // shared_from_this() as parent to the camera and the layers. That is why this work is not in
    // the constructor.
    auto track = std::make_shared<Track>();
    track->Build(params, description);
    return track;
}

void Track::Build(const TrackParams& params, const TrackDescription& description) {
    const double a = Units::GetAspectCoefficient();
    // The same folder rule as in the other Create, repeated because a caller may arrive here with
    // a description it read itself.
    const std::string folder = params.trackFolder
                                   ? *params.trackFolder
                                   : "data/game/tracks/" + params.areaUid + "/" + params.trackUid + "/";
    // 1. The node; the description's root attributes are its node attributes.
    NodeParams nodeParams = params;
    // An element passed in by the caller wins over the description's root.
    if (!nodeParams.xml) nodeParams.xml = description.Root();
    ApplyNodeParameters(nodeParams);
    // Set after the node attributes so that the id is "Track" whatever they say.
    SetId("Track");
    areaUid_ = params.areaUid;
    trackUid_ = params.trackUid;
    index_ = params.index;

    // 2. The camera.
    RaceCameraParams cameraParams;
    cameraParams.xml = description.GetCamera().xml;
    cameraParams.parent = shared_from_this();
    cameraParams.id = "TrackCamera";
    cameraParams.cameraMask = Physics::kTrackCameraFlag;
    // Each layer below receives this pointer, and Update and Visit work through it, so the camera
    // has to exist before the layer loop.
    camera_ = RaceCamera::Create(cameraParams);

    // 3. The sky colour.
    if (description.GetSky() && G().view) {
        const platform::Color c = *description.GetSky();
        G().view->SetClearColor(c.r, c.g, c.b, 255);
    }

    // 4. The depth layers, in file order.
    for (const LayerDescription& layer : description.GetLayers()) {
        LayerParams lp;
        lp.xml = layer.xml;
        lp.parent = shared_from_this();
        lp.areaUid = areaUid_;
        lp.trackUid = trackUid_;
        lp.camera = camera_;
        lp.x = layer.x;
        lp.y = layer.y;
        lp.z = layer.z;
        lp.localZ = layer.z;
        lp.trackFolder = folder;
        lp.textureFolder = params.textureFolder;
        Layer::Create(lp);
    }

    // 5. The sky sprite.
    MakeSky(description);

    // 6. The opponent recordings; one still to be made is left out until it exists.
    for (const BotEntry& entry : description.GetBots()) {
        // Only entries marked pending are looked up on disk; the others are kept without a check.
        if (entry.pending && !platform::FileExists(entry.file)) {
            Log("TRACK: recording not made yet: " + entry.file);
            continue;
        }
        botRunFiles_.push_back(entry);
    }

    // 7. The lines.
    startLine_ = description.GetStart();
    finishLine_ = description.GetFinish();

    // 8. The podium.
    podiumX_ = description.GetPodiumX();
    podiumY_ = description.GetPodiumY();
    // The same offset is worked out again in MakePodium for the podium picture, so the two must
    // change together or runners will stand beside their steps.
    const double px = podiumX_ + 2 / a, py = podiumY_;
    // In order of place, not from left to right. With a = 1 and the podium at (100, 10), px is 102
    // and the places are (106.7, 13.4), (104, 13.1), (109.4, 12.6) and (112.1, 12.1): the winner
    // stands second from the left. A larger a shrinks the offsets in proportion.
    podiumPositions_ = {{px + 4.7 / a, py + 3.4 / a},
                        {px + 2 / a, py + 3.1 / a},
                        {px + 7.4 / a, py + 2.6 / a},
                        {px + 10.1 / a, py + 2.1 / a}};
    MakePodium();

    // 9. The script, then 10. everything so far is the track camera's.
    script_ = description.GetScript();
    LoadScript();
    // Comes after the script's Load so that nodes the script adds there get the mask too.
    MarkTree(*this, Physics::kTrackCameraFlag);
}

// Defined here because the header only forward-declares RaceCamera, and converting the pointer to
// its base needs the full type.
const ParallaxCamera* Track::GetCamera() const {
    return camera_.get();
}

// Returns a fresh list of strong references, so callers can walk it while children are added or
// removed. The static cast relies on the bound class name "Vesk.Layer" belonging to Layer objects
// alone.
std::vector<std::shared_ptr<Layer>> Track::GetLayers() const {
    std::vector<std::shared_ptr<Layer>> layers;
    for (const NodePtr& child : GetChildren())
        if (child->GetBoundClass() == "Vesk.Layer") layers.push_back(std::static_pointer_cast<Layer>(child));
    return layers;
}

// The first child layer with this id wins; null when there is none, which callers use to treat
// layers such as "Sky" and "Fireworks" as optional.
std::shared_ptr<Layer> Track::GetLayer(const std::string& name) const {
    for (const NodePtr& child : GetChildren())
        if (child->GetBoundClass() == "Vesk.Layer" && child->GetId() == name)
            return std::static_pointer_cast<Layer>(child);
    return nullptr;
}

NodePtr Track::GetCharactersNode() const {
    auto gameplay = GetLayer("Gameplay");
    return gameplay ? gameplay->GetChildByName("characters") : nullptr;
}

// Falls back to 1, as the local z below falls back to 0, when the layer or its node is missing.
double Track::GetCharactersScale() const {
    NodePtr characters = GetCharactersNode();
    return characters ? characters->GetScale() : 1;
}

double Track::GetCharactersLocalZ() const {
    NodePtr characters = GetCharactersNode();
    return characters ? characters->GetLocalZ() : 0;
}

void Track::MakeSky(const TrackDescription& description) {
    auto layer = GetLayer("Sky");
    if (!layer) return;
    SpriteParams sp;
    sp.parent = layer;
    sp.id = "sky";
    sp.texture = "menu-items.png";
    // A patch of one flat colour, stretched over the whole far plane.
    sp.rect = Rect{0.99, 0.463867188, 0.000488281, 0.000488281};
    sp.anchor = Vec2{0.5, 0.5};
    sp.x = 0;
    sp.y = 0;
    sp.cameraMask = Physics::kTrackCameraFlag;
    auto sky = Sprite::Create(sp);
    // The patch is made twice the layer's depth wide, and that width times the top edge high: at a
    // depth of 50 and a top of 0.5 it covers 100 by 50 units.
    const double z = std::abs(Units::ToNormalized(layer->GetPixelZ()));
    const Vec2 size = sky->GetContentSize();
    // The scale is the wanted size divided by the sprite's own size, so a sprite without a size
    // must be left out of the division.
    if (size.x > 0 && size.y > 0) {
        sky->SetScaleX(Units::ToPixels(2 * z) / size.x);
        sky->SetScaleY(Units::ToPixels(2 * z * Units::GetTop()) / size.y);
    }
    if (description.GetSky()) sky->SetColor(*description.GetSky());
}

// Unlike the sky and the fireworks, the "Gameplay" layer and its "characters" node are mandatory:
// without them the track is refused. The props take their size and depth from that node.
void Track::MakePodium() {
    auto gameplay = GetLayer("Gameplay");
    if (!gameplay) throw Error("Invalid track description: no layer named \"Gameplay\"");
    NodePtr characters = gameplay->GetChildByName("characters");
    if (!characters) throw Error("Invalid track: the \"Gameplay\" layer has no \"characters\" node");
    const double a = Units::GetAspectCoefficient();
    const double s = characters->GetScale();
    const double zc = characters->GetLocalZ();
    const double px = podiumX_ + 2 / a, py = podiumY_;
    // The table and "pole2" are placed from the podium's raw anchor, whereas the podium and
    // "pole1" start from the shifted px.
    const double tx = podiumX_ - 9 / a, ty = podiumY_ + 0.2 / a;

    auto pole = [&](const char* id, double x, double y) {
        SkeletonParams p;
        p.parent = gameplay;
        p.id = id;
        p.json = kPolesJson;
        p.atlas = "poles.atlas";
        p.anchor = Vec2{0, 0};
        p.x = x;
        p.y = y;
        // Poles are drawn at the characters' scale divided by 4.5, so a scale of 0.9 gives 0.2.
        p.scale = s / 4.5;
        p.localZ = zc - 4;
        p.visible = false;
        p.cameraMask = Physics::kTrackCameraFlag;
        auto node = SkeletonAnimation::Create(p);
        // The loop is set while the pole is still hidden, so ShowPodium only has to switch
        // visibility.
        node->SetAnimation(0, "animationLoop", true);
    };
    pole("pole2", tx + 6 / a, ty + 0.4 / a);
    pole("pole1", px + 6 / a, py + 1.5 / a);

    auto sprite = [&](const char* id, Rect rect, Vec2 anchor, double x, double y, double localZ) {
        SpriteParams p;
        p.parent = gameplay;
        p.id = id;
        p.texture = "party.png";
        p.rect = rect;
        p.anchor = anchor;
        p.x = x;
        p.y = y;
        p.scale = s;
        p.localZ = localZ;
        p.visible = false;
        p.cameraMask = Physics::kTrackCameraFlag;
        Sprite::Create(p);
    };
    // Both pictures share one texture: the podium takes the first 0.571 of its height and the
    // table the next 0.36, ending at about 0.931.
    sprite("podium", Rect{0, 0, 1, 0.571428571}, Vec2{0, 0.05}, px, py, zc + 1);
    sprite("table", Rect{0, 0.571428571, 1, 0.36}, Vec2{0, 0}, tx, ty, zc - 4);

    // The fireworks get no animation here; ShowPodium starts it when they are revealed.
    if (auto fireworks = GetLayer("Fireworks")) {
        SkeletonParams p;
        p.parent = fireworks;
        p.id = "fireworks";
        p.json = kFireworksJson;
        p.atlas = "poles.atlas";
        p.anchor = Vec2{0, 0.5};
        p.scale = 8;
        p.x = 30 / a;
        p.y = 75 / a;
        p.visible = false;
        p.cameraMask = Physics::kTrackCameraFlag;
        SkeletonAnimation::Create(p);
    }
}

void Track::ShowPodium() {
    if (auto gameplay = GetLayer("Gameplay")) {
        // These ids must match the ones MakePodium gives; an id that is not found is skipped.
        for (const char* id : {"pole1", "pole2", "podium", "table"})
            if (NodePtr node = gameplay->GetChildByName(id)) node->SetVisible(true);
    }
    if (auto layer = GetLayer("Fireworks")) {
        if (auto fireworks =
                std::dynamic_pointer_cast<SkeletonAnimation>(layer->GetChildByName("fireworks"))) {
            fireworks->SetVisible(true);
            fireworks->SetAnimation(1, "animationLoop", true);
        }
    }
    // Set even when no prop was found: it records that the call was made.
    podiumShown_ = true;
}

// Does not reveal the podium itself; that is ShowPodium's job. The labels are made before the
// tasks start, as the cards are then moved into the coroutine.
std::string Track::MoveToPodiumInterface(std::vector<std::shared_ptr<PodiumCard>> cards, TaskTable& tasks,
                                         bool fast) {
    const double k = fast ? 2 : 1;
    SetLabelsForPodium(cards);
    Update();
    if (GetLayer("Fireworks")) tasks.Start("fireworks-sounds", FireworksSounds());
    const std::string name = "MoveToPodiumInterface";
    // The coroutine keeps a plain pointer to the very table that holds it and a weak one to the
    // track, so neither is kept alive by the sequence.
    tasks.Start(name, PodiumSequence(std::static_pointer_cast<Track>(shared_from_this()), std::move(cards),
                                     &tasks, k));
    return name;
}

void Track::SetLabelsForPodium(const std::vector<std::shared_ptr<PodiumCard>>& cards) {
    auto gameplay = GetLayer("Gameplay");
    NodePtr podium = gameplay ? gameplay->GetChildByName("podium") : nullptr;
    if (!podium) return;
    // Fractions of the podium picture for places 1 to 4: name, time, score, ball.
    struct Spot {
        double x, y;
    };
    // Indexed by place, so the x values follow the steps: place 2 at 0.145 is leftmost, then
    // places 1, 3 and 4. On a podium of 1000 by 400 pixels the winner's name lands at (379, 300).
    static const Spot kName[] = {{0.379, 0.75}, {0.145, 0.65}, {0.614, 0.54}, {0.845, 0.43}};
    static const Spot kTime[] = {{0.342, 0.562}, {0.106, 0.469}, {0.58, 0.355}, {0.81, 0.245}};
    static const Spot kScore[] = {{0.342, 0.45}, {0.106, 0.359}, {0.58, 0.248}, {0.81, 0.138}};
    static const Spot kBall[] = {{0.469, 0.45}, {0.235, 0.359}, {0.704, 0.248}, {0.935, 0.138}};
    const Vec2 size = podium->GetContentSize();
    const platform::Color ink{165, 153, 118, 255};
    auto label = [&](const std::string& id, const std::string& text, double pixelSize, Vec2 anchor, Spot at,
                     platform::Color color, bool translate) {
        LabelParams p;
        p.parent = podium;
        p.id = id;
        p.size = pixelSize;
        p.anchor = anchor;
        p.cameraMask = Physics::kTrackCameraFlag;
        // With translate the text goes in through the creation parameters, otherwise through
        // SetString once the label exists. Names, times and scores take the second way.
        if (translate) p.string = text;
        auto node = Label::Create(p);
        if (!translate) node->SetString(text);
        node->SetTextColor(color);
        node->SetPixelPosition(at.x * size.x, at.y * size.y);
        return node;
    };
    // The spot tables have four entries, so later cards get no labels; with fewer cards the
    // remaining steps stay blank.
    const std::size_t count = std::min<std::size_t>(cards.size(), 4);
    // The test happens before the decrement, which makes counting down safe for an unsigned index:
    // a count of 4 visits 3, 2, 1, 0 and a count of 0 visits nothing. The winner's labels are
    // created last.
    for (std::size_t n = count; n-- > 0;) {
        const PodiumCard& card = *cards[n];
        const std::string i = std::to_string(n + 1);
        label(i + "name", card.GetName(), 25, {0.5, 0.5}, kName[n], ink, false);
        // The mark takes the score's spot, and the continue below leaves out ball, time and score
        // for this runner.
        if (card.IsDisconnected()) {
            auto mark =
                label(i + "disconnected", "xsqlrd", 30, {0.5, 0.5}, kScore[n], {209, 57, 55, 255}, true);
            mark->SetPixelPosition(mark->GetPixelX() + Units::ToPixels(0.03),
                                   mark->GetPixelY() + Units::ToPixels(0.01));
            mark->SetRotation(-15);
            continue;
        }
        if (card.IsBallInGoal()) {
            SpriteParams p;
            p.parent = podium;
            p.id = i + "-ball";
            p.texture = "menu-items.png";
            p.rect = Rect{0.375, 0.875, 0.125, 0.125};
            p.scale = 0.5;
            p.anchor = Vec2{0.5, 0.5};
            p.cameraMask = Physics::kTrackCameraFlag;
            auto ball = Sprite::Create(p);
            ball->SetRotation(-10);
            ball->SetPixelPosition(kBall[n].x * size.x, kBall[n].y * size.y);
        }
        // Cards give milliseconds while the formatter takes seconds: 83450 becomes 83.45.
        label(i + "time", Util::SecondsToTimeString(card.GetTime() / 1000), 30, {0, 0.5}, kTime[n], ink,
              false);
        label(i + "score", FormatNumber(card.GetFinalScore()), 30, {0, 0.5}, kScore[n], ink, false);
    }
}

Track::LinePoles Track::MakeLinePoles(int participantCount) {
    LinePoles poles;
    auto gameplay = GetLayer("Gameplay");
    // All four pointers stay null in this case, so callers have to check them.
    if (!gameplay) return poles;
    NodePtr characters = gameplay->GetChildByName("characters");
    auto make = [&](const PoleRecord& record, const char* id, double x, double y, bool left,
                    const char* loop) {
        SkeletonParams p;
        p.parent = gameplay;
        p.id = id;
        p.json = record.json;
        p.atlas = record.atlas;
        p.scale = record.scale;
        p.x = x;
        p.y = y;
        p.cameraMask = Physics::kTrackCameraFlag;
        auto node = SkeletonAnimation::Create(p);
        if (characters) {
            // The characters' scale replaces the record's own, which counts only when there is no
            // "characters" node.
            node->SetScale(characters->GetScale());
            // The poles bracket the runners' depth: with 8 participants and the characters at
            // local z 0, left poles get -8 and right poles 1.
            node->SetLocalZ(left ? characters->GetLocalZ() - participantCount : characters->GetLocalZ() + 1);
        }
        node->SetAnimation(0, loop, true);
        return node;
    };
    const LineRecord& s = startLine_;
    const LineRecord& f = finishLine_;
    poles.startLeft = make(s.left, "startLeftPole", s.x + 0.6, s.y, true, "startIdleLoop");
    poles.startRight = make(s.right, "startRightPole", s.x + 0.6, s.y, false, "startIdleLoop");
    poles.finishLeft = make(f.left, "finishLeftPole", f.x, f.y, true, "finishIdleLoop");
    poles.finishRight = make(f.right, "finishRightPole", f.x, f.y, false, "finishIdleLoop");
    // Only the finish poles have a cut to play; the mixes blend the idle loop into it and the cut
    // into its own idle loop.
    for (auto* pole : {&poles.finishLeft, &poles.finishRight}) {
        (*pole)->SetMix("finishIdleLoop", "finishCut", 0.1);
        (*pole)->SetMix("finishCut", "finishCutIdleLoop", 0.2);
    }
    return poles;
}

void Track::LoadScript() {
    trackScript_.reset();
    if (script_.empty()) {
        TrackScripts::SetCurrent("", nullptr);
        return;
    }
    const std::string name = TrackScripts::ModuleName(areaUid_, trackUid_, script_);
    // The last track's script is no one's once a new track is being built, whether or not this
    // one's loads.
    TrackScripts::SetCurrent("", nullptr);
    trackScript_ = TrackScripts::Load(name);
    // A script that failed to load is registered under its name with a null pointer, and the track
    // runs without it.
    TrackScripts::SetCurrent(name, trackScript_);
    // Runs inside Build, when camera, layers, lines and podium are already in place for the script
    // to use.
    if (trackScript_) trackScript_->Load(*this);
}

void Track::Update() {
    const double x = camera_->GetX(), y = camera_->GetY(), z = camera_->GetZ();
    // A snapshot: a script may add nodes while layers stream.
    for (const auto& layer : GetLayers()) {
        layer->IgnoreParallax(x, y, z);
        const double d = z - Units::ToNormalized(layer->GetPixelZ());
        // The window is as wide as the layer is far from the camera, plus 5 units on each side.
        // With x = 100, z = 10 and a layer at -20, d is 30 and chunks from 80 to 120 are wanted.
        layer->OptimizeChunks(x - d / 2 - 5, x + d / 2 + 5);
    }
    // Last, so the script sees layers already matched to this frame's camera.
    if (trackScript_) trackScript_->Update(*this);
}

// The visiting camera's flag is ignored. Only layers are handed over, so a plain node added
// directly to the track is not drawn.
void Track::Visit(platform::Renderer& renderer, const Affine& toTarget, double parentOpacity, std::uint32_t) {
    if (!IsVisible() || !camera_) return;
    std::vector<NodePtr> planes;
    for (const auto& layer : GetLayers()) planes.push_back(layer);
    // Node opacity runs from 0 to 255 and the parent's from 0 to 1: a parent at 0.5 and an opacity
    // of 128 give about 0.25.
    camera_->Render(renderer, toTarget, planes, parentOpacity * GetOpacity() / 255.0);
}

}  // namespace Vesk
