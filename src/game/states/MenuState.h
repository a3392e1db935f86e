/*
 * Gathers the menu hub's root node, screens, pop-ups and background tasks in one game state. The
 * screens are held as shared pointers to forward-declared types and handed out through getters,
 * together with the one task table, so a screen can run its tasks next to the state's own. Work
 * that spans frames is declared as static functions returning a Task, which take the state as a
 * plain pointer and are therefore tied to its lifetime. Reward pop-ups are asked for through the
 * Enable methods and kept by key in popUps_, so other code can follow one by its key.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/TaskTable.h"
#include "engine/state/GameState.h"
#include "game/menus/hub/HubServices.h"
#include "game/ui/Node.h"

namespace pugi {
// A forward declaration is enough here because the documents are held through shared_ptr; code
// that creates or reads one has to include pugixml itself.
class xml_document;
}

namespace Vesk {
// The screens appear below only behind shared_ptr, so their headers stay out of this one. A caller
// that uses what a getter returns must include that screen's header.
class AreaScrollView;
class Button;
class CharacterData;
class CharacterSelectionInterface;
class CommercialInterface;
class ForegroundInterface;
class HatInterface;
class Interface;
class InviteInterface;
class KitchenInterface;
class Label;
class LoadingScreen;
class OptionInterface;
class SkeletonAnimation;
class Sprite;
class TrackSelectionInterface;
class UpdateInterface;
class WorldMap;
// StartPlayState names this type inside a vector in a parameter, which tolerates an incomplete
// type. A caller that builds such a vector needs the full definition.
struct PlayerEntry;
}  // namespace Vesk

namespace states {

// The menu hub: the world map with its areas and tracks, the track selection, the four full-screen
// panels (character panel, options, kitchen, hat), the bottom strip, the invitation screens, the
// pre-race loading screen and the update dialog. It builds each screen once, shares its task table
// with all of them, announces prizes with pop-ups, fills the records board, starts races and shows
// the menus' tutorials.
class MenuState : public Vesk::GameState {
public:
    // Ends with a slash, so a file name can be appended directly.
    static constexpr const char* kMenuItems = "data/game/res/menuItems/";
    static constexpr const char* kMusic = "data/game/music/Tune_Alder.mp3";
    static constexpr const char* kAchievementSound = "data/game/sounds/achievement.mp3";
    static constexpr const char* kCountScoreSound = "data/game/sounds/count-score-menu.mp3";
    static constexpr const char* kIngredientSound = "data/game/sounds/ingredient.mp3";
    static constexpr const char* kInviteSound = "data/game/sounds/invite.mp3";
    static constexpr const char* kSelectionSound = "data/game/sounds/map-character-selection.mp3";
    // This and the next two constants are task names, not paths. A task table finds a task by its
    // text, so starting, testing and removing one must use the same constant.
    static constexpr const char* kRecordsTask = "MenuState:SetTrackRecordLabels";
    static constexpr const char* kContentTask = "UpdateGooglePlayGameServicesContent";
    static constexpr const char* kStartTask = "startPlayState";

    MenuState();
    // Being explicit, it keeps a HubServices value from turning silently into a whole menu state.
    explicit MenuState(Vesk::HubServices services);
    ~MenuState() override;

    // Counters and jam ribbons.
    void AddJamRibbons();
    void UpdateLabels();

    // Hooks.
    void ApplicationEnteredForeground() override;
    void ApplicationEnteredBackground() override;
    void Update() override;
    void Start() override;
    void Stop() override;
    void Pause() override;
    void Resume() override;

    // Reward pop-ups and guides.
    void CanWeCook();
    // In each pair the button comes first and the key second. Both are plain strings, so a swapped
    // pair still compiles.
    void EnableCharacters(const std::vector<std::pair<std::string, std::string>>& buttonAndKey);
    // An absent coordinate is not the same as 0, which is a valid position; pass an empty optional
    // to leave the place open.
    void EnableCharacter(const std::string& characterId, const std::string& key, std::optional<double> x = {},
                         std::optional<double> y = {});
    // Each axis is optional by itself, so a caller can fix x and leave y open.
    struct EndPoint {
        std::optional<double> x, y;
    };
    // `amount` is text, so a caller formats a number before passing it.
    void EnableItem(const std::string& kind, const std::string& amount, std::optional<double> x = {},
                    std::optional<double> y = {}, EndPoint end = {});
    // `areaUid` names the track's area; without it the uid must be unique in the current world.
    void EnableTrack(const std::string& trackUid, const std::string& mapNameKey,
                     std::optional<std::string> label = {}, const std::string& buttonId = "fennokHatTrack",
                     std::optional<double> x = {}, std::optional<double> y = {},
                     std::optional<std::string> areaUid = {});
    // Whether a pop-up of that key is entering, waiting or leaving.
    bool PopUpBusy(const std::string& key) const;
    // The pop-up of a key while it exists (its button is null once it has left).
    std::shared_ptr<Vesk::Button> GetPopUpButton(const std::string& key) const;
    void GuideToMagrel();
    void GuideToHatInterface();

    // Records and race start.
    void SelectTrack(const std::string& trackUid, const std::string& areaKey);
    // RecordsTask takes the type as a plain string, so an absent one has to be settled before that
    // task can be created.
    void SetTrackRecordLabels(const std::string& key, std::optional<std::string> type = {});
    // Leaving `players` out differs from passing an empty list; the optional keeps the two cases
    // apart.
    void StartPlayState(const std::string& gameType,
                        std::optional<std::vector<Vesk::PlayerEntry>> players = {});

    // The game-service content task.
    void CreateGpgsUpdateCoroutine();

    // Tutorials.
    void PlayTutorialCharacterBought();
    void BackButtonTutorial();
    void RemoveTutorialKitchen();
    void RemoveTutorialCharacterBought();
    void RemoveTutorialChangeWorldMap();
    void RemoveTutorialFirstGame();

    // Returned by value: the caller gets its own share of the screen, where the getters below
    // return references to the members.
    std::shared_ptr<Vesk::InviteInterface> GetInviteInterface() const { return inviteInterface_; }

    // The language the hub's texts were built in.
    const std::string& GetBuiltLanguage() const { return builtLanguage_; }
    // Tasks started through this reference share one set of names with the state's own, so a new
    // task needs a name that is not in use here.
    Vesk::TaskTable& GetTasks() { return updateCoroutines_; }
    Vesk::HubServices& GetServices() { return services_; }
    const Vesk::NodePtr& GetRoot() const { return root_; }

    // The screens, for the screens themselves and for tests.
    const std::shared_ptr<Vesk::UpdateInterface>& GetUpdateInterface() const { return updateInterface_; }
    const std::shared_ptr<Vesk::WorldMap>& GetWorldMap() const { return worldMap_; }
    const std::shared_ptr<Vesk::AreaScrollView>& GetAreaScrollView() const { return areaScrollView_; }
    const std::shared_ptr<Vesk::TrackSelectionInterface>& GetTrackSelection() const {
        return trackSelection_;
    }
    const std::shared_ptr<Vesk::CommercialInterface>& GetCommercialInterface() const {
        return commercialInterface_;
    }
    const std::shared_ptr<Vesk::CharacterSelectionInterface>& GetCharacterScrollView() const {
        return characterScrollView_;
    }
    const std::shared_ptr<Vesk::OptionInterface>& GetOptionsView() const { return optionsView_; }
    const std::shared_ptr<Vesk::KitchenInterface>& GetKitchenInterface() const { return kitchenInterface_; }
    const std::shared_ptr<Vesk::HatInterface>& GetHatInterface() const { return hatInterface_; }
    const std::shared_ptr<Vesk::ForegroundInterface>& GetForeground() const { return foreGround_; }
    const std::shared_ptr<Vesk::LoadingScreen>& GetLoadingScreen() const { return loadingScreen_; }
    const std::map<std::string, std::shared_ptr<const Vesk::CharacterData>>& GetCharacterData() const {
        return characterData_;
    }
    // The kitchen tutorial's overlay while it is up.
    const std::shared_ptr<Vesk::Interface>& GetKitchenTutorial() const { return kitchenTutorial_; }
    int GetKitchenTutorialStep() const { return kitchenStep_; }

    // The jam ribbons' marks (public for the screens that build character buttons later).
    // `name` names the ribbon's tasks ("<name>-rotate-jam-ribbon"); empty: the node's id.
    void MarkRibbon(const Vesk::NodePtr& node, double fx, double fy, const std::string& name = "");
    // Pass the same `name` as to MarkRibbon, because the task's name is built from it: "hat"
    // stands for "hat-rotate-jam-ribbon".
    void UnmarkRibbon(const Vesk::NodePtr& node, const std::string& name = "");

    // The texts fetched at construction.
    const std::string& GetLogInText() const { return logInText_; }
    const std::string& GetLogOutText() const { return logOutText_; }

private:
    void MakeRootNode();
    void BuildScreens();
    void HideUpdateInterface();
    void ApplyScreenVisibility();
    bool WriteSave();

    // Pop-ups.
    struct PopUp;
    // The pop-up is passed on as a shared pointer, and EntranceTask and ExitTask take it by value,
    // so a running animation keeps its pop-up alive.
    void AnimationCharacterEnabled(const std::shared_ptr<PopUp>& popUp);
    void AnimationRemoveCharacterEnabled(const std::shared_ptr<PopUp>& popUp, double endX, double endY);
    void CreateCharacterPostMark(const std::string& characterId, const std::string& key,
                                 std::optional<double> x = {}, std::optional<double> y = {});
    std::shared_ptr<PopUp> MakePopUp(const std::string& library, const std::string& id,
                                     const std::string& key, double x, double y);
    void ShowPopUp(const std::shared_ptr<PopUp>& popUp);
    bool IsCharacterEnabled(const std::string& characterId) const;

    // Tutorials.
    void CheckChangeMapTutorial();
    std::shared_ptr<Vesk::SkeletonAnimation> MakeFinger(const std::string& name, double x, double y,
                                                        const Vesk::NodePtr& parent);
    void PlayTutorialChangeWorldMap();
    void PlayTutorialFirstGame();
    void PlayTutorialKitchen();
    void KitchenBannerReleased();

    // These tasks get the state as a plain pointer, which does not keep it alive, so none may be
    // resumed after the state is gone. Strings and lists are taken by value because a coroutine
    // outlives the call that made it and a reference could dangle.
    static Vesk::Task HideUpdateInterfaceTask(MenuState* self);
    static Vesk::Task EntranceTask(MenuState* self, std::shared_ptr<PopUp> popUp);
    // Holds the button weakly, so a breathing animation does not keep a button alive that everyone
    // else has dropped.
    static Vesk::Task BreatheTask(std::weak_ptr<Vesk::Button> button);
    static Vesk::Task ExitTask(MenuState* self, std::shared_ptr<PopUp> popUp, double endX, double endY);
    static Vesk::Task CharacterPostMarksTask(MenuState* self,
                                             std::vector<std::pair<std::string, std::string>> list);
    static Vesk::Task RecordsTask(MenuState* self, std::string key, std::string type);
    static Vesk::Task AfterRaceTask(MenuState* self);
    std::string BoardTypeKey(const std::string& trackKey) const;
    static Vesk::Task ContentTask(MenuState* self);
    static Vesk::Task FirstGameTask(MenuState* self);
    static Vesk::Task CharacterBoughtTask(MenuState* self);
    static Vesk::Task ChangeWorldMapTask(MenuState* self);
    static Vesk::Task KitchenGameTask(MenuState* self);
    static Vesk::Task KitchenStateTask(MenuState* self);

    Vesk::HubServices services_;
    Vesk::NodePtr root_;
    // Declared ahead of the screens. Members are destroyed in reverse order, so by default the
    // table is still there while the screens are being destroyed.
    Vesk::TaskTable updateCoroutines_;
    // Nodes of pugixml are light handles into their document. A document has to live as long as
    // something still reads its nodes.
    std::vector<std::shared_ptr<pugi::xml_document>> descriptions_;
    std::shared_ptr<Vesk::UpdateInterface> updateInterface_;
    std::shared_ptr<Vesk::WorldMap> worldMap_;
    std::shared_ptr<Vesk::AreaScrollView> areaScrollView_;
    std::shared_ptr<Vesk::TrackSelectionInterface> trackSelection_;
    std::shared_ptr<Vesk::CommercialInterface> commercialInterface_;
    // The records are const, so those who share them can read but not change them. Iterating the
    // map gives them in key order.
    std::map<std::string, std::shared_ptr<const Vesk::CharacterData>> characterData_;
    std::shared_ptr<Vesk::CharacterSelectionInterface> characterScrollView_;
    std::shared_ptr<Vesk::OptionInterface> optionsView_;
    std::shared_ptr<Vesk::KitchenInterface> kitchenInterface_;
    std::shared_ptr<Vesk::HatInterface> hatInterface_;
    std::shared_ptr<Vesk::ForegroundInterface> foreGround_;
    std::shared_ptr<Vesk::InviteInterface> inviteInterface_;
    std::shared_ptr<Vesk::LoadingScreen> loadingScreen_;
    std::shared_ptr<Vesk::Sprite> newInviteSprite_;
    std::string logInText_, logOutText_, yourBestText_, toSeeTopText_, notToSeeText_;
    std::string builtLanguage_;

    // A map holds at most one entry per key, so two pop-ups with the same key cannot be tracked
    // side by side.
    std::map<std::string, std::shared_ptr<PopUp>> popUps_;

    // The kitchen tutorial.
    std::shared_ptr<pugi::xml_document> kitchenTutorialDescription_;
    std::shared_ptr<Vesk::Interface> kitchenTutorial_;
    std::shared_ptr<Vesk::SkeletonAnimation> kitchenPot_, kitchenClock_;
    int kitchenStep_ = 0;
    // In milliseconds: 1500 is one and a half seconds.
    double kitchenPauseMs_ = 1500;
};

}  // namespace states
