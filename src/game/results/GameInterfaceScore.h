#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "game/results/Scoring.h"
#include "game/ui/Interface.h"

namespace Vesk {

// What a result card needs of its runner. The race adapts its runners to it; a card is matched to
// its runner by this object, never by the name it shows.
class ScoreCardRunner {
public:
    virtual ~ScoreCardRunner() = default;
    virtual std::string GetName() const = 0;
    virtual std::string GetCharacter() const = 0;
    // The node the card hangs from once shown; null keeps the card where it is.
    virtual NodePtr GetCardParent() const { return nullptr; }
    // The runner stops taking part in physics once its card is shown.
    virtual void DisableBody() {}
    virtual void SetFinishAnimation() {}
};

struct ScoreCardParams : InterfaceParams {
    std::optional<std::string> name;       // missing: the translation of "eupg9r"
    std::optional<std::string> character;  // missing: "unknown"
    // Read when `xml` is empty.
    std::string description = "data/game/res/gameInterface/score-interface.xml";
};

// The result card of one runner: name, time, gap to the fastest finisher and carried ingredients;
// later its medals and the count of its coefficient into its final score.
class GameInterfaceScore : public Interface {
public:
    static constexpr double kNoTime = 666000;
    static constexpr const char* kPlayerNameKey = "eupg9r";
    static constexpr const char* kDisconnectedKey = "k3vd9q";
    static constexpr std::size_t kMaxNameBytes = 18;
    static constexpr std::size_t kCutNameBytes = 15;

    GameInterfaceScore();
    static std::shared_ptr<GameInterfaceScore> Create(const ScoreCardParams& params = {});

    // Takes the runner (kept weakly: the runner's node owns the card once it hangs there).
    void SetParticipant(const std::shared_ptr<ScoreCardRunner>& runner);
    std::shared_ptr<ScoreCardRunner> GetParticipant() const { return participant_.lock(); }
    // Whether this is the card of that very runner.
    bool IsCardOf(const ScoreCardRunner* runner) const;

    std::string GetCharacter() const;
    void SetCharacter(const std::string& character) { character_ = character; }
    const std::string& GetCardId() const { return id_; }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    int GetScore() const { return score_; }
    double GetTime() const { return time_; }
    double GetTimeDifference() const { return timeDifference_; }
    double GetCoefficient() const { return coefficient_; }
    std::optional<long long> GetFinalScore() const { return finalScore_; }
    bool GetRaceFinished() const { return raceFinished_; }
    bool GetDisconnected() const { return disconnected_; }
    bool IsBallInGoal() const { return ballOverFinish_; }
    bool IsAdded() const { return added_; }

    // The runner's finish: time in ms and carried ingredients.
    void SetData(double timeMs, int score);
    // Shows the card over its runner against the fastest finisher's time.
    void SetCardVisible(bool visible, double fastestTimeMs);
    // Stored rounded to two decimals, half up.
    void SetCoefficient(double coefficient);
    void SetFinalScore(long long finalScore) { finalScore_ = finalScore; }
    // A remote player who left: grey background and the disconnected text.
    void SetGrayShader();
    void SetNameLabelColor(platform::Color color);

    void AddBallMedal();
    // Each runs its medal animation as a task of `tasks` and answers the task's name.
    std::string AddTimeMedal(TaskTable& tasks);
    std::string AddIngredientMedal(TaskTable& tasks);
    std::string AddWinnerMedal(TaskTable& tasks);
    // Counts the coefficient down into the final score as a task; `skip` is read every frame
    // (the race interface's skip flag). Answers the task's name.
    std::string DisplayCoefficient(TaskTable& tasks, std::function<bool()> skip = {});

    // The names of this card's tasks. They carry a number of the card's own, so two cards that
    // show the same name never share an animation.
    std::string TaskName(const std::string& suffix) const;

    // A shown name longer than 18 bytes keeps its first 15 bytes (never half a character) and "...".
    static std::string ShortName(const std::string& name);
    // "1.54 x", "3 x".
    static std::string CoefficientText(double coefficient);
    // The count after `elapsedMs` of its 2000 ms: the score text (nothing while the value would pass
    // the final score) and the coefficient text.
    struct CountFrame {
        std::optional<long long> score;
        std::string coefficient;
    };
    static CountFrame CountAt(int score, long long finalScore, double coefficient, double elapsedMs);

    using Cards = std::vector<std::shared_ptr<GameInterfaceScore>>;
    // The cards as the scoring sees them; the player's card is the one of that very runner.
    static std::vector<RunnerResult> ResultsOf(const Cards& cards, const ScoreCardRunner* player);
    // Scores the race: every card gets its coefficient and final score; the outcome's indices
    // point into `cards`.
    static RaceOutcome ApplyScores(const Cards& cards, const ScoreCardRunner* player);

    // Texture cells of the medals in the medal sheet (fractions).
    static Rect MedalCell(const std::string& medal);

private:
    enum class Medal { Time, Ingredients, Winner };
    std::string AddMedal(TaskTable& tasks, Medal medal);
    static Task RunMedalAnimation(std::weak_ptr<GameInterfaceScore> self, TaskTable* tasks, std::string name,
                                  std::shared_ptr<Sprite> medal, std::shared_ptr<Label> label, Rect cell);
    static Task RunCount(std::weak_ptr<GameInterfaceScore> self, TaskTable* tasks, std::string name,
                         std::function<bool()> skip);

    std::weak_ptr<ScoreCardRunner> participant_;
    std::string id_;
    std::string name_;
    std::string character_ = "unknown";
    int score_ = 0;
    double time_ = kNoTime;
    double timeDifference_ = 0;
    double coefficient_ = 1;
    std::optional<long long> finalScore_;
    bool raceFinished_ = false;
    bool disconnected_ = false;
    bool added_ = false;
    bool ballOverFinish_ = false;
    unsigned serial_ = 0;
    std::shared_ptr<pugi::xml_document> description_;
};

}  // namespace Vesk
