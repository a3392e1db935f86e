#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/system/FileWatcher.h"

namespace Vesk {

// One line of the console file, split into its command name and arguments.
struct ConsoleInput {
    std::string name;
    std::vector<std::string> args;  // the blank-separated words after the name
    std::string rest;               // everything after the name and its blank, as written
};

// The development console: a watched file whose lines are commands from a fixed set. Nothing in
// the file is evaluated; a line whose command is not registered is logged and refused. Saving
// new content into the file runs it within one interval of frame time.
class FileConsole {
public:
    // Returns true when the command accepted its arguments.
    using Handler = std::function<bool(const ConsoleInput&)>;

    // HOME + "/VantorGames/Fennok/data/console.txt", or nothing when HOME is not set.
    static std::optional<std::string> DefaultPath(const char* home);
    // The console of this run: only for development versions with HOME set, else null.
    static std::unique_ptr<FileConsole> CreateForThisRun();

    // Registers the built-in commands "print", "help", "timecop", and "set" and "get", which write
    // and read a property of an object named by the development globals (CAMERA, ROOT, ...).
    explicit FileConsole(std::string filePath, double intervalMs = 1000);
    // The watcher's command refers back to this object.
    FileConsole(const FileConsole&) = delete;
    FileConsole& operator=(const FileConsole&) = delete;

    // Adds or replaces a command (the game adds its own, such as moving the race camera).
    void Register(const std::string& name, const std::string& usage, Handler handler);
    bool HasCommand(const std::string& name) const { return commands_.count(name) != 0; }

    // Once per frame.
    void Update();

    // Runs every line of a console text; gives the number of commands that were accepted.
    int RunText(const std::string& text);
    // Runs one line; blank lines and comments ("#" or "--") are skipped and count as accepted.
    bool RunLine(const std::string& line);

    // A text longer than this many lines runs only its first lines.
    static constexpr int kMaxLines = 1000;

private:
    struct Command {
        std::string usage;
        Handler handler;
    };

    std::map<std::string, Command> commands_;
    FileWatcher watcher_;
};

}  // namespace Vesk
