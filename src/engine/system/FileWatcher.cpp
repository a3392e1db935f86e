/*
 * Compares a file's whole text with the copy kept from the last read and hands the new text to a
 * callback when they differ. The constructor stores the first copy; Update() paces the later reads
 * by frame time.
 */
#include "engine/system/FileWatcher.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"

namespace Vesk {

FileWatcher::FileWatcher(std::string filePath, std::function<void(const std::string&)> command,
                         double intervalMs)
    : filePath_(std::move(filePath)), command_(std::move(command)), interval_(intervalMs) {
    if (filePath_.empty() || !command_ || !(interval_ > 0) || !std::isfinite(interval_))
        throw Error("Incorrect parameters to FileWatcher constructor");
    fileContents_ = ReadFile();
}

void FileWatcher::Update() {
    const double delta = Delta();
    if (std::isfinite(delta) && delta > 0) counter_ += delta;
    if (counter_ < interval_) return;
    // The excess stays in the counter: an interval of 1000 and a delta of 2500 leave 1500, so the
    // next Update() checks again.
    counter_ -= interval_;
    const std::string last = std::move(fileContents_);
    fileContents_ = ReadFile();
    if (fileContents_ != last) command_(fileContents_);
}

std::string FileWatcher::ReadFile() const {
    std::ifstream in(filePath_, std::ios::binary);
    // A file that cannot be opened counts as empty text.
    if (!in) return "";
    std::string text;
    char buf[4096];
    while (in && text.size() < kMaxBytes) {
        in.read(buf, static_cast<std::streamsize>(std::min(sizeof buf, kMaxBytes - text.size())));
        text.append(buf, static_cast<std::size_t>(in.gcount()));
    }
    return text;
}

}  // namespace Vesk
