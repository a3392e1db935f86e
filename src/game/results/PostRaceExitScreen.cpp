/*
 * Builds the screen that follows a race, connects its buttons to the caller's actions and moves
 * its records board in and out. Create applies the XML description first, because the Init methods
 * look up widgets by name and set them up. Later calls start their animations in a TaskTable the
 * caller passes in. ToggleRecords and SetVisibleStoreBadge share the flags recordsOpen_ and
 * badgeShown_, and the trophy button "hiScore" may show only while both are false.
 */
#include "game/results/PostRaceExitScreen.h"

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/system/Util.h"
#include "engine/tween/NodeAnimations.h"
#include "engine/tween/Transition.h"
#include "game/ui/SceneServices.h"
#include "platform/files/FileUtils.h"

namespace Vesk {

namespace {
std::string Translate(const std::string& key) {
    return Services().translate ? Services().translate(key) : key;
}
}  // namespace

PostRaceExitScreen::PostRaceExitScreen() : Interface("Vesk.PostRaceExitScreen") {}

std::shared_ptr<PostRaceExitScreen> PostRaceExitScreen::Create(const ExitScreenParams& params) {
    auto screen = std::make_shared<PostRaceExitScreen>();
    InterfaceParams p = params;
    if (!p.xml) {
        std::string path = platform::FullPathForFilename(params.description);
        screen->description_ = Interface::LoadDescription(path.empty() ? params.description : path);
        if (!screen->description_) throw Error("PostRaceExitScreen: cannot read " + params.description);
        // The screen keeps the document because the element is only a handle into it.
        p.xml = screen->description_->document_element();
    }
    if (!p.id) p.id = "exitInterface";
    screen->gameType_ = params.gameType;
    screen->ApplyInterfaceParameters(p);
    screen->InitGameButtons(params.actions);
    screen->InitExitInterface(params.areaNameKey, params.trackNameKey);
    screen->InitRecordsToggle(params.tasks);
    return screen;
}

// An id outside these five gives -1.
int PostRaceExitScreen::TagOf(const std::string& id) {
    if (id == "exit") return kExit;
    if (id == "rematch") return kRematch;
    if (id == "share") return kShare;
    if (id == "records") return kRecords;
    if (id == "next") return kNext;
    return -1;
}

void PostRaceExitScreen::InitGameButtons(const PostRaceActions& actions) {
    const double a = Units::GetAspectCoefficient();
    struct Look {
        const char* id;
        double rotation;
        std::function<void()> action;
    } looks[] = {
        {"exit", -1, actions.exit},      {"rematch", 1, actions.rematch}, {"share", -2, actions.share},
        {"records", 0, actions.records}, {"next", -1, actions.next},
    };
    for (const auto& look : looks) {
        auto button = GetButtonByName(look.id);
        button->GetProperties().Assign("tag", Value(TagOf(look.id)));
        if (std::string(look.id) != "records") button->SetRotation(look.rotation);
        if (std::string(look.id) == "share") button->SetScale(0.6 * a);
        // The records button follows the aspect coefficient below 0.91 and takes 0.83 of it from
        // there on: 0.8 stays 0.8, while 1 gives 0.83.
        if (std::string(look.id) == "records") button->SetScale(a < 0.91 ? a : 0.83 * a);
        // The action is copied into the handler, so the caller's PostRaceActions need not outlive
        // Create. Each phase updates the button's look, but only a release runs the action, and an
        // empty action is ignored.
        button->SetTouchHandler([action = look.action](Button& sender, TouchPhase phase, const TouchEvent&) {
            sender.UpdateButton(sender, phase);
            if (phase == TouchPhase::Ended && action) action();
        });
    }
}

// Places the board's texts as fractions of the records button's content size, so the layout
// follows the size of its picture.
void PostRaceExitScreen::InitExitInterface(const std::string& areaNameKey, const std::string& trackNameKey) {
    auto records = GetButtonByName("records");
    if (records->GetSprite()) records->GetSprite()->SetVisible(false);
    Vec2 size = records->GetContentSize();
    const double w = Units::ToNormalized(size.x), h = Units::ToNormalized(size.y);
    auto at = [&](const std::shared_ptr<Node>& node, double fx, double fy) {
        node->SetX(fx * w);
        node->SetY(fy * h);
    };
    auto info = GetSpriteByName("info");
    info->SetVisible(false);
    info->SetScale(0.5);
    info->SetRotation(-10);
    GetLabelByName("shareInfo1")->SetString(Translate(areaNameKey));
    GetLabelByName("shareInfo2")->SetString(Translate(trackNameKey));
    for (int i = 1; i <= 5; ++i) {
        // Row 1 sits at 0.64 of the height and each further row 0.095 lower, which puts row 5 at
        // 0.26, still above the player's own row at 0.13.
        double d = 0.095 * (i - 1);
        std::string n = std::to_string(i);
        for (auto [id, fx] :
             {std::pair{"record-holder", 0.1}, {"holder-time", 0.5}, {"holder-score", 0.75}}) {
            auto label = GetLabelByName(id + n);
            at(label, fx, 0.64 - d);
            label->SetTextColor(kRowColor);
        }
    }
    at(GetLabelByName("text-label"), 0.1, 0.74);
    auto trackName = GetLabelByName("track-name-label");
    // Inside the board's frame, which takes about a tenth of its height.
    at(trackName, 0.5, 0.84);
    trackName->SetString(Translate(areaNameKey) + " " + Translate(trackNameKey));
    // The player's row uses the same three columns as the rows above. Its time and score start
    // blank, while "you" keeps its text.
    for (auto [id, fx] : {std::pair{"you", 0.1}, {"your-time", 0.5}, {"your-score", 0.75}}) {
        auto label = GetLabelByName(id);
        at(label, fx, 0.13);
        label->SetTextColor(kHighlight);
        if (id != std::string("you")) label->SetString("");
    }
    auto empty = GetLabelByName("empty-score-table");
    at(empty, 0.5, 0.5);
    empty->SetVisible(false);
    auto login = GetLabelByName("login");
    at(login, 0.5, 0.6);
    login->SetVisible(false);
    login->SetTextColor(kHighlight);
    auto indicator = GetSpriteByName("load-indicator");
    indicator->SetVisible(false);
    at(indicator, 0.5, 0.5);
    GetSpriteByName("logo")->SetVisible(false);
    at(GetSpriteByName("google-play-icon"), 0.92, 0.62);
}

void PostRaceExitScreen::InitRecordsToggle(TaskTable* tasks) {
    // The starting state comes from where the description puts the board: an x of 1 or less counts
    // as open.
    recordsOpen_ = GetButtonByName("records")->GetX() <= 1;
    // The cross belongs to the open board; on a closed board it would close nothing.
    GetButtonByName("closeHi")->SetVisible(recordsOpen_);
    GetButtonByName("hiScore")->SetVisible(!recordsOpen_);
    // The handlers live in the screen's own buttons, so they hold the screen weakly to avoid a
    // cycle. The task table is a bare pointer and must outlive them; when it is null, a tap
    // changes only the button's look.
    std::weak_ptr<PostRaceExitScreen> weak = std::static_pointer_cast<PostRaceExitScreen>(shared_from_this());
    for (const char* id : {"hiScore", "closeHi"})
        GetButtonByName(id)->SetTouchHandler(
            [weak, tasks](Button& sender, TouchPhase phase, const TouchEvent&) {
                sender.UpdateButton(sender, phase);
                auto self = weak.lock();
                if (phase == TouchPhase::Ended && self && tasks) self->ToggleRecords(*tasks);
            });
}

void PostRaceExitScreen::ToggleRecords(TaskTable& tasks) {
    // A tap during a slide is ignored, because the next line reads the state from the board's
    // position, which is in between until the slide ends.
    if (tasks.Has(kRecordsSlideTask)) return;
    auto records = GetButtonByName("records");
    // A board beyond x 1 is closed, so this call opens it; otherwise it closes it.
    recordsOpen_ = records->GetX() > 1;
    Transition::EaseInOutQuad(tasks, kRecordsSlideTask, records, "x",
                              recordsOpen_ ? kRecordsOpenX : kRecordsClosedX, 200);
    GetButtonByName("hiScore")->SetVisible(!recordsOpen_ && !badgeShown_);
    GetButtonByName("closeHi")->SetVisible(recordsOpen_);
}

void PostRaceExitScreen::SlideIn(TaskTable& tasks) {
    // Only the target y of 0 is set here, so the screen must already stand at its starting
    // position.
    Transition::EaseInCubic(tasks, kSlideTask, shared_from_this(), "y", 0, 1500);
    if (IsFriendsGame()) {
        GetButtonByName("next")->SetVisible(false);
        GetButtonByName("rematch")->SetVisible(false);
    }
    auto records = GetButtonByName("records");
    records->SetRotation(2);
    tasks.Start("records-shrink", ShrinkRecords(records, &tasks, "records-shrink"));
}

Task PostRaceExitScreen::ShrinkRecords(std::weak_ptr<Button> weak, TaskTable* tasks, std::string name) {
    double elapsed = 0;
    for (;;) {
        elapsed += Delta();
        if (elapsed > 700) break;
        if (auto records = weak.lock()) records->SetScale(records->GetScale() - Delta() / 2400.0);
        co_await Yield();
    }
    tasks->Remove(name);
}

// Swaps the exit and share buttons for the info and logo sprites, or back again. Next and rematch
// return only outside a friends game, which matches what SlideIn hides.
void PostRaceExitScreen::SetVisibleStoreBadge(bool flag) {
    badgeShown_ = flag;
    for (const char* id : {"exit", "share"}) GetButtonByName(id)->SetVisible(!flag);
    // The trophy stays away while the board it opens is in.
    GetButtonByName("hiScore")->SetVisible(!flag && !recordsOpen_);
    GetSpriteByName("info")->SetVisible(flag);
    GetSpriteByName("logo")->SetVisible(flag);
    for (const char* id : {"next", "rematch"}) GetButtonByName(id)->SetVisible(!IsFriendsGame() && !flag);
}

void PostRaceExitScreen::MoveExitBanners(TaskTable& tasks, bool noNextTrack) {
    for (const auto& button : GetButtons()) {
        const std::string& id = button->GetId();
        if (id == "share") {
            if (button->GetSprite())
                RotateObject(tasks, button->GetSprite(), std::string("share"), Util::RandomInt(1, 4), -4, 4,
                             230);
        } else if (id == "records") {
            // This animates the "record-labels" sprite and not the button, whose own scale
            // ShrinkRecords may be changing.
            ScaleObject(tasks, GetSpriteByName("record-labels"), std::string("record-labels-scaling"), 0.98,
                        1.02, 40000);
        } else {
            if (button->GetSprite()) ScaleObject(tasks, button->GetSprite(), id);
            // Without a next track the button stays in place but is deactivated.
            if (id == "next" && noNextTrack) button->Deactivate();
        }
    }
}

}  // namespace Vesk
