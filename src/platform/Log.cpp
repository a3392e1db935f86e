/*
 * Passes log lines to a replaceable sink, or to standard output without one.
 */
#include "platform/Log.h"

#include <cstdio>

namespace Vesk {

namespace {
LogSink& Sink() {
    static LogSink sink;
    return sink;
}
}  // namespace

void Log(std::string_view line) {
    auto& sink = Sink();
    if (sink) {
        sink(line);
        return;
    }
    // Written by length, since a string view need not end in a zero byte.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

LogSink SetLogSink(LogSink sink) {
    LogSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

}  // namespace Vesk
