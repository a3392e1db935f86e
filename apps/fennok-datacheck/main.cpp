// fennok-datacheck [--all] [DIR]: checks the game's data as the game reads it, the hand-written
// data in DIR (default data/game) together with what the build generated. Exit 0 with a summary
// line when every reference resolves; exit 1 with one line naming the first dangling reference
// (--all lists every problem); exit 2 on a bad command line.
#include <cstdio>
#include <string>

#include "game/datacheck/DataCheck.h"

int main(int argc, char** argv) {
    Vesk::datacheck::CheckOptions options;
    bool all = false, dirGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--all") {
            all = true;
        } else if (arg == "-h" || arg == "--help") {
            std::printf("usage: fennok-datacheck [--all] [DIR]   (DIR defaults to data/game)\n");
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "fennok-datacheck: unknown option %s\n", arg.c_str());
            std::fprintf(stderr, "usage: fennok-datacheck [--all] [DIR]   (DIR defaults to data/game)\n");
            return 2;
        } else if (dirGiven) {
            std::fprintf(stderr, "fennok-datacheck: one data folder only\n");
            return 2;
        } else {
            options.dataDir = arg;
            dirGiven = true;
        }
    }
    const auto report = Vesk::datacheck::CheckGameData(options);
    for (const auto& w : report.warnings) std::fprintf(stderr, "warning: %s\n", w.Line().c_str());
    if (!report.Ok()) {
        if (all)
            for (const auto& p : report.problems) std::printf("%s\n", p.Line().c_str());
        else
            std::printf("%s%s\n", report.problems.front().Line().c_str(),
                        report.problems.size() > 1 ? (" (and " + std::to_string(report.problems.size() - 1) +
                                                      " more; --all lists them)")
                                                         .c_str()
                                                   : "");
        return 1;
    }
    std::printf("%s: all references resolve: %s\n", options.dataDir.string().c_str(),
                report.Summary().c_str());
    return 0;
}
