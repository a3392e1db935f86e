/*
 * Holds one runner's race result, shows it as a card and animates how the score is reached.
 * SetData stores the finish, SetCardVisible hangs the card on the runner's node and fills its
 * labels, and ApplyScores passes all cards through Scoring and writes the coefficient and final
 * score back. DisplayCoefficient and the medal methods then start coroutines in the caller's
 * TaskTable and return the task name, which stays in the table while the animation runs. RunCount
 * reads the scores once at its start, so ApplyScores has to come first.
 */
#include "game/results/GameInterfaceScore.h"

#include <cmath>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/system/Util.h"
#include "engine/tween/Transition.h"
#include "game/Globals.h"
#include "game/audio/Audio.h"
#include "game/ui/SceneServices.h"
#include "platform/files/FileUtils.h"

namespace Vesk {

namespace {

// Shared by all cards: the first gets 1, the next 2. TaskName builds on this number.
unsigned NextSerial() {
    static unsigned serial = 0;
    return ++serial;
}

// Without a translation service the key itself becomes the text.
std::string Translate(const std::string& key) {
    return Services().translate ? Services().translate(key) : key;
}

void Play(const std::string& file) {
    if (Services().playSound) Services().playSound(file);
}

void StopEffects() {
    if (G().audio) G().audio->StopSounds();
}

// An empty function counts as not skipping, so callers may leave it out.
bool Skipping(const std::function<bool()>& skip) {
    return skip && skip();
}

// Counts frame time from the first frame on and ends once more than `ms` have passed, or at once
// while skipping.
Task WaitMore(double ms, std::function<bool()> skip) {
    double elapsed = 0;
    for (;;) {
        if (Skipping(skip)) co_return;
        elapsed += Delta();
        if (elapsed > ms) co_return;
        co_await Yield();
    }
}

// Polls the table once per frame until the named task is gone. A skip ends only the waiting; the
// tween itself is not stopped here.
Task WaitWhile(TaskTable* tasks, std::string name, std::function<bool()> skip) {
    while (tasks->Has(name) && !Skipping(skip)) co_await Yield();
}

// Height of the background as drawn, its scale included, in normalized units. RunCount uses
// fractions of it as tween targets.
double BackgroundHeight(const GameInterfaceScore& card) {
    auto bg = card.GetSpriteByName("background");
    return Units::ToNormalized(bg->GetContentSize().y * bg->GetScaleY());
}

double BackgroundWidth(const GameInterfaceScore& card) {
    auto bg = card.GetSpriteByName("background");
    return Units::ToNormalized(bg->GetContentSize().x * bg->GetScaleX());
}

}  // namespace

GameInterfaceScore::GameInterfaceScore() : Interface("Vesk.GameInterfaceScore"), serial_(NextSerial()) {}

std::shared_ptr<GameInterfaceScore> GameInterfaceScore::Create(const ScoreCardParams& params) {
    auto card = std::make_shared<GameInterfaceScore>();
    // Copies just the base part, so the id and xml can be filled in without touching the caller's
    // parameters.
    InterfaceParams p = params;
    if (!p.xml) {
        std::string path = platform::FullPathForFilename(params.description);
        card->description_ = Interface::LoadDescription(path.empty() ? params.description : path);
        if (!card->description_) throw Error("GameInterfaceScore: cannot read " + params.description);
        // The card owns the document because the element is only a handle into it.
        p.xml = card->description_->document_element();
    }
    std::string name = params.name ? *params.name : Translate(kPlayerNameKey);
    if (!p.id) p.id = name;
    card->ApplyInterfaceParameters(p);
    // An id given in the parameters goes to the interface alone; the card's own id is the name in
    // either case.
    card->id_ = name;
    card->name_ = name;
    card->character_ = params.character ? *params.character : "unknown";

    // The card's widgets are placed for a 4:3 screen's unit; on any other shape they keep the same
    // distance in pixels from the card's middle, so they stay on the card's picture.
    const double widthScale = Units::GetTop() / 0.75;
    // A top of 0.75 leaves every x as it is, while a top of 0.6 gives a factor of 0.8 and moves a
    // widget from pixel 100 to 80.
    for (const auto& sprite : card->GetSprites()) sprite->SetPixelX(sprite->GetPixelX() * widthScale);
    for (const auto& label : card->GetLabels()) label->SetPixelX(label->GetPixelX() * widthScale);
    card->SetVisible(false);
    card->GetSpriteByName("background")->SetScale(0.8);
    auto nameLabel = card->GetLabelByName("name-label");
    nameLabel->SetString(card->name_);
    nameLabel->SetTextColor({165, 153, 118, 255});
    auto ball = card->GetSpriteByName("ball-achievement");
    ball->SetRotation(-15);
    ball->SetScale(0.6);
    ball->SetVisible(false);
    auto disconnected = card->GetLabelByName("disconnected-label");
    disconnected->SetString(Translate(kDisconnectedKey));
    disconnected->SetTextColor({209, 57, 55, 255});
    disconnected->EnableOutline({0, 0, 0, 255}, 2);
    disconnected->SetVisible(false);
    // Apart from these four, the labels start hidden. RunCount reveals the score, time and
    // coefficient labels as their steps come, and SetGrayShader reveals the disconnected one.
    for (const auto& label : card->GetLabels()) {
        const std::string& id = label->GetId();
        if (id != "name-label" && id != "time-label" && id != "bonus-label" && id != "plus-label")
            label->SetVisible(false);
    }
    return card;
}

// The limit counts bytes, not characters. An ASCII name of 19 bytes becomes 15 bytes plus three
// dots, so a shortened name again fits into 18.
std::string GameInterfaceScore::ShortName(const std::string& name) {
    if (name.size() <= kMaxNameBytes) return name;
    std::size_t cut = kCutNameBytes;
    // Step back over continuation bytes so the cut falls before the start of a character.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut) + "...";
}

std::string GameInterfaceScore::CoefficientText(double coefficient) {
    return FormatNumber(Util::RoundNumber(coefficient, 2)) + " x";
}

// Interpolates linearly over 2000 ms and rounds the score up. From score 10 to 15 with coefficient
// 1.5, 1000 ms give ceil(12.5) = 13 and "1.25 x". Once the value passes the final score, the score
// stays empty and the caller leaves its label alone.
GameInterfaceScore::CountFrame GameInterfaceScore::CountAt(int score, long long finalScore,
                                                           double coefficient, double elapsedMs) {
    CountFrame frame;
    double value = std::ceil(static_cast<double>(finalScore - score) * elapsedMs / 2000.0 + score);
    if (value <= static_cast<double>(finalScore)) frame.score = static_cast<long long>(value);
    frame.coefficient = CoefficientText((1 - coefficient) * elapsedMs / 2000.0 + coefficient);
    return frame;
}

std::vector<RunnerResult> GameInterfaceScore::ResultsOf(const Cards& cards, const ScoreCardRunner* player) {
    std::vector<RunnerResult> results;
    results.reserve(cards.size());
    for (const auto& card : cards) {
        RunnerResult r;
        // A null card still adds a default result, because ApplyScores matches the scores to the
        // cards by index.
        if (card) {
            r.time = card->time_;
            r.score = card->score_;
            r.disconnected = card->disconnected_;
            r.localPlayer = card->IsCardOf(player);
        }
        results.push_back(r);
    }
    return results;
}

RaceOutcome GameInterfaceScore::ApplyScores(const Cards& cards, const ScoreCardRunner* player) {
    RaceOutcome outcome = Scoring::Calculate(ResultsOf(cards, player));
    for (std::size_t i = 0; i < cards.size() && i < outcome.scores.size(); ++i) {
        if (!cards[i]) continue;
        // The coefficient is rounded when stored, while the final score is kept exactly as Scoring
        // gave it and is not derived from the rounded value.
        cards[i]->SetCoefficient(outcome.scores[i].coefficient);
        cards[i]->SetFinalScore(outcome.scores[i].finalScore);
    }
    return outcome;
}

Rect GameInterfaceScore::MedalCell(const std::string& medal) {
    // The medal sheet is three columns (time, ingredients, win) by four rows; the won medals are
    // its bottom row.
    const double column = medal == "time" ? 0 : medal == "ingredients" ? 1 : 2;
    // "ingredients" gives a cell that starts at x 1/3. Any name other than "time" and
    // "ingredients" falls to the win column at 2/3.
    return Rect{column / 3, 0.75, 1.0 / 3, 0.25};
}

// The name is translated before it is shortened, so the byte limit applies to the text on screen.
// A null runner detaches the card but leaves its id and name as they were.
void GameInterfaceScore::SetParticipant(const std::shared_ptr<ScoreCardRunner>& runner) {
    participant_ = runner;
    if (!runner) return;
    std::string shown = ShortName(Translate(runner->GetName()));
    id_ = shown;
    name_ = shown;
    // Only the shown name is replaced here; the id stays "Player".
    if (name_ == "Player") name_ = Translate(kPlayerNameKey);
    GetLabelByName("name-label")->SetString(name_);
}

bool GameInterfaceScore::IsCardOf(const ScoreCardRunner* runner) const {
    auto mine = participant_.lock();
    // An expired participant locks to null, so without the test of runner a null argument would
    // match a card that has no runner.
    return runner && mine.get() == runner;
}

// A living runner's character wins unless it is empty; otherwise the stored one is used.
std::string GameInterfaceScore::GetCharacter() const {
    if (auto runner = participant_.lock()) {
        std::string c = runner->GetCharacter();
        if (!c.empty()) return c;
    }
    return character_;
}

// Must come before SetCardVisible, which reads both values; until then the time is kNoTime.
void GameInterfaceScore::SetData(double timeMs, int score) {
    time_ = timeMs;
    score_ = score;
    raceFinished_ = true;
}

void GameInterfaceScore::SetCardVisible(bool visible, double fastestTimeMs) {
    SetVisible(visible);
    auto runner = participant_.lock();
    NodePtr parent = runner ? runner->GetCardParent() : nullptr;
    if (parent) SetCameraMask(parent->GetCameraMask());
    // The flag keeps repeated calls from adding the card to a parent a second time. Without a
    // parent it stays unset, so a later call can still attach the card.
    if (!added_ && parent) {
        parent->AddChild(shared_from_this(), 20);
        added_ = true;
    }
    if (runner) runner->DisableBody();
    Play("data/game/sounds/scale-label.mp3");
    if (runner) runner->SetFinishAnimation();
    // In milliseconds: a time of 65000 against a fastest of 63500 gives 1500, shown as a gap of
    // 1.5 seconds. The fastest finisher gets 0 and no plus label.
    timeDifference_ = time_ - fastestTimeMs;
    GetLabelByName("time-label")->SetString(Util::SecondsToTimeString(time_ / 1000.0));
    auto plus = GetLabelByName("plus-label");
    if (timeDifference_ > 0) {
        plus->SetString("+ " + Util::SecondsToTimeString(timeDifference_ / 1000.0));
        plus->SetVisible(true);
    } else {
        plus->SetVisible(false);
    }
    GetLabelByName("ing-label")->SetString(FormatNumber(std::ceil(static_cast<double>(score_))));
}

void GameInterfaceScore::SetCoefficient(double coefficient) {
    coefficient_ = Util::RoundNumber(coefficient, 2);
}

void GameInterfaceScore::SetGrayShader() {
    // ResultsOf hands this flag to the scoring, so it has to be set before ApplyScores to count
    // there. It is set even when no gray shader is available.
    disconnected_ = true;
    if (Services().grayShader) GetSpriteByName("background")->SetShader(Services().grayShader());
    GetLabelByName("disconnected-label")->SetVisible(true);
}

void GameInterfaceScore::SetNameLabelColor(platform::Color color) {
    GetLabelByName("name-label")->SetTextColor(color);
}

void GameInterfaceScore::AddBallMedal() {
    ballOverFinish_ = true;
    GetSpriteByName("ball-achievement")->SetVisible(true);
}

// A card named Ann with serial 3 gives "Ann#3AddTimeMedal". The current name is part of it, so
// renaming the card during an animation makes the table check miss the running task.
std::string GameInterfaceScore::TaskName(const std::string& suffix) const {
    return name_ + "#" + std::to_string(serial_) + suffix;
}

std::string GameInterfaceScore::AddTimeMedal(TaskTable& tasks) {
    return AddMedal(tasks, Medal::Time);
}
std::string GameInterfaceScore::AddIngredientMedal(TaskTable& tasks) {
    return AddMedal(tasks, Medal::Ingredients);
}
std::string GameInterfaceScore::AddWinnerMedal(TaskTable& tasks) {
    return AddMedal(tasks, Medal::Winner);
}

std::string GameInterfaceScore::AddMedal(TaskTable& tasks, Medal medal) {
    std::string suffix, sprite, label, cell;
    switch (medal) {
        case Medal::Time:
            suffix = "AddTimeMedal", sprite = "time-achievement", label = "time-label", cell = "time";
            break;
        case Medal::Ingredients:
            suffix = "AddIngredientMedal", sprite = "ingredient-achievement", label = "ing-label",
            cell = "ingredients";
            break;
        case Medal::Winner:
            suffix = "AddWinnerMedal", sprite = "race-achievement", label = "score-label", cell = "win";
            break;
    }
    std::string name = TaskName(suffix);
    // While this medal's task is in the table, another request returns the same name and starts
    // nothing.
    if (!tasks.Has(name)) {
        auto self = std::static_pointer_cast<GameInterfaceScore>(shared_from_this());
        tasks.Start(name, RunMedalAnimation(self, &tasks, name, GetSpriteByName(sprite),
                                            GetLabelByName(label), MedalCell(cell)));
    }
    return name;
}

// Grows the medal and its label for 400 ms, changes the medal's picture, shrinks both until 800 ms
// and holds until 1500 ms. The label gains about 0.8 in scale and the medal about 1.0. The hold
// keeps the name in the table, so whoever waits on it also waits through the pause.
Task GameInterfaceScore::RunMedalAnimation(std::weak_ptr<GameInterfaceScore> self, TaskTable* tasks,
                                           std::string name, std::shared_ptr<Sprite> medal,
                                           std::shared_ptr<Label> label, Rect cell) {
    double elapsed = 0;
    medal->SetVisible(true);
    for (;;) {
        elapsed += Delta();
        if (elapsed > 400) break;
        label->SetScale(label->GetScale() + Delta() * 2 / 1000.0);
        medal->SetScale(medal->GetScale() + Delta() * 2.5 / 1000.0);
        co_await Yield();
    }
    if (!self.lock()) co_return;
    // The medal sprite switches to its won picture at the turning point, when it is at its
    // largest.
    medal->SetRect(cell);
    for (;;) {
        if (elapsed > 800) break;
        label->SetScale(label->GetScale() - Delta() * 2 / 1000.0);
        medal->SetScale(medal->GetScale() - Delta() * 2.5 / 1000.0);
        co_await Yield();
        elapsed += Delta();
    }
    // Growth and shrinking add up frame times that need not cancel out, so both scales are set to
    // exactly 1.
    label->SetScale(1);
    medal->SetScale(1);
    while (elapsed <= 1500) {
        co_await Yield();
        elapsed += Delta();
    }
    tasks->Remove(name);
}

// If the count is already running, its name is returned and the new skip function is dropped.
std::string GameInterfaceScore::DisplayCoefficient(TaskTable& tasks, std::function<bool()> skip) {
    std::string name = TaskName("addingcoefficient");
    if (!tasks.Has(name)) {
        auto self = std::static_pointer_cast<GameInterfaceScore>(shared_from_this());
        tasks.Start(name, RunCount(self, &tasks, name, std::move(skip)));
    }
    return name;
}

// Runs in stages: the score label moves up, the time flies across while shrinking to nothing, the
// coefficient pulses, and then the score counts up as the coefficient falls. Skip is checked in
// every wait and loop, so a skip falls through the remaining stages to the closing lines, which
// write the end values. The card's numbers are copied at the start, so later changes to the card
// do not reach a running count.
Task GameInterfaceScore::RunCount(std::weak_ptr<GameInterfaceScore> weak, TaskTable* tasks, std::string name,
                                  std::function<bool()> skip) {
    auto card = weak.lock();
    if (!card) {
        tasks->Remove(name);
        co_return;
    }
    auto coefficient = card->GetLabelByName("coefficient-label");
    auto aniTime = card->GetLabelByName("ani-time-label");
    auto score = card->GetLabelByName("score-label");
    const double c = card->coefficient_;
    const int s = card->score_;
    // Without a final score the count runs from the score to itself, and only the coefficient
    // moves.
    const long long finalScore = card->finalScore_.value_or(s);
    const double height = BackgroundHeight(*card);
    const double width = BackgroundWidth(*card);
    const double timeMs = card->time_;
    card.reset();  // the tweens and the labels keep what they need; the card may go meanwhile

    coefficient->SetString(CoefficientText(c));
    aniTime->SetString(Util::SecondsToTimeString(timeMs / 1000.0));
    score->SetString(FormatNumber(s));
    Play("data/game/sounds/map-character-selection.mp3");
    score->SetVisible(true);

    // The tween names contain this task's name, which keeps the tweens of different cards apart in
    // the shared table.
    std::string moveScore = "Move-score-for-coefficient" + name;
    Transition::EaseInCubic(*tasks, moveScore, score, "y", 0.3 * height, 500);
    co_await WaitWhile(tasks, moveScore, skip);
    co_await WaitMore(1500, skip);

    aniTime->SetVisible(true);
    if (!Skipping(skip)) Play("data/game/sounds/banner-end.mp3");
    std::string scaleTime = "scale-time-for-coefficient" + name;
    Transition::EaseOutCubic(*tasks, "Move-time-y-for-coefficient" + name, aniTime, "y", 0.15 * height, 800);
    Transition::EaseOutCubic(*tasks, "Move-time-x-for-coefficient" + name, aniTime, "x", 0.7 * width, 600);
    Transition::EaseInCubic(*tasks, scaleTime, aniTime, "scale", 0, 800);
    // Waiting for the scale tween covers all three: it lasts 800 ms like the y move, and the x
    // move takes 600.
    co_await WaitWhile(tasks, scaleTime, skip);

    if (!Skipping(skip)) Play("data/game/sounds/scale-label.mp3");
    coefficient->SetVisible(true);
    // One clock serves the next three loops: growing until 300 ms, shrinking until 600 and holding
    // until 2000.
    double elapsed = 0;
    for (;;) {
        if (Skipping(skip)) break;
        elapsed += Delta();
        if (elapsed > 300) break;
        coefficient->SetScale(coefficient->GetScale() + Delta() / 1000.0);
        co_await Yield();
    }
    for (;;) {
        if (Skipping(skip) || elapsed > 600) break;
        coefficient->SetScale(coefficient->GetScale() - Delta() / 1000.0);
        co_await Yield();
        elapsed += Delta();
    }
    // A skip can leave either loop in the middle of the pulse, so the scale is reset here.
    coefficient->SetScale(1);
    while (elapsed <= 2000 && !Skipping(skip)) {
        co_await Yield();
        elapsed += Delta();
    }
    coefficient->SetScale(1);
    score->SetScale(1);

    // The count itself: the score rises to the final score while the coefficient falls to 1.
    double e = 0, tick = 0;
    for (;;) {
        if (Skipping(skip)) break;
        e += Delta();
        if (e > 2000) break;
        tick += Delta();
        if (tick > 60) {
            // Subtracting keeps the remainder, so the sound holds its average pace. With 16 ms
            // frames the fourth reaches 64, plays the sound and carries 4 over.
            tick -= 60;
            Play("data/game/sounds/count-score-game.mp3");
        }
        CountFrame frame = CountAt(s, finalScore, c, e);
        if (frame.score) score->SetString(FormatNumber(static_cast<double>(*frame.score)));
        coefficient->SetString(frame.coefficient);
        co_await Yield();
    }
    StopEffects();
    // The last counted frame usually falls short of 2000 ms, and a skip may arrive here from any
    // stage, so the end values are written outright.
    coefficient->SetString(CoefficientText(1));
    score->SetString(FormatNumber(std::ceil(static_cast<double>(finalScore))));
    tasks->Remove(name);
}

}  // namespace Vesk
