#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Vesk {

// Writes one log line (a line end is added) to standard output, or to the sink a test installed.
void Log(std::string_view line);

// Replaces where log lines go; an empty function restores standard output. Returns the previous sink.
using LogSink = std::function<void(std::string_view)>;
LogSink SetLogSink(LogSink sink);

}  // namespace Vesk
