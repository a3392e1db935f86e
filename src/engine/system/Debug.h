#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Vesk::Debug {

// The game's version text ("2.0.3"); the game sets it once at start-up.
void SetVersionText(std::string versionText);
const std::string& VersionText();

// A version text that contains "dev" marks a development version.
bool IsDevelopmentVersionText(std::string_view versionText);
// True for a development version of this run.
bool IsDevelopmentVersion();

// "Linux", "Windows", "Mac", ... for the platform this build targets; "" for any other.
const char* PlatformName();
// A desktop platform is a development machine unless `notDevMachineEnv` is "1".
bool IsDevelopmentMachineFor(std::string_view platformName, const char* notDevMachineEnv);
// True on a development machine (worked out once from the platform and FENNOK_NOT_DEV_MACHINE).
bool IsDevelopmentMachine();

// The line that frames an error: "~=" 27 times and a closing "~".
const std::string& FrameLine();

// The report of an error: a label, the text, "Traceback:" and what is known of where it came
// from. Sends the text to analytics as a fatal script error when the service takes them.
std::string Traceback(const std::string& errorText, const std::string& where);

// The error boundary: runs `call`; an error is reported to analytics once, logged framed
// ("", the frame line, the report, the frame line) and raised again as a Vesk::Error whose text
// is that framed report and whose `reported` flag is set, so enclosing boundaries pass it on
// unchanged.
void TracebackCall(const std::function<void()>& call);

// The same for a call with a result, which is handed back on success.
template <class F>
auto TracebackCallWithResult(F&& call) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
        TracebackCall(std::function<void()>(std::forward<F>(call)));
    } else {
        std::optional<R> result;
        TracebackCall([&] { result.emplace(call()); });
        return std::move(*result);
    }
}

}  // namespace Vesk::Debug
