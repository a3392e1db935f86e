/*
 * Shared helpers for tests: capturing log lines, temporary folders, running shell commands and
 * finding project paths. LogCapture and TempDir undo their effect in their destructors, so nested
 * captures must end in reverse order.
 */
#include "TestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace Vesk::testing {

LogCapture::LogCapture() {
    // The sink holds `this`, so the object must stay where it is while capturing. Lines are
    // copied, as a view may not outlive the call.
    previous_ = SetLogSink([this](std::string_view line) { lines_.emplace_back(line); });
}

LogCapture::~LogCapture() {
    SetLogSink(std::move(previous_));
}

bool LogCapture::Contains(const std::string& line) const {
    return Find(line) >= 0;
}

int LogCapture::Find(const std::string& line, int from) const {
    for (int i = from; i < static_cast<int>(lines_.size()); ++i)
        if (lines_[static_cast<std::size_t>(i)] == line) return i;
    return -1;
}

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("fennok-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
        // create_directory returns false when the folder already exists, and another name is
        // tried.
        if (std::filesystem::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> ProgramRun::Lines() const {
    std::vector<std::string> lines;
    std::string current;
    for (char c : output) {
        if (c == '\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // Keeps a last line without a line end: "a\n\nb" gives "a", "" and "b".
    if (!current.empty()) lines.push_back(current);
    return lines;
}

bool ProgramRun::HasLine(const std::string& line) const {
    for (const auto& l : Lines())
        if (l == line) return true;
    return false;
}

ProgramRun RunCommand(const std::string& commandLine) {
    ProgramRun run;
    FILE* pipe = popen(commandLine.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    // Called after reading to the end, so the command is never cut off while writing.
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string SourcePath(const std::string& relative) {
    return std::string(FENNOK_SOURCE_DIR) + "/" + relative;
}

std::filesystem::path TestOutputDir() {
    std::filesystem::path dir = FENNOK_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace Vesk::testing
