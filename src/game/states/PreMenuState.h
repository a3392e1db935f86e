#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/TaskTable.h"
#include "engine/state/GameState.h"
#include "game/ui/Interface.h"
#include "game/ui/Node.h"

namespace Vesk {
class LoadingScreen;
class SkeletonAnimation;
}  // namespace Vesk

namespace states {

// Scales and places a full-screen picture so that it covers the screen of any shape.
void CoverScreen(const std::shared_ptr<Vesk::Sprite>& picture);

// The title: two banners over the world-map and quick-play buttons, the language button, and the
// cheat mode's hidden buttons. It rebuilds the menu hub when the language changed since the hub
// was built.
class PreMenuState : public Vesk::GameState {
public:
    struct Language {
        const char* code;
        double x, y, width, height;  // the language button's cell
    };
    static constexpr Language kLanguages[] = {
        {"en", 0.5, 0, 0.25, 1}, {"fi", 0.75, 0, 0.25, 1}, {"ja", 0, 0, 0.5, 1}};
    static constexpr const char* kMusic = "data/game/music/Tune_Alder.mp3";
    static constexpr const char* kDropSound = "data/game/sounds/start-banner-drop2.mp3";
    // The language after `code` in the cycle; "" for a code outside it.
    static std::string NextLanguage(const std::string& code);

    PreMenuState();
    ~PreMenuState() override;
    void Update() override;
    void Start() override;
    void Stop() override;
    void Pause() override;
    void Resume() override;
    // Starts the splash task once.
    void ShowSplashscreen();

    // The buttons' release actions (the handlers call them; tests too).
    void PressLanguage();
    void PressMapMenu();
    void PressQuickPlay();

    Vesk::TaskTable& GetTasks() { return tasks_; }
    const std::shared_ptr<Vesk::Interface>& GetForeground() const { return foreground_; }
    const std::shared_ptr<Vesk::Interface>& GetBackground() const { return background_; }
    const std::shared_ptr<Vesk::SkeletonAnimation>& GetQuickPlayAnimation() const {
        return quickPlayAnimation_;
    }
    const std::shared_ptr<Vesk::SkeletonAnimation>& GetMapMenuAnimation() const { return mapMenuAnimation_; }
    const std::shared_ptr<Vesk::LoadingScreen>& GetLoadingScreen() const { return loadingScreen_; }
    const std::string& GetLastLanguage() const { return lastLanguage_; }
    const Vesk::NodePtr& GetRoot() const { return root_; }

private:
    static std::string CurrentLanguage();
    void BuildForeground();
    void InitLanguageButton();
    void InitQuickPlayButton();
    void InitMapMenuButton();
    std::shared_ptr<Vesk::SkeletonAnimation> MakeAnimation(const std::shared_ptr<Vesk::Button>& button,
                                                           const std::string& json);
    void ShowLanguageCell();
    void SetBannerLabelsVisible(bool visible);
    void PlaceBannerLabels();
    void PlayTutorial();
    void RemoveTutorial();
    void LoadMenuState();
    void StartMenuState();
    static Vesk::Task SplashTask(PreMenuState* self);
    static Vesk::Task AfterRaceTask(PreMenuState* self);

    Vesk::TaskTable tasks_;
    Vesk::NodePtr root_;
    std::shared_ptr<Vesk::Interface> foreground_, background_;
    std::shared_ptr<pugi::xml_document> foregroundDescription_;
    std::shared_ptr<Vesk::SkeletonAnimation> quickPlayAnimation_, mapMenuAnimation_;
    std::shared_ptr<Vesk::LoadingScreen> loadingScreen_;
    std::string lastLanguage_;
    bool loaded_ = false;
    // The foreground is built again (new texts, new font) at the next frame after a language change:
    // never from inside the language button's own handler.
    bool rebuildForeground_ = false;
    bool bannersShown_ = false;
};

}  // namespace states
