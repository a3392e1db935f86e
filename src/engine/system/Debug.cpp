/*
 * Turns an exception that escapes a call into one framed report that is logged and thrown on, and
 * holds the version checks, table dumps and save-folder tools used in development. TracebackCall
 * catches, Fail builds the report through Traceback, logs it and throws an Error marked as
 * reported. The version text is state shared by the whole process: it is empty until
 * SetVersionText runs, and IsDevelopmentVersion answers false until then, so it has to be set
 * before other code asks.
 */
#include "engine/system/Debug.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <pugixml.hpp>
#include <sstream>
#include <typeinfo>

#include "engine/core/Error.h"
#include "engine/system/Util.h"
#include "platform/Log.h"
#include "platform/analytics/Analytics.h"
#include "platform/files/FileUtils.h"

namespace Vesk::Debug {

namespace {
std::string& Version() {
    static std::string version;
    return version;
}

std::string TypeNameOf(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, so the pointer must release it with std::free
    // and not delete. When demangling fails the raw type name is used instead.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// Logs one entry per line of the text. A trailing line break yields a last empty entry ("a\n" logs
// "a" and ""), and an empty text logs one empty entry.
void LogLines(const std::string& text) {
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find('\n', start);
        Log(std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

// The leading line break makes the log start with an empty entry. An error text of one line
// therefore gives seven entries: the empty one, the frame, four lines of report and the closing
// frame.
[[noreturn]] void Fail(const std::string& errorText, const std::string& where) {
    const std::string report = Traceback(errorText, where);
    const std::string framed = "\n" + FrameLine() + "\n" + report + "\n" + FrameLine();
    LogLines(framed);
    Error error(framed);
    // Set before the throw, because an enclosing TracebackCall looks at this flag to decide
    // whether to report again.
    error.reported = true;
    throw error;
}
}  // namespace

void SetVersionText(std::string versionText) {
    Version() = std::move(versionText);
}

const std::string& VersionText() {
    return Version();
}

// The match is case-sensitive and may sit anywhere: "2.1-dev" counts, "2.1-DEV" and an empty text
// do not.
bool IsDevelopmentVersionText(std::string_view versionText) {
    return versionText.find("dev") != std::string_view::npos;
}

bool IsDevelopmentVersion() {
    return IsDevelopmentVersionText(Version());
}

// Android has to be tested before Linux, since Android compilers define __linux__ as well.
const char* PlatformName() {
#if defined(__ANDROID__)
    return "Android";
#elif defined(__APPLE__)
    return "Mac";
#elif defined(_WIN32)
    return "Windows";
#elif defined(__linux__)
    return "Linux";
#else
    return "";
#endif
}

// Only the exact text "1" switches the answer off; null, "" or "true" leave the decision to the
// platform name.
bool IsDevelopmentMachineFor(std::string_view platformName, const char* notDevMachineEnv) {
    if (notDevMachineEnv && std::string_view(notDevMachineEnv) == "1") return false;
    return platformName == "Linux" || platformName == "Windows" || platformName == "Mac";
}

bool IsDevelopmentMachine() {
    static const bool answer = IsDevelopmentMachineFor(PlatformName(), std::getenv("FENNOK_NOT_DEV_MACHINE"));
    return answer;
}

const std::string& FrameLine() {
    static const std::string line = [] {
        std::string s;
        for (int i = 0; i < 27; ++i) s += "~=";
        return s + "~";
    }();
    return line;
}

std::string Traceback(const std::string& errorText, const std::string& where) {
    auto& analytics = platform::GetAnalytics();
    if (analytics.OffersExceptionReports()) analytics.ScriptError(errorText, true);
    // Native code has no script stack to show; the kind of the error is what we know of its origin.
    return "SCRIPT ERROR: " + errorText + "\n\nTraceback:\n    " + where;
}

void TracebackCall(const std::function<void()>& call) {
    try {
        call();
    } catch (Error& error) {
        // A bare throw passes on the same object, so its text is not framed a second time and
        // analytics is not told again.
        if (error.reported) throw;
        // What Fail throws from a handler is not caught by the other handlers of this try, so it
        // goes straight to the caller. The original type survives only as the name in the report.
        Fail(error.what(), TypeNameOf(typeid(error)));
    } catch (const std::exception& error) {
        Fail(error.what(), TypeNameOf(typeid(error)));
    } catch (...) {
        Fail("unknown error", "an exception of unknown type");
    }
}

namespace {
// A text already as wide as the column comes back unchanged, so the value then follows it without
// a gap.
std::string PadTo(std::string text, int column) {
    if (static_cast<int>(text.size()) < column)
        text.append(static_cast<std::size_t>(column) - text.size(), ' ');
    return text;
}

// Each level indents by four more spaces, starting at four, while the value column stays the same
// for all levels. The depth falls by one per nested table and ends the recursion.
void PrintEntries(const TablePtr& table, int level, int depth, int column) {
    const std::string indent(static_cast<std::size_t>(level) * 4 + 4, ' ');
    for (const auto& [key, value] : Util::PairsByKeys(table)) {
        const std::string name = indent + key.ToString();
        if (!value.IsTable()) {
            Log(PadTo(name, column) + value.ToString());
            continue;
        }
        if (depth <= 0) continue;
        // Catches a table that directly contains itself. A longer cycle, such as a table inside
        // its own child, is not recognised here and is ended by the depth limit.
        if (value.AsTable() == table) {
            Log(PadTo(name, column) + "(self)");
            continue;
        }
        Log(PadTo(name + " = {", column) + "(" + value.ToString() + ")");
        PrintEntries(value.AsTable(), level + 1, depth - 1, column);
        Log(indent + "}");
        Log(indent);
    }
}
}  // namespace

void PrintTable(const Value& table, const PrintTableOptions& options) {
    if (!table.IsTable()) throw Error("Table given to Debug.PrintTable() is not a table");
    const int depth = options.recursionDepth;
    // With a depth of 2 and no column given, values start after 40 + 10 * 2 = 60 characters.
    const int column = options.valueStartColumn ? *options.valueStartColumn : 40 + 10 * depth;
    Log(PadTo("{", column - 1) + "(table)");
    PrintEntries(table.AsTable(), 0, depth, column);
    Log("}");
    Log("");
}

bool ClearSaveFiles(const std::filesystem::path& saveFolder, const std::filesystem::path& templatePath) {
    std::ifstream in(templatePath, std::ios::binary);
    if (!in) {
        Log("DEBUG: cannot read the save template " + templatePath.string());
        return false;
    }
    // The template is read in full before any save file is opened, because opening with trunc
    // empties the file at once.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bool ok = true;
    // A failed write clears ok but does not return, so the remaining files are still reset.
    auto write = [&](const char* name, const std::string& content) {
        std::ofstream out(saveFolder / name, std::ios::binary | std::ios::trunc);
        out << content;
        // Flushing first brings errors of the buffered output to light before the stream is
        // tested.
        out.flush();
        if (!out) {
            Log(std::string("DEBUG: cannot write ") + (saveFolder / name).string());
            ok = false;
        }
    };
    write("data.xml", text);
    write("achievements.xml", "");
    write("recordedSavedRuns.xml", "");
    return ok;
}

bool TestFileWrite(const std::filesystem::path& saveFolder, const std::filesystem::path& fallbackXml) {
    const std::string separator = "~~~~~";
    bool ok = true;
    Log("DEBUG: writable path: " + saveFolder.string());

    const auto testFile = saveFolder / "TestFile";
    {
        // Append mode keeps earlier content, so the file grows by one line on each run.
        std::ofstream out(testFile, std::ios::binary | std::ios::app);
        out << "Test123\n";
        out.flush();
        if (!out) {
            Log("DEBUG: cannot write " + testFile.string());
            ok = false;
        } else {
            Log(separator);
            Log("Test123");
            Log(separator);
        }
    }

    const auto testXml = saveFolder / "test.xml";
    std::error_code ec;
    // The overload with an error code does not throw; a path that cannot be examined counts as
    // absent and selects the fallback. Later runs read back what an earlier run wrote.
    const auto source = std::filesystem::is_regular_file(testXml, ec) ? testXml : fallbackXml;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(source.c_str());
    if (!parsed || !doc.document_element()) {
        Log("DEBUG: cannot read " + source.string() +
            (parsed ? std::string() : ": " + std::string(parsed.description())));
        // Without a root element there is nothing to rename or write, so the test ends here.
        return false;
    }
    doc.document_element().set_name("test123");
    std::ostringstream text;
    doc.save(text);
    if (!platform::WriteFileAtomic(testXml.string(), text.str())) {
        Log("DEBUG: cannot write " + testXml.string());
        return false;
    }
    std::string written = text.str();
    // Drops the final line break, which LogLines would otherwise show as an empty entry before the
    // separator.
    if (!written.empty() && written.back() == '\n') written.pop_back();
    Log(separator);
    LogLines(written);
    Log(separator);
    return ok;
}

}  // namespace Vesk::Debug
