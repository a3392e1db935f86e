#pragma once

#include <functional>
#include <string>

namespace Vesk {

// Runs a command when a file's content changes, checking at most once per interval of frame
// time. The file is read at construction, so what it holds then does not trigger the command.
class FileWatcher {
public:
    // The command gets the new content. An empty path, an empty command or an interval that is
    // not above 0 raises "Incorrect parameters to FileWatcher constructor".
    FileWatcher(std::string filePath, std::function<void(const std::string&)> command,
                double intervalMs = 2500);

    // Once per frame: counts Delta() and, once the interval is reached, reads the file again.
    void Update();

    const std::string& FilePath() const { return filePath_; }
    const std::string& Contents() const { return fileContents_; }

    // Larger files are read only up to this many bytes.
    static constexpr std::size_t kMaxBytes = 1 << 20;

private:
    std::string ReadFile() const;

    std::string filePath_;
    std::function<void(const std::string&)> command_;
    double interval_;
    double counter_ = 0;
    std::string fileContents_;
};

}  // namespace Vesk
