#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vesk::platform {

// Where the store pages and the maker's games page are; the store's version of the game as the
// store would report it ("" when it gives none).
struct WebSettings {
    std::string appStorePage = "https://apps.apple.com/app/fennok/id0000000000";
    std::string playStorePage = "https://play.google.com/store/apps/details?id=com.vantorgames.fennok";
    std::string gamesPage = "https://vantorgames.example/games";
    std::string storeVersion;
    // Really hand the pages to the desktop's browser; off by default so that development runs and
    // tests open nothing.
    bool openPages = false;
};

// The web side of the platform: the store's version of the game and opening an address in the
// browser or store. The desktop stand-in reads its settings, logs "WEB: open <url>" for every page
// and opens one only when its settings say so.
class WebTools {
public:
    explicit WebTools(WebSettings settings = {});
    virtual ~WebTools() = default;

    virtual std::string GetStoreVersion() const { return settings_.storeVersion; }
    virtual void OpenUrl(const std::string& url);

    const WebSettings& Settings() const { return settings_; }
    WebSettings& Settings() { return settings_; }
    // Every address handed to OpenUrl, oldest first.
    const std::vector<std::string>& Opened() const { return opened_; }

    // The settings of this run: the defaults, the store's version from FENNOK_STORE_VERSION and
    // FENNOK_OPEN_PAGES=1 to open pages for real.
    static WebSettings SettingsFromEnvironment();

private:
    WebSettings settings_;
    std::vector<std::string> opened_;
};

// The run's web tools (a stand-in with the environment's settings until one is set).
WebTools& GetWebTools();
void SetWebTools(std::shared_ptr<WebTools> tools);

}  // namespace Vesk::platform
