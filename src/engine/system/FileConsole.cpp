#include "engine/system/FileConsole.h"

#include <cstdlib>

#include "engine/system/Debug.h"
#include "engine/system/TimeCop.h"
#include "engine/system/Util.h"
#include "platform/Log.h"

namespace Vesk {

std::optional<std::string> FileConsole::DefaultPath(const char* home) {
    if (!home || !*home) return std::nullopt;
    return std::string(home) + "/VantorGames/Fennok/data/console.txt";
}

std::unique_ptr<FileConsole> FileConsole::CreateForThisRun() {
    if (!Debug::IsDevelopmentVersion()) return nullptr;
    auto path = DefaultPath(std::getenv("HOME"));
    if (!path) return nullptr;
    return std::make_unique<FileConsole>(*path, 1000);
}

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
}

void FileConsole::Register(const std::string& name, const std::string& usage, Handler handler) {
    if (name.empty() || !handler) return;
    commands_[name] = Command{usage, std::move(handler)};
}

void FileConsole::Update() {
    watcher_.Update();
}

int FileConsole::RunText(const std::string& text) {
    int accepted = 0;
    int lines = 0;
    std::size_t start = 0;
    while (start < text.size()) {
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
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return true;
    line.erase(0, first);
    if (line.rfind("#", 0) == 0 || line.rfind("--", 0) == 0) return true;

    ConsoleInput in;
    const auto nameEnd = line.find_first_of(" \t");
    in.name = line.substr(0, nameEnd);
    if (nameEnd != std::string::npos) in.rest = line.substr(nameEnd + 1);
    in.args = Split(in.rest, " \t");

    auto it = commands_.find(in.name);
    if (it == commands_.end()) {
        Log("CONSOLE: unknown command refused: " + in.name);
        return false;
    }
    // Handlers are the game's own code; what leaves them is the console's failure, not the frame's.
    bool ok = false;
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
