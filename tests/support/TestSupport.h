#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/render/Renderer.h"
#include "support/FakeTexture.h"

namespace Vesk::testing {

// Collects every log line while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& Lines() const { return lines_; }
    bool Contains(const std::string& line) const;
    // Index of the first line equal to `line` at or after `from`, or -1.
    int Find(const std::string& line, int from = 0) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

// A fresh temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// What a program run through the shell printed and how it ended.
struct ProgramRun {
    int status = -1;  // exit status, -1 when it did not exit normally
    std::string output;
    // The output split into lines (without their line ends).
    std::vector<std::string> Lines() const;
    bool HasLine(const std::string& line) const;
};

// Runs a shell command line and keeps its standard output (add "2>&1" to keep errors too).
ProgramRun RunCommand(const std::string& commandLine);

// Absolute path under the project's source folder.
std::string SourcePath(const std::string& relative);
// Folder where tests keep pictures and other output for people to look at (created).
std::filesystem::path TestOutputDir();

}  // namespace Vesk::testing
