/*
 * Turns a track's XML text into a checked `TrackDescription`. `Read` fetches the text and passes
 * it to `Parse`, which builds the object and lets `Load` fill it section by section, stopping at
 * the first fault. Callers get either a complete description or null, and the message gains a
 * prefix at each level on its way out. The stored XML nodes are handles into the document the
 * description owns, so they are valid only while it lives.
 */
#include "game/tracks/TrackDescription.h"

#include <cmath>

#include "platform/files/FileUtils.h"

namespace Vesk {

namespace {

// Descriptions are small hand-written files; anything larger is not one.
constexpr std::size_t kMaxDescriptionBytes = 1u << 20;

// Reads an optional number; false (with a message) when present but not a finite number.
bool OptionalNumber(const pugi::xml_node& element, const char* name, double& out, std::string& error) {
    // An absent attribute succeeds and leaves `out` untouched, so the default the caller put there
    // beforehand stands.
    pugi::xml_attribute attribute = element.attribute(name);
    if (!attribute) return true;
    const char* text = attribute.value();
    char* end = nullptr;
    double value = std::strtod(text, &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    // The whole text must be used up: "12 " gives 12, while "12px" stops at the `p` and is
    // refused, as is an empty value. `strtod` also accepts "nan" and "inf", hence the finite
    // check.
    if (end == text || !end || *end != '\0' || !std::isfinite(value)) {
        error = std::string("`") + element.name() + "` attribute `" + name + "` is not a number: \"" + text +
                "\"";
        return false;
    }
    out = value;
    return true;
}

// Bot numbers: an absent or unreadable value is 0.
double LenientNumber(const pugi::xml_node& element, const char* name) {
    // A missing attribute reads as an empty string, from which `strtod` converts nothing, giving
    // 0. Trailing text is ignored here, so "95000ms" gives 95000.
    const char* text = element.attribute(name).value();
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (end == text || !std::isfinite(value)) return 0;
    return value;
}

// Fills one pole of `line`, whose element name goes into the message, as in "`start` has no
// `leftPole`". Without a `scale` the record keeps its default of 1.
bool ReadPole(const pugi::xml_node& line, const char* which, PoleRecord& out, std::string& error) {
    pugi::xml_node pole = line.child(which);
    if (!pole) {
        error = std::string("`") + line.name() + "` has no `" + which + "`";
        return false;
    }
    if (!pole.attribute("json") || !pole.attribute("atlas")) {
        error = std::string("`") + line.name() + "` `" + which + "` needs both `json` and `atlas`";
        return false;
    }
    out.json = pole.attribute("json").value();
    out.atlas = pole.attribute("atlas").value();
    return OptionalNumber(pole, "scale", out.scale, error);
}

}  // namespace

std::unique_ptr<TrackDescription> TrackDescription::Read(const std::string& path,
                                                         const std::string& trackFolder, double aspect,
                                                         std::string* error) {
    std::string text;
    if (!platform::ReadFile(path, text, kMaxDescriptionBytes)) {
        if (error) *error = "Track description cannot be read: " + path;
        return nullptr;
    }
    std::string why;
    auto description = Parse(text, trackFolder, aspect, &why);
    // `why` is kept locally so that a caller may pass a null `error`. The result reads like
    // "<path>: Invalid track description: no `layers`".
    if (!description && error) *error = path + ": " + why;
    return description;
}

std::unique_ptr<TrackDescription> TrackDescription::Parse(std::string_view text,
                                                          const std::string& trackFolder, double aspect,
                                                          std::string* error) {
    auto description = std::unique_ptr<TrackDescription>(new TrackDescription());
    std::string why;
    // `load_buffer` parses its own copy, so `text` need not outlive this call.
    pugi::xml_parse_result parsed = description->doc_.load_buffer(text.data(), text.size());
    if (!parsed) {
        why = std::string("not XML (") + parsed.description() + " at byte " + std::to_string(parsed.offset) +
              ")";
    } else if (!(aspect > 0) || !std::isfinite(aspect)) {
        // The positions are divided by this number. The negated comparison above also refuses NaN,
        // which a plain `aspect <= 0` would let through.
        why = "the aspect coefficient must be above 0";
    } else if (description->Load(trackFolder, aspect, why)) {
        return description;
    }
    if (error) *error = "Invalid track description: " + why;
    return nullptr;
}

// Fills the members in document terms and converts positions by `a`. A false return leaves the
// object partly filled, so `Parse` discards it.
bool TrackDescription::Load(const std::string& trackFolder, double a, std::string& error) {
    root_ = doc_.document_element();
    // The comma expression stores the message and then yields false; the same form is used for the
    // faults below.
    if (!root_) return error = "no root element", false;
    script_ = root_.attribute("script").value();
    // These values are only checked, not kept: readers take them from `Root()`, and a bad number
    // should fail here rather than there.
    for (const char* name : {"ax", "ay", "x", "y", "localZ", "scale"}) {
        double ignored = 0;
        if (!OptionalNumber(root_, name, ignored, error)) return false;
    }

    if (pugi::xml_node camera = root_.child("camera")) {
        camera_.xml = camera;
        // Attributes left out keep the defaults of `CameraDescription`, and the band is compared
        // after that merge. Giving only `minY` as 40 therefore fails, because `maxY` is still 36.
        // Nothing here is divided by `a`.
        if (!OptionalNumber(camera, "x", camera_.x, error) ||
            !OptionalNumber(camera, "y", camera_.y, error) ||
            !OptionalNumber(camera, "z", camera_.z, error) ||
            !OptionalNumber(camera, "minY", camera_.minY, error) ||
            !OptionalNumber(camera, "maxY", camera_.maxY, error) ||
            !OptionalNumber(camera, "ax", camera_.ax, error) ||
            !OptionalNumber(camera, "ay", camera_.ay, error) ||
            !OptionalNumber(camera, "localZ", camera_.localZ, error) ||
            !OptionalNumber(camera, "scale", camera_.scale, error))
            return false;
        // The follow divides by the band; an empty band has no meaning.
        if (!(camera_.maxY > camera_.minY)) return error = "`camera` needs `maxY` above `minY`", false;
    }

    if (pugi::xml_node sky = root_.child("sky")) {
        // With one of the three colours missing the sky stays unset and no error is raised, even
        // if the others are malformed.
        if (sky.attribute("red") && sky.attribute("green") && sky.attribute("blue")) {
            double rgb[3] = {0, 0, 0};
            const char* names[3] = {"red", "green", "blue"};
            for (int i = 0; i < 3; ++i) {
                if (!OptionalNumber(sky, names[i], rgb[i], error)) return false;
                if (rgb[i] < 0 || rgb[i] > 255)
                    return error = std::string("`sky` `") + names[i] + "` is outside 0 to 255", false;
            }
            // The range was checked first, so rounding stays within a byte: 127.5 becomes 128 and
            // 255 stays 255.
            auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(v)); };
            sky_ = platform::Color{byte(rgb[0]), byte(rgb[1]), byte(rgb[2]), 255};
        }
    }

    pugi::xml_node layers = root_.child("layers");
    if (!layers) return error = "no `layers`", false;
    bool gameplay = false;
    for (pugi::xml_node child : layers.children()) {
        // Comments and text between the elements are nodes too and are passed over.
        if (child.type() != pugi::node_element) continue;
        LayerDescription layer;
        layer.xml = child;
        layer.name = child.attribute("name") ? child.attribute("name").value() : "Layer";
        if (!child.attribute("x") || !child.attribute("y"))
            return error = "layer \"" + layer.name + "\" needs both `x` and `y`", false;
        if (!OptionalNumber(child, "x", layer.x, error) || !OptionalNumber(child, "y", layer.y, error) ||
            !OptionalNumber(child, "z", layer.z, error))
            return false;
        // Only the position is scaled: with `a` at 1.25 an `x` of 100 becomes 80, while `z` stays
        // as written.
        layer.x /= a;
        layer.y /= a;
        // One layer with this name is enough; repeated names are accepted, and layers keep their
        // order in the file.
        gameplay = gameplay || layer.name == "Gameplay";
        layers_.push_back(layer);
    }
    if (!gameplay) return error = "no layer named \"Gameplay\"", false;

    if (pugi::xml_node bots = root_.child("bots")) {
        for (pugi::xml_node child : bots.children()) {
            if (child.type() != pugi::node_element) continue;
            std::string file = child.attribute("file").value();
            if (file.empty()) return error = "a `bots` entry has no `file`", false;
            // Recordings live in the track's folder; a path out of it is not one of them.
            if (file.front() == '/' || file.find("..") != std::string::npos)
                return error = "a `bots` entry leaves the track folder: " + file, false;
            BotEntry entry;
            // The two strings are joined as they are, so `trackFolder` has to end with a slash.
            entry.file = trackFolder + file;
            entry.time = LenientNumber(child, "time");
            entry.score = LenientNumber(child, "score");
            entry.difficulty = LenientNumber(child, "difficulty");
            // Only the exact text "true" counts; "1" or "True" leaves the entry not pending.
            entry.pending = std::string(child.attribute("pending").value()) == "true";
            bots_.push_back(entry);
        }
    }

    pugi::xml_node start = root_.child("start");
    pugi::xml_node finish = root_.child("finish");
    if (!start) return error = "no `start`", false;
    if (!finish) return error = "no `finish`", false;
    // Defaults are in written units, like the attributes that may replace them, because both go
    // through the division at the end.
    start_.x = 17;
    start_.y = 20;
    finish_.x = 250;
    finish_.y = 20;
    if (!OptionalNumber(start, "x", start_.x, error) || !OptionalNumber(start, "y", start_.y, error) ||
        !OptionalNumber(finish, "x", finish_.x, error) || !OptionalNumber(finish, "y", finish_.y, error))
        return false;
    if (!ReadPole(start, "leftPole", start_.left, error) ||
        !ReadPole(start, "rightPole", start_.right, error) ||
        !ReadPole(finish, "leftPole", finish_.left, error) ||
        !ReadPole(finish, "rightPole", finish_.right, error))
        return false;

    // The podium's defaults are the finish's values as written, before the division.
    podiumX_ = finish_.x + 20;
    podiumY_ = finish_.y;
    if (pugi::xml_node podium = root_.child("podium")) {
        if (!OptionalNumber(podium, "x", podiumX_, error) || !OptionalNumber(podium, "y", podiumY_, error))
            return false;
    }
    // Each position is divided once, after the podium took its defaults. With no positions given
    // and `a` at 1.25, the finish `x` goes from 250 to 200 and the podium `x` from 270 to 216;
    // dividing the finish earlier would add 20 written units to a converted value.
    podiumX_ /= a;
    podiumY_ /= a;
    start_.x /= a;
    start_.y /= a;
    finish_.x /= a;
    finish_.y /= a;
    return true;
}

}  // namespace Vesk
