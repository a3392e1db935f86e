/*
 * Runs text commands taken from a watched file. The watcher hands the text to RunText, which cuts
 * it into lines; RunLine parses each one, finds its handler by name and reports a refusal or
 * failure in the log. The built-in commands are registered in the constructor, and "set" and "get"
 * reach game objects through DevelopmentGlobals.
 */
#include "engine/system/FileConsole.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/system/Debug.h"
#include "engine/system/DevelopmentGlobals.h"
#include "engine/system/TimeCop.h"
#include "engine/system/Util.h"
#include "platform/Log.h"

namespace Vesk {

std::optional<std::string> FileConsole::DefaultPath(const char* home) {
    if (!home || !*home) return std::nullopt;
    return std::string(home) + "/VantorGames/Fennok/data/console.txt";
}

// Callers must expect null: it is the answer outside development versions and when HOME is unset
// or empty. The version text must already be set when this runs.
std::unique_ptr<FileConsole> FileConsole::CreateForThisRun() {
    if (!Debug::IsDevelopmentVersion()) return nullptr;
    auto path = DefaultPath(std::getenv("HOME"));
    if (!path) return nullptr;
    return std::make_unique<FileConsole>(*path, 1000);
}

namespace {
// A console word as a value: a finite number, true or false, else the text itself.
Value ParseValue(const std::string& word) {
    if (word == "true") return true;
    if (word == "false") return false;
    if (!word.empty()) {
        // strtod sets errno on a range error but does not clear it, so an old value would spoil
        // the test below.
        errno = 0;
        char* end = nullptr;
        const double number = std::strtod(word.c_str(), &end);
        // The whole word must be consumed, so "12" becomes a number while "12px" stays text.
        // "1e999" is refused for its range, and "inf" and "nan" by isfinite.
        if (errno == 0 && end && *end == '\0' && std::isfinite(number)) return number;
    }
    return word;
}

// Logs separately a name that is not in the fixed list and a listed name that has no living
// object; both give null.
std::shared_ptr<PropertyObject> Named(const std::string& name) {
    if (!DevelopmentGlobals::IsName(name)) {
        Log("CONSOLE: no such name: " + name);
        return nullptr;
    }
    auto object = DevelopmentGlobals::Get(name);
    if (!object) Log("CONSOLE: nothing is named " + name + " now");
    return object;
}
}  // namespace

// The watcher's callback and the help command capture this, so the console has to stay at the same
// address while they exist.
FileConsole::FileConsole(std::string filePath, double intervalMs)
    : watcher_(
          std::move(filePath), [this](const std::string& text) { RunText(text); }, intervalMs) {
    Register("print", "print [text]", [](const ConsoleInput& in) {
        Log(in.rest);
        return true;
    });
    Register("help", "help", [this](const ConsoleInput& in) {
        if (!in.args.empty()) return false;
        for (const auto& [name, command] : commands_) Log("CONSOLE: " + command.usage);
        return true;
    });
    Register("timecop", "timecop [reset]", [](const ConsoleInput& in) {
        // Returning false makes RunLine log the usage text, so false is kept for wrong arguments.
        if (in.args.size() > 1 || (in.args.size() == 1 && in.args[0] != "reset")) return false;
        TimeCop* timeCop = GetTimeCop();
        if (!timeCop) {
            Log("CONSOLE: no timeCop in this run");
            return true;
        }
        if (in.args.empty()) {
            for (const auto& row : Split(timeCop->GetResults("TimeCop"), "\n")) Log(row);
        } else {
            timeCop->Reset(true);
        }
        return true;
    });
    Register("set", "set <NAME> <property> <value>", [](const ConsoleInput& in) {
        // The value has to be a single word, because exactly three arguments are accepted.
        if (in.args.size() != 3) return false;
        // A name that answers nothing is reported, not refused: the command itself was right.
        if (auto object = Named(in.args[0])) object->SetProperty(in.args[1], ParseValue(in.args[2]));
        return true;
    });
    Register("get", "get <NAME> <property>", [](const ConsoleInput& in) {
        if (in.args.size() != 2) return false;
        if (auto object = Named(in.args[0]))
            Log("CONSOLE: " + in.args[0] + "." + in.args[1] + " = " +
                object->GetProperty(in.args[1]).ToString());
        return true;
    });
}

// Registering a name again replaces the earlier command, built-in ones included. An empty handler
// is turned away here because RunLine calls handlers without checking.
void FileConsole::Register(const std::string& name, const std::string& usage, Handler handler) {
    if (name.empty() || !handler) return;
    commands_[name] = Command{usage, std::move(handler)};
}

void FileConsole::Update() {
    watcher_.Update();
}

// Returns the number of accepted lines, in which blank lines and comments are included. A final
// line break starts no further line: "help\n\n" counts two, the command and one blank line.
int FileConsole::RunText(const std::string& text) {
    int accepted = 0;
    int lines = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        // Skipped and refused lines count towards the limit too. The message appears only if text
        // is left once the limit is reached.
        if (lines == kMaxLines) {
            Log("CONSOLE: only the first " + std::to_string(kMaxLines) + " lines were run");
            break;
        }
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (RunLine(text.substr(start, end - start))) ++accepted;
        ++lines;
        start = end + 1;
    }
    return accepted;
}

bool FileConsole::RunLine(const std::string& rawLine) {
    std::string line = rawLine;
    // Removes the carriage return of a file with Windows line ends, which would otherwise stick to
    // the last argument.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return true;
    line.erase(0, first);
    if (line.rfind("#", 0) == 0 || line.rfind("--", 0) == 0) return true;

    ConsoleInput in;
    const auto nameEnd = line.find_first_of(" \t");
    in.name = line.substr(0, nameEnd);
    // Drops just the one separator after the name, so "print" keeps further spacing: two spaces
    // before "hi" leave " hi".
    if (nameEnd != std::string::npos) in.rest = line.substr(nameEnd + 1);
    in.args = Split(in.rest, " \t");

    auto it = commands_.find(in.name);
    if (it == commands_.end()) {
        Log("CONSOLE: unknown command refused: " + in.name);
        return false;
    }
    // Handlers are the game's own code; what leaves them is the console's failure, not the frame's.
    bool ok = false;
    // A std::exception is turned into a refused line, so RunText goes on with the next one. Other
    // thrown types pass through.
    try {
        ok = it->second.handler(in);
    } catch (const std::exception& e) {
        Log("CONSOLE: command failed: " + line + " (" + e.what() + ")");
        return false;
    }
    if (!ok) Log("CONSOLE: refused: " + line + " (usage: " + it->second.usage + ")");
    return ok;
}

}  // namespace Vesk
