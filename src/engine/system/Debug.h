#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/core/Value.h"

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

struct PrintTableOptions {
    // How many levels of nested tables are printed; nested tables are skipped at 0.
    int recursionDepth = 0;
    // The column where values start; default 40 + 10 * recursionDepth.
    std::optional<int> valueStartColumn;
};

// Logs a dump of a table, keys in sorted order; a value that is not a table raises
// "Table given to Debug.PrintTable() is not a table".
void PrintTable(const Value& table, const PrintTableOptions& options = {});

// Resets the saves for the next start: the template's text goes to "data.xml" of the save folder,
// "achievements.xml" and "recordedSavedRuns.xml" become empty. The save data in memory is left
// alone. When the template cannot be read nothing is written and false is returned.
bool ClearSaveFiles(const std::filesystem::path& saveFolder, const std::filesystem::path& templatePath);

// A self-test of the save folder: logs the folder, appends "Test123" and a line end to "TestFile"
// there, copies "test.xml" of the folder (or `fallbackXml` when there is none) back to "test.xml"
// with its root tag renamed "test123", and logs what it wrote between lines of "~~~~~". A step
// that fails is logged and the test goes on with the next; false when any step failed.
bool TestFileWrite(const std::filesystem::path& saveFolder, const std::filesystem::path& fallbackXml);

}  // namespace Vesk::Debug
