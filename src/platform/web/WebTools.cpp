/*
 * Opens web pages for the game through one shared WebTools instance. GetWebTools builds it from
 * environment variables on first use unless SetWebTools has installed another. OpenUrl logs and
 * records each address, then passes it to the desktop only if the settings allow it and it starts
 * with https.
 */
#include "platform/web/WebTools.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <utility>

#include "platform/Log.h"

extern char** environ;

namespace Vesk::platform {

namespace {
std::shared_ptr<WebTools>& Current() {
    static std::shared_ptr<WebTools> tools;
    return tools;
}

// The address goes to xdg-open as one argument, never through a shell.
void OpenWithDesktop(const std::string& url) {
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Log("WEB: xdg-open could not be started");
        return;
    }
    int status = 0;
    // Collects the exited child so no zombie process remains; the caller blocks until xdg-open
    // returns.
    waitpid(pid, &status, 0);
}
}  // namespace

WebTools::WebTools(WebSettings settings) : settings_(std::move(settings)) {}

void WebTools::OpenUrl(const std::string& url) {
    Log("WEB: open " + url);
    // Recorded before the check below, so opened_ also holds addresses that were never launched.
    opened_.push_back(url);
    // Only web addresses leave the game.
    if (settings_.openPages && url.rfind("https://", 0) == 0) OpenWithDesktop(url);
}

WebSettings WebTools::SettingsFromEnvironment() {
    WebSettings s;
    if (const char* version = std::getenv("FENNOK_STORE_VERSION")) s.storeVersion = version;
    if (const char* open = std::getenv("FENNOK_OPEN_PAGES")) s.openPages = std::string(open) == "1";
    return s;
}

WebTools& GetWebTools() {
    auto& tools = Current();
    if (!tools) tools = std::make_shared<WebTools>(WebTools::SettingsFromEnvironment());
    return *tools;
}

void SetWebTools(std::shared_ptr<WebTools> tools) {
    // Passing null makes the next GetWebTools read the environment again.
    Current() = std::move(tools);
}

}  // namespace Vesk::platform
