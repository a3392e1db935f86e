/*
 * Reads the allowed ranges of each track from XML and tests recordings against them, gathering
 * every finding as a line of text for the caller. ReadRecordingRanges yields the map whose values
 * fit RecordingExpectation::range. CheckRecording works in stages: text that does not parse, that
 * RunFile::Check faults or that holds no frames returns at once, and only a usable run goes on to
 * the header, frame and end point comparisons, whose problems add up. CheckBotList stands apart
 * and looks at file names alone. Nothing is kept between calls.
 */
#include "game/datacheck/RecordingCheck.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>

#include "game/runs/RunFile.h"

namespace Vesk::datacheck {

namespace {

// Rounds to three decimals, then trims: 12.500 becomes 12.5 and 3.000 becomes 3. The decimal point
// stops the zero trimming, so 100.000 gives 100 and not 1.
std::string Number(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", v);
    std::string text = buffer;
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// True only when the attribute exists and its whole text is one finite number: "12s" fails because
// strtod stops at the s. A failed read may still have written to `out`, so the result must be
// checked before the value is used.
bool ReadNumber(const pugi::xml_node& node, const char* name, double& out) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) return false;
    const std::string text = attribute.value();
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && std::isfinite(out);
}

// Three decimals, as the files are written.
bool Same(double a, double b) {
    // Half of the last written decimal: 1.2340 and 1.2344 count as the same, 1.234 and 1.235 do
    // not.
    return std::fabs(a - b) < 0.0005;
}

}  // namespace

std::map<std::string, RecordingRange> ReadRecordingRanges(const pugi::xml_document& doc,
                                                          std::vector<std::string>& problems) {
    std::map<std::string, RecordingRange> ranges;
    for (const pugi::xml_node node : doc.document_element().children("track")) {
        const std::string key =
            std::string(node.attribute("area").value()) + "/" + node.attribute("track").value();
        RecordingRange r;
        // The chain stops at the first attribute that fails and the later fields keep their zeros.
        // That does no harm, since an element with `ok` false is dropped below.
        bool ok = ReadNumber(node, "firstX", r.firstX) && ReadNumber(node, "minTime", r.minTime) &&
                  ReadNumber(node, "maxTime", r.maxTime) && ReadNumber(node, "minScore", r.minScore) &&
                  ReadNumber(node, "maxScore", r.maxScore);
        // firstY is a list split at white space: "0.5 0.75" allows either height. A word that is
        // no number is still pushed, but it clears `ok` and so drops the whole element.
        std::istringstream heights(node.attribute("firstY").value());
        for (std::string word; heights >> word;) {
            char* end = nullptr;
            const double y = std::strtod(word.c_str(), &end);
            if (!end || *end != '\0' || !std::isfinite(y)) ok = false;
            r.firstY.push_back(y);
        }
        // Equal bounds pass, which pins a time or score to a single value.
        if (!ok || r.firstY.empty() || r.minTime > r.maxTime || r.minScore > r.maxScore) {
            problems.push_back("track " + key +
                               ": firstX, firstY, minTime, maxTime, minScore and maxScore must be "
                               "numbers, each minimum at most its maximum");
            continue;
        }
        // emplace does not overwrite, so when a key comes twice the first element's range stays in
        // force.
        if (!ranges.emplace(key, r).second) problems.push_back("track " + key + " is listed twice");
    }
    return ranges;
}

std::vector<std::string> CheckRecording(std::string_view text, const RecordingExpectation& expected) {
    std::vector<std::string> problems;
    std::string error;
    const auto parsed = RunFile::Parse(text, error);
    if (!parsed) return {"not a run file: " + error};
    const std::vector<std::string> faults = RunFile::Check(*parsed);
    if (!faults.empty()) {
        for (const std::string& fault : faults) {
            // Leading tabs are cut so that the fault reads on behind the prefix. For a fault that
            // is empty or only tabs the search gives npos, which substr would throw on, so the
            // text is then taken from 0.
            const auto start = fault.find_first_not_of('\t');
            problems.push_back("not a sound run file: " +
                               fault.substr(start == std::string::npos ? 0 : start));
        }
        return problems;
    }
    const CheckedRun run = RunFile::Frames(*parsed);
    // front() and back() are used further down and need at least one frame.
    if (run.frames.empty()) return {"holds no frames"};

    // The header against the description's entry, which is what the race uses.
    if (!Same(run.time, expected.entryTime))
        problems.push_back("header time " + Number(run.time) + " differs from the description's " +
                           Number(expected.entryTime));
    if (!Same(run.score, expected.entryScore))
        problems.push_back("header score " + Number(run.score) + " differs from the description's " +
                           Number(expected.entryScore));
    if (expected.range) {
        const RecordingRange& r = *expected.range;
        if (run.time < r.minTime || run.time > r.maxTime)
            problems.push_back("time " + Number(run.time) + " is outside " + Number(r.minTime) + " to " +
                               Number(r.maxTime));
        // The bounds are inclusive and have no tolerance. The comparison with floor rejects
        // fractions, so 12.5 is reported even in a range of 0 to 20.
        if (run.score < r.minScore || run.score > r.maxScore || run.score != std::floor(run.score))
            problems.push_back("score " + Number(run.score) + " is not a whole number from " +
                               Number(r.minScore) + " to " + Number(r.maxScore));
    }

    // Frames: every field, in time order, states and time scales as the recorder writes them.
    double previous = -1;
    // Counts the reports of all frames together, not per frame or per kind. Problems pushed
    // straight into `problems`, such as those of the header and the first frame, do not use up the
    // five.
    int reported = 0;
    auto report = [&](std::size_t index, const std::string& what) {
        // One bad recording should not bury the rest of the report.
        if (++reported <= 5) problems.push_back("frame " + std::to_string(index + 1) + ": " + what);
    };
    for (std::size_t i = 0; i < run.frames.size(); ++i) {
        const RunFrame& f = run.frames[i];
        // An incomplete frame is left before `previous` is updated, so the next one is compared
        // with the last complete frame.
        if (f.fields != RunFrame::All) {
            report(i, "lacks one of x, y, t, a, aF");
            continue;
        }
        // Times must rise strictly; two equal times are reported as well. The first frame has no
        // predecessor and gets its own test after the loop.
        if (i > 0 && !(f.t > previous))
            report(i, "t " + Number(f.t) + " does not follow " + Number(previous));
        // Moves on even after a bad time, so one jump gives one report: with 0, 5, 3, 4 only the 3
        // is named, because 4 is then compared with 3.
        previous = f.t;
        if (f.a < 1 || f.a > 5) report(i, "a " + std::to_string(f.a) + " is not 1 to 5");
        if (f.a == 5 && !Same(f.aF, 1)) report(i, "aF " + Number(f.aF) + " in a fall-down frame (must be 1)");
        // The limits are widened by half a thousandth to allow for rounding in the file: 0.6996
        // passes, 0.699 does not.
        if (f.aF < kMinAnimationFactor - 0.0005 || f.aF > kMaxAnimationFactor + 0.0005)
            report(i, "aF " + Number(f.aF) + " is outside " + Number(kMinAnimationFactor) + " to " +
                          Number(kMaxAnimationFactor));
    }

    // The tests from here on also run when the loop passed over the first or last frame as
    // incomplete.
    const RunFrame& first = run.frames.front();
    if (!Same(first.t, 0)) problems.push_back("first frame: t " + Number(first.t) + " (must be 0)");
    if (first.a != 1) problems.push_back("first frame: a " + std::to_string(first.a) + " (must be 1)");
    // The message spells out 0.7 itself, so it has to change together with kMinAnimationFactor.
    if (!Same(first.aF, 1) && !Same(first.aF, kMinAnimationFactor))
        problems.push_back("first frame: aF " + Number(first.aF) + " (must be 1 or 0.7)");
    if (!Same(first.x, expected.startX))
        problems.push_back("first frame: x " + Number(first.x) + " is not the start line's " +
                           Number(expected.startX));
    if (expected.range) {
        const RecordingRange& r = *expected.range;
        if (!Same(first.x, r.firstX))
            problems.push_back("first frame: x " + Number(first.x) + " (must be " + Number(r.firstX) + ")");
        // One matching height is enough. The loop still visits all of them, because the message
        // lists every allowed value, as in "0.5 or 0.75".
        bool height = false;
        std::string heights;
        for (double y : r.firstY) {
            // The heights are written to three decimals; a hair of rounding is no fault.
            height = height || std::fabs(first.y - y) <= kFirstYTolerance + 1e-9;
            heights += (heights.empty() ? "" : " or ") + Number(y);
        }
        if (!height) problems.push_back("first frame: y " + Number(first.y) + " (must be " + heights + ")");
    }
    // Only stopping short is a problem, running on past the line is not. With the finish at 100 a
    // last x of 98.5 passes and 98.4 is reported.
    if (run.frames.back().x < expected.finishX - kFinishReach)
        problems.push_back("ends at x " + Number(run.frames.back().x) + ", short of the finish line at " +
                           Number(expected.finishX));
    return problems;
}

std::vector<std::string> CheckBotList(const std::vector<std::string>& files) {
    std::vector<std::string> problems;
    std::set<std::string> seen;
    // Each repeat gives a line of its own, so a file named three times is reported twice.
    for (const std::string& file : files)
        if (!seen.insert(file).second) problems.push_back("recording " + file + " is listed twice");
    // The number is padded to two digits, giving bots/bot_01 to bots/bot_06; the names must match
    // exactly, folder included.
    for (int n = 1; n <= 6; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "bots/bot_%02d", n);
        if (!seen.count(name)) problems.push_back(std::string("lists no recording ") + name);
    }
    // Counts distinct names, so a repeated file does not also show up as a surplus one. Too few
    // names need no line here: the loop above has already named those that are absent.
    if (seen.size() > 6)
        problems.push_back("lists " + std::to_string(seen.size()) + " recordings (six expected)");
    return problems;
}

}  // namespace Vesk::datacheck
