/*
 * Converts runs between their text form and frames. Reading has three stages: Parse accepts the
 * syntax and keeps whatever names it meets, Check lists everything the current format does not
 * allow, and Frames copies the entries into RunFrame values. Read chains the three and logs a
 * failure; Frames does not validate, so Check has to come back empty before it is used. Write and
 * ConvertFromVersion0 share HeaderBody and FrameLine, so the names written there must stay in step
 * with those that Check and Frames accept.
 */
#include "game/runs/RunFile.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/Error.h"
#include "engine/core/Value.h"
#include "platform/Log.h"

namespace Vesk {

namespace {

bool IsNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A cursor over the text with a sticky error: once something fails every later step fails too.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }
    bool AtEnd() const { return pos_ >= text_.size(); }
    // Gives a zero character at the end of the text, so loops such as the digit scan in Number
    // stop there without a separate end test.
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    char PeekAt(std::size_t ahead) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
    void Advance() {
        if (!AtEnd()) ++pos_;
    }
    std::size_t Pos() const { return pos_; }
    void Seek(std::size_t pos) { pos_ = pos; }

    void Fail(const std::string& what) {
        if (Failed()) return;
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        error_ = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
    }

    // White space and "--" comments up to the end of their line.
    void Skip() {
        while (!AtEnd()) {
            char c = Peek();
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                Advance();
            } else if (c == '-' && PeekAt(1) == '-') {
                while (!AtEnd() && Peek() != '\n') Advance();
            } else {
                break;
            }
        }
    }

    // Callers test IsNameStart first; without that test this would also take a leading digit, or
    // return an empty name, which elsewhere marks a positional entry.
    std::string Name() {
        std::size_t start = pos_;
        while (!AtEnd() && IsNameChar(Peek())) Advance();
        return std::string(text_.substr(start, pos_ - start));
    }

    // Walks the accepted grammar by hand before converting, because from_chars alone would also
    // take forms such as "inf", "nan" or ".5". A number that gets through is therefore finite. An
    // optional minus, digits, a fraction and an exponent are allowed; a leading plus is not.
    bool Number(double& out) {
        std::size_t start = pos_;
        if (Peek() == '-') Advance();
        if (!IsDigit(Peek())) {
            Fail("expected a number");
            return false;
        }
        while (IsDigit(Peek())) Advance();
        if (Peek() == '.') {
            Advance();
            if (!IsDigit(Peek())) {
                Fail("expected digits after the point");
                return false;
            }
            while (IsDigit(Peek())) Advance();
        }
        if (Peek() == 'e' || Peek() == 'E') {
            Advance();
            if (Peek() == '+' || Peek() == '-') Advance();
            if (!IsDigit(Peek())) {
                Fail("expected digits of the exponent");
                return false;
            }
            while (IsDigit(Peek())) Advance();
        }
        const char* first = text_.data() + start;
        const char* last = text_.data() + pos_;
        auto [ptr, ec] = std::from_chars(first, last, out);
        // A value such as 1e999 fits the grammar but not a double. The position goes back to the
        // start of the number so that the message points at it and not behind it.
        if (ec != std::errc() || ptr != last) {
            pos_ = start;
            Fail("number out of range");
            return false;
        }
        return true;
    }

    // After an entry: a separator (";" or ","), or the closing "}". True when the table goes on.
    bool Separator() {
        Skip();
        if (Peek() == ';' || Peek() == ',') {
            Advance();
            Skip();
            // One separator may stand before the closing brace: "{1;2;}" ends after 2. A second
            // one in a row, or the end of the text, answers true here, and the next attempt to
            // read an entry then reports the error.
            return Peek() != '}';
        }
        if (Peek() == '}') return false;
        Fail("expected \";\", \",\" or \"}\"");
        return false;
    }

    bool Expect(char c, const char* what) {
        if (Peek() != c) {
            Fail(std::string("expected ") + what);
            return false;
        }
        Advance();
        return true;
    }

    // A frame: "{" entries of numbers "}".
    void Frame(std::vector<RunText::FrameEntry>& out) {
        if (!Expect('{', "\"{\"")) return;
        Skip();
        // Counts unnamed entries only: in {x=1;5;y=2;6} the 5 gets position 1 and the 6 position
        // 2. Names are not judged here, so that Check can report all the wrong ones together.
        int position = 0;
        bool more = Peek() != '}';
        while (more && !Failed()) {
            RunText::FrameEntry e;
            if (IsNameStart(Peek())) {
                e.name = Name();
                Skip();
                if (!Expect('=', "\"=\"")) return;
                Skip();
            } else {
                e.position = ++position;
            }
            // Refusing a table inside a frame keeps the nesting at two levels, so the reader needs
            // no recursion.
            if (Peek() == '{') {
                Fail("a frame holds numbers only");
                return;
            }
            if (!Number(e.value)) return;
            out.push_back(std::move(e));
            more = Separator();
        }
        // The loop ends either at the closing brace or on an error; the brace is consumed only in
        // the first case.
        if (!Failed()) Expect('}', "\"}\"");
    }

    // The run's table: named numbers and positional numbers or frames.
    void RunTable(std::vector<RunText::Entry>& out) {
        if (!Expect('{', "\"{\"")) return;
        Skip();
        // Numbers and frames without a name share this count, so a stray number shifts the
        // positions of the frames after it.
        int position = 0;
        bool more = Peek() != '}';
        while (more && !Failed()) {
            RunText::Entry e;
            if (IsNameStart(Peek())) {
                e.name = Name();
                Skip();
                if (!Expect('=', "\"=\"")) return;
                Skip();
                // A frame must be positional. Because of this refusal, later code can take the
                // number of a named entry without looking at isFrame.
                if (Peek() == '{') {
                    Fail("a named entry of the run holds a number");
                    return;
                }
                if (!Number(e.number)) return;
            } else {
                e.position = ++position;
                if (Peek() == '{') {
                    e.isFrame = true;
                    Frame(e.frame);
                } else {
                    Number(e.number);
                }
                // Frame and Number report their failures through the reader's error, so it is
                // tested before the entry is stored.
                if (Failed()) return;
            }
            out.push_back(std::move(e));
            more = Separator();
        }
        if (!Failed()) Expect('}', "\"}\"");
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::string error_;
};

// Rounds to thousandths, 12.34567 to "12.346", so a run that is written and read again can differ
// slightly from the recorded one.
std::string Fixed3(double v) {
    if (!std::isfinite(v)) v = 0;  // keeps the file readable whatever the recorder produced
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

// The names HeaderBody writes. A new header line has to be added here too, or Check refuses the
// file that contains it.
bool IsHeaderName(const std::string& n) {
    return n == "time" || n == "score" || n == "formatVersion" || n == "recordedAt";
}

// The field names FrameLine writes. Frames of version 0 use longer names for three of them, which
// ConvertFromVersion0 translates.
bool IsFrameField(const std::string& n) {
    return n == "x" || n == "y" || n == "t" || n == "a" || n == "aF";
}

int ToState(double v) {
    // The bounds are tested before rounding so that the result fits an int; anything outside them,
    // or not finite, becomes state 0. Halves round away from zero: 2.5 gives 3.
    if (!std::isfinite(v) || v < -1e9 || v > 1e9) return 0;
    return static_cast<int>(std::lround(v));
}

// The lines of a text as a line reader gives them: a final line end adds no empty line.
std::vector<std::string_view> FirstLines(std::string_view text, std::size_t count) {
    // The views point into `text`, which must outlive the result. For "a", a carriage return, a
    // line feed, "b" and a line feed, the lines are "a" and "b".
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size() && lines.size() < count) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        // For a last line without a line end this lands one past the size, which ends the loop.
        start = end + 1;
    }
    return lines;
}

}  // namespace

// Answers nothing, with `error` set, when the syntax is wrong or the text is too long. A result
// means only that the text could be read; whether it is a usable run is for Check to say.
std::optional<RunText> RunFile::Parse(std::string_view text, std::string& error, std::size_t maxBytes) {
    error.clear();
    if (text.size() > maxBytes) {
        error =
            "the text has " + std::to_string(text.size()) + " bytes, more than " + std::to_string(maxBytes);
        return std::nullopt;
    }
    Reader r(text);
    RunText run;
    r.Skip();
    if (r.AtEnd()) return run;  // nothing but white space and comments: an empty run
    const std::size_t start = r.Pos();
    // Name takes the whole word, so "returned" is refused while "return{" is accepted. Seeking
    // back makes the error point at the start of the word.
    if (!IsNameStart(r.Peek()) || r.Name() != "return") {
        r.Seek(start);
        r.Fail("expected \"return\"");
        error = r.Error();
        return std::nullopt;
    }
    r.Skip();
    if (r.Peek() == '{') {
        run.kind = RunText::Kind::Table;
        r.RunTable(run.entries);
    } else {
        // A bare number, as in "return 5", is read without complaint so that Check can name it as
        // a wrong type instead of a syntax error.
        run.kind = RunText::Kind::Number;
        r.Number(run.number);
    }
    if (!r.Failed()) {
        r.Skip();
        // The text must hold one value and nothing after it except white space and comments.
        if (!r.AtEnd()) r.Fail("unexpected text after the run");
    }
    if (r.Failed()) {
        error = r.Error();
        return std::nullopt;
    }
    return run;
}

// An empty list means the run is acceptable. An empty run, a bare number or a wrong version ends
// the check with a single line, because the entries could not be judged by these rules; otherwise
// the problems of all entries are collected.
std::vector<std::string> RunFile::Check(const RunText& run) {
    std::vector<std::string> report;
    if (run.kind == RunText::Kind::Empty) {
        report.push_back("\tRun is empty");
        return report;
    }
    if (run.kind == RunText::Kind::Number) {
        report.push_back("\tWrong type: \"number\"");
        return report;
    }
    // When the version is given more than once, the last one counts, here as in
    // ConvertFromVersion0. A file without one is reported as "nil" and refused, which includes
    // version 0 files that carry no version number.
    std::optional<double> version;
    for (const auto& e : run.entries)
        if (e.name == "formatVersion") version = e.number;
    if (!version || *version != FORMAT_VERSION) {
        report.push_back("\tWrong format version: \"" +
                         (version ? FormatNumber(*version) : std::string("nil")) + "\"");
        return report;
    }
    for (const auto& e : run.entries) {
        if (!e.name.empty()) {
            if (!IsHeaderName(e.name))
                report.push_back("\tInvalid id: \"" + e.name + "\" for type: \"string\"");
            continue;
        }
        // A positional entry of the run has to be a frame, and inside a frame it is the other way
        // round: each value needs one of the known names. A frame with no entries passes.
        if (!e.isFrame) {
            report.push_back("\tInvalid value type: \"number\" for id: \"" + std::to_string(e.position) +
                             "\" with value: \"" + FormatNumber(e.number) + "\"");
            continue;
        }
        for (const auto& f : e.frame) {
            if (f.name.empty()) {
                report.push_back("\tInvalid property type: \"number\" (" + std::to_string(f.position) +
                                 ") or invalid propertyValue type: \"number\" (" + FormatNumber(f.value) +
                                 ")");
            } else if (!IsFrameField(f.name)) {
                report.push_back("\tInvalid property: \"" + f.name + "\"");
            }
        }
    }
    return report;
}

// Expects a run that Check has passed, and skips what it does not recognise without a word. A
// header or field that appears twice keeps its last value.
CheckedRun RunFile::Frames(const RunText& run) {
    CheckedRun out;
    for (const auto& e : run.entries) {
        if (e.name == "time") out.time = e.number;
        if (e.name == "score") out.score = e.number;
        if (e.name == "recordedAt") out.recordedAt = e.number;
        if (!e.name.empty() || !e.isFrame) continue;
        RunFrame frame;
        // Starts from no bits, so that the mask tells which fields the text gave; a field that is
        // absent keeps the default of RunFrame and its bit stays clear.
        frame.fields = 0;
        for (const auto& f : e.frame) {
            if (f.name == "x")
                frame.x = f.value, frame.fields |= RunFrame::X;
            else if (f.name == "y")
                frame.y = f.value, frame.fields |= RunFrame::Y;
            else if (f.name == "t")
                frame.t = f.value, frame.fields |= RunFrame::T;
            else if (f.name == "a")
                frame.a = ToState(f.value), frame.fields |= RunFrame::A;
            else if (f.name == "aF")
                frame.aF = f.value, frame.fields |= RunFrame::AF;
        }
        out.frames.push_back(frame);
    }
    return out;
}

std::string RunFile::CorruptionReport(const std::vector<std::string>& problems,
                                      const std::string& fileForReport,
                                      std::optional<std::string_view> text) {
    std::string out = "\nSavedRun:CheckRunSafety: Run corrupted. (" + fileForReport + ")\n\t";
    for (const auto& line : problems) out += "\n" + line;
    if (text) {
        out += "\n\tFirst lines of the file:\n\t";
        // In a file made by Write the first eight lines are the comment and the header, so eleven
        // lines also show the first three frames.
        for (auto line : FirstLines(*text, 11)) {
            out += "\n\t\t";
            out += line;
        }
    }
    return out;
}

std::optional<CheckedRun> RunFile::Read(std::string_view text, const std::string& fileForReport,
                                        std::size_t maxBytes) {
    std::string error;
    // A syntax error is logged with its position, and a failed check with the full report. The
    // caller gets the same empty answer for both, so the log is where they can be told apart.
    std::optional<RunText> run = Parse(text, error, maxBytes);
    if (!run) {
        Log("SavedRun: Could not read run (" + fileForReport + "): " + error);
        return std::nullopt;
    }
    std::vector<std::string> problems = Check(*run);
    if (!problems.empty()) {
        Log(CorruptionReport(problems, fileForReport, text));
        return std::nullopt;
    }
    return Frames(*run);
}

// Writes all five fields whatever the frame's mask says, so a field that was absent when read
// comes back as present. For x 1, y 2.5, t 0.1, a 3 and aF 0 the line is
// {x=1.000;y=2.500;t=0.100;a=3;aF=0.000};
std::string RunFile::FrameLine(const RunFrame& f) {
    return "{x=" + Fixed3(f.x) + ";y=" + Fixed3(f.y) + ";t=" + Fixed3(f.t) + ";a=" + std::to_string(f.a) +
           ";aF=" + Fixed3(f.aF) + "};";
}

namespace {

// Lines 2 to 8 of a run text.
std::string HeaderBody(double time, long long score, long long recordedAt) {
    std::string out;
    // The table is left open: the caller appends the frame lines and the closing brace.
    out += "return {\n";
    out += " time          = " + Fixed3(time) + ";\n";
    out += " score         = " + std::to_string(score) + ";\n";
    out += " formatVersion = " + std::to_string(RunFile::FORMAT_VERSION) + ";\n";
    out += " recordedAt    = " + std::to_string(recordedAt) + ";\n";
    out += " \n";
    out += " -- Frames:\n";
    return out;
}

// The text of a comment line after "<key>=": up to the line's last blank for the time, up to the
// next blank for the score.
std::string AfterKey(std::string_view line, std::string_view key, bool toLastBlank) {
    // From "score=300 time=12.5 s" the key "time=" gives "12.5" and "score=" gives "300". Without
    // a blank the rest of the line is taken, and without the key the answer is empty.
    std::size_t at = line.find(key);
    if (at == std::string_view::npos) return "";
    std::string_view rest = line.substr(at + key.size());
    std::size_t end;
    if (toLastBlank) {
        end = rest.find_last_of(" \t");
        if (end == std::string_view::npos) end = rest.size();
    } else {
        end = rest.find_first_of(" \t");
        if (end == std::string_view::npos) end = rest.size();
    }
    return std::string(rest.substr(0, end));
}

}  // namespace

std::string RunFile::Header(double time, long long score, const std::string& trackKey, long long recordedAt) {
    std::string key = trackKey;
    // The key stands in a comment line; a line end in it would push text into the run itself.
    for (char& c : key)
        if (c == '\n' || c == '\r') c = ' ';
    return "-- Saved run for " + key + "\n" + HeaderBody(time, score, recordedAt);
}

// Reads back the first line that Header writes, and needs the prefix at the very start of the
// text. A converted run begins differently and gives an empty key.
std::string RunFile::TrackKeyOf(std::string_view text) {
    constexpr std::string_view prefix = "-- Saved run for ";
    if (!text.starts_with(prefix)) return "";
    std::string_view rest = text.substr(prefix.size());
    return std::string(rest.substr(0, rest.find('\n')));
}

// Answers the new text, or an empty string when the text cannot be parsed or already has the
// current version; both cases are logged. A version other than 0 or the current one raises.
std::string RunFile::ConvertFromVersion0(std::string_view text, long long recordedAt) {
    std::string error;
    std::optional<RunText> run = Parse(text, error);
    if (!run) {
        Log("SavedRun: Could not read run to convert: " + error);
        return "";
    }
    // A run without a version entry counts as version 0.
    double version = 0;
    for (const auto& e : run->entries)
        if (e.name == "formatVersion") version = e.number;
    if (version == FORMAT_VERSION) {
        Log("Current version, no conversion necessary.");
        return "";
    }
    if (version != 0) throw Error("Unknown format version!");

    // For version 0 the time and score are taken from the comment on the first line, not from the
    // table, so Parse does not deliver them and the raw text is searched.
    std::vector<std::string_view> first = FirstLines(text, 1);
    std::string_view line = first.empty() ? std::string_view() : first[0];
    double time = 0, score = 0;
    if (!ParseNumber(AfterKey(line, "time=", true), time) || !std::isfinite(time)) time = 0;
    // The limit keeps the cast to long long below within range; a score that is unreadable or too
    // large becomes 0, and the conversion goes on.
    if (!ParseNumber(AfterKey(line, "score=", false), score) || !std::isfinite(score) ||
        std::fabs(score) > 1e15)
        score = 0;

    std::string out = "-- Saved run (converted from version 0)\n" +
                      HeaderBody(time, static_cast<long long>(score), recordedAt);
    for (const auto& e : run->entries) {
        // Named entries of the old table are dropped, since the new header has been written
        // already, and so are positional numbers, which Check would refuse.
        if (!e.name.empty() || !e.isFrame) continue;
        RunFrame f;
        for (const auto& field : e.frame) {
            if (field.name == "x")
                f.x = field.value;
            else if (field.name == "y")
                f.y = field.value;
            else if (field.name == "time")
                f.t = field.value;
            else if (field.name == "animation")
                f.a = ToState(field.value);
            else if (field.name == "animationFactor")
                f.aF = field.value;
        }
        // Unknown field names were passed over above, and missing fields are written with the
        // defaults of RunFrame.
        out += " " + FrameLine(f) + "\n";
    }
    out += "}\n";
    return out;
}

std::string RunFile::Write(const RunFrames& frames, double time, long long score, const std::string& trackKey,
                           long long recordedAt) {
    std::string out = Header(time, score, trackKey, recordedAt);
    for (const auto& f : frames) out += " " + FrameLine(f) + "\n";
    // Without frames the result is still valid: after the last header entry the reader skips the
    // blank line and the "-- Frames:" comment and finds this brace.
    out += "}\n";
    return out;
}

}  // namespace Vesk
