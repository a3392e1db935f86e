/*
 * Fills the exit screen's records board from a task that waits for sign-in and for the run to be
 * saved, picks a prompt, then polls the leaderboard service until it has a usable table or runs
 * out of time. All the waits share one clock, so a slow sign-in leaves less time for loading. The
 * local record is read after the saving wait, because comparing it with the race time decides both
 * the share prompt and the kind of update requested. The task shares ownership of the parameters
 * but holds the exit screen weakly.
 */
#include "game/results/PostRaceRecordsBoard.h"

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/system/Util.h"
#include "game/results/PostRaceExitScreen.h"
#include "game/save/DataTable.h"
#include "game/ui/SceneServices.h"
#include "platform/analytics/Analytics.h"

namespace Vesk {

namespace {

// With no translator installed, the key itself is shown.
std::string Translate(const std::string& key) {
    return Services().translate ? Services().translate(key) : key;
}

void Screen(const TablePtr& data, const std::string& name) {
    platform::GetAnalytics().ScreenNameWithDimension(name, 1,
                                                     data ? data->GetText("selectedCharacterId") : "");
}

// Both spellings of a zero time count as no time; an empty text does not.
bool NoTime(const std::string& t) {
    return t == "00:00:00" || t == "0:00:00";
}

}  // namespace

PostRaceRecordsBoard::PostRaceRecordsBoard(RecordsBoardParams params)
    : params_(std::make_shared<RecordsBoardParams>(std::move(params))) {
    // Checked once here, because the other methods use the service without a null test.
    if (!params_->service) throw Error("PostRaceRecordsBoard is missing required parameter `service`");
    texts_ = {Translate("2lscmy"), Translate("rjsbts"), Translate("xk87ea"), Translate("mpnfjh")};
}

void PostRaceRecordsBoard::UpdatePublicRecords(TaskTable& tasks, const std::string& playerTime,
                                               bool shareAllowed) {
    // A second request during a refresh is dropped, along with its player time and share flag.
    if (tasks.Has(kTaskName)) return;
    tasks.Start(kTaskName, Refresh(params_, texts_, &tasks, playerTime, shareAllowed));
}

void PostRaceRecordsBoard::OnRecordsPressed(TaskTable& tasks, const std::string& playerTime) {
    if (params_->service->SignedIn()) {
        Screen(params_->data, "GoogleUiLeaderboards");
        params_->service->ShowLeaderboardByTrackGuid(params_->guid);
    } else {
        Screen(params_->data, "GoogleUiLogin");
        params_->service->SignIn();
        // The refresh waits while the service is authorizing, so it can be started right after the
        // sign-in call. If one is running already, that one carries on unchanged.
        UpdatePublicRecords(tasks, playerTime, false);
    }
    Screen(params_->data, "Track" + params_->areaUid + params_->trackUid + "PostRace");
}

Task PostRaceRecordsBoard::Refresh(std::shared_ptr<RecordsBoardParams> params, Texts texts, TaskTable* tasks,
                                   std::string p, bool shareAllowed) {
    // Only a reference is kept, so the service must outlive the task.
    GameSharingService& service = *params->service;
    // Locked anew at each use: if the screen goes away between frames, the label and sprite steps
    // do nothing and the refresh still runs to its end.
    auto screen = [&params] { return params->exitScreen.lock(); };
    auto label = [&](const std::string& id) { return screen() ? screen()->GetLabelByName(id) : nullptr; };
    auto set = [&](const std::string& id, const std::string& text) {
        if (auto l = label(id)) l->SetString(text);
    };
    auto show = [&](const std::string& id, bool visible) {
        if (auto l = label(id)) l->SetVisible(visible);
    };
    auto indicator = [&] { return screen() ? screen()->GetSpriteByName("load-indicator") : nullptr; };

    for (const char* id : {"text-label", "your-time", "your-score", "you"}) set(id, " ");
    show("empty-score-table", false);
    show("login", false);
    if (auto i = indicator()) i->SetVisible(true);

    double elapsed = 0;
    bool timedOut = false;
    // Called once per frame in each wait. The timeout needs more than timeoutMs, so exactly 15000
    // ms is still in time, and once set it stays set and ends the later waits too.
    auto tick = [&] {
        elapsed += Delta();
        if (elapsed > params->timeoutMs) timedOut = true;
        if (auto i = indicator()) i->SetRotation(i->GetRotation() + Delta() / 3.0);
    };
    // A sign-in under way is waited for, but not for ever.
    for (;;) {
        // At least 500 ms pass even when nobody is signing in, which leaves a sign-in just
        // requested time to show up in Authorizing.
        tick();
        if ((elapsed >= 500 && !service.Authorizing()) || timedOut) break;
        co_await Yield();
    }
    while (tasks->Has(params->savingTaskName) && !timedOut) {
        co_await Yield();
        tick();
    }

    // Without a local record source both texts stay empty, and the service's own time may still
    // fill them below.
    auto [r, rs] = params->localRecord ? params->localRecord() : std::pair<std::string, std::string>{"", ""};

    TablePtr player = params->data ? params->data->Ensure("player") : MakeTable();
    // Counted before the save and before the offer test: a stored 2 becomes 3 and reaches
    // kOfferAfterRuns in this same refresh. Without save data the count starts in a temporary
    // table at 1, so no offer comes.
    player->Set("noJamBonusRuns", player->GetNumber("noJamBonusRuns", 0) + 1);
    if (params->data) {
        if (params->writeSaveData)
            params->writeSaveData(params->data);
        else
            WriteSaveData(params->data);
    }

    TablePtr tutorials = player->GetTable("tutorials");
    // The offer needs enough runs, a tutorials table whose kitchen entry is not set, and a video
    // that is ready. It wins over the share prompt, so a new record brings no prompt when the
    // offer is due.
    bool offer = player->GetNumber("noJamBonusRuns", 0) >= kOfferAfterRuns && tutorials &&
                 !tutorials->Get("kitchen").Truthy() && params->videoLoaded && params->videoLoaded();
    if (offer) {
        if (params->showVideoOffer) params->showVideoOffer();
    } else if (p == r && shareAllowed) {
        if (params->showSharePrompt) params->showSharePrompt(r);
    }

    // Equal texts mean this race's time is the local record.
    if (p == r)
        service.UpdateLeaderboardByTrackGuid(params->guid, false, true);
    else
        service.UpdateLeaderboardByTrackGuid(params->guid);

    RecordsTable t;
    int reloads = 0;
    // At most two extra updates follow the first finished one. With one row each time, the first
    // read asks for a reload, the second asks again, and the third is accepted as it is. A first
    // read with four rows and a time that beats the player's ends the loop at once.
    for (;;) {
        // An empty table replaces whatever was loaded, so the code below takes its no-rows path
        // under the "no table" label.
        if (timedOut) {
            t = RecordsTable{};
            t.label = texts.noTable;
            break;
        }
        if (!service.IsLeaderboardUpdatingByTrackGuid(params->guid).value_or(false)) {
            t = service.GetLeaderboardByTrackGuid(params->guid, 5, "public");
            // True when the race time is the smaller one, a sign that the table does not hold this
            // run yet.
            bool better = Util::GetSmallerTimeString(p, t.currentGpgs.time) == p;
            if (reloads == 0 && (t.rows.size() <= 1 || better)) {
                service.UpdateLeaderboardByTrackGuid(params->guid, false, true);
                reloads = 1;
            } else if ((t.rows.size() > 1 && !better) || reloads >= 2) {
                break;
            } else {
                service.UpdateLeaderboardByTrackGuid(params->guid);
                reloads = 2;
            }
        }
        co_await Yield();
        tick();
    }

    if (auto i = indicator()) i->SetVisible(false);
    set("text-label", t.label);
    // The service's time replaces the local record only when it is the smaller, and its score
    // comes along so that the two stay a pair.
    if (!NoTime(t.currentGpgs.time) &&
        Util::GetSmallerTimeString(t.currentGpgs.time, r) == t.currentGpgs.time) {
        r = t.currentGpgs.time;
        rs = t.currentGpgs.score;
    }
    // All five rows are written, so a table with three entries clears rows 4 and 5 of older text.
    for (int i = 1; i <= 5; ++i) {
        std::string n = std::to_string(i);
        bool has = i <= static_cast<int>(t.rows.size());
        set("record-holder" + n, has ? Translate(n + ". " + t.rows[i - 1].name) : "");
        set("holder-time" + n, has ? t.rows[i - 1].time : "");
        set("holder-score" + n, has ? t.rows[i - 1].score : "");
        // Ranks count from 1 like the rows. A player ranked 7 has no highlighted row, but still
        // gets "7. " in front of the own-record label.
        platform::Color color =
            has && i == t.currentGpgs.rank ? PostRaceExitScreen::kHighlight : PostRaceExitScreen::kRowColor;
        for (const char* id : {"record-holder", "holder-time", "holder-score"})
            if (auto l = label(id + n)) l->SetTextColor(color);
    }
    // Otherwise the three labels keep the blank given to them at the start.
    if (r != "00:00:00" && !r.empty()) {
        set("you", (t.currentGpgs.rank > 0 ? std::to_string(t.currentGpgs.rank) + ". " : "") + texts.you);
        set("your-time", r);
        set("your-score", rs);
    }
    if (!t.rows.empty()) {
        show("empty-score-table", false);
    } else {
        // The login label appears only when signing in could help; a signed-in player gets the
        // other text.
        if (!service.SignedIn()) {
            show("login", true);
            set("empty-score-table", texts.notSignedIn);
        } else {
            set("empty-score-table", texts.signedInEmpty);
        }
        show("empty-score-table", true);
    }
    // Until this name is gone, UpdatePublicRecords refuses to start another refresh.
    tasks->Remove(kTaskName);
}

}  // namespace Vesk
