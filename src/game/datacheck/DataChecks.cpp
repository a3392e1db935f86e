#include "game/datacheck/DataChecks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace Vesk::datacheck {

namespace {

std::string ReadText(const fs::path& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    return ok ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(Trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(Trim(cur));
    return out;
}

bool ToInt(const std::string& s, int& out) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    out = std::stoi(s);
    return true;
}

bool IsHexColor(const std::string& s) {
    return s.size() == 8 && std::all_of(s.begin(), s.end(),
                                        [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

bool ReadsAsNumber(const std::string& text) {
    const std::string t = Trim(text);
    if (t.empty()) return false;
    std::size_t i = 0;
    if (t[i] == '-' || t[i] == '+') ++i;
    if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        const std::string digits = t.substr(i + 2);
        return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c));
        });
    }
    // Decimal: digits, an optional fraction and exponent, nothing else (no "inf" or "nan").
    bool digits = false;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, digits = true;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, digits = true;
    }
    if (!digits) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
        bool exp = false;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, exp = true;
        if (!exp) return false;
    }
    return i == t.size();
}

std::optional<PngSize> ReadPngSize(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24];
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return std::nullopt;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(sig, sig + 8, h) || std::string(reinterpret_cast<char*>(h + 12), 4) != "IHDR")
        return std::nullopt;
    auto be = [&](int o) { return (h[o] << 24) | (h[o + 1] << 16) | (h[o + 2] << 8) | h[o + 3]; };
    PngSize s{be(16), be(20)};
    if (s.width <= 0 || s.height <= 0) return std::nullopt;
    return s;
}

Problems CheckTextureSets(const fs::path& texturesDir) {
    Problems problems;
    const std::pair<const char*, double> sets[] = {{"1080", 1.0}, {"720", 2.0 / 3.0}, {"540", 0.5}};
    std::map<std::string, std::set<std::string>> files;
    for (auto [name, scale] : sets) {
        const fs::path dir = texturesDir / name;
        if (!fs::is_directory(dir)) {
            problems.push_back("texture set missing: " + dir.string());
            continue;
        }
        if (!fs::is_regular_file(dir / "_"))
            problems.push_back("texture set without its marker \"_\": " + dir.string());
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file() && e.path().filename() != "_")
                files[name].insert(fs::relative(e.path(), dir).generic_string());
    }
    if (!problems.empty()) return problems;
    std::set<std::string> pages;
    for (auto [name, scale] : sets)
        for (const auto& f : files[name]) {
            if (fs::path(f).extension() != ".atlas") continue;
            bool ok = false;
            std::string error;
            if (auto atlas = ParseAtlas(ReadText(texturesDir / name / f, ok), error))
                for (const auto& page : atlas->pages)
                    pages.insert((fs::path(f).parent_path() / page.file).generic_string());
        }
    for (auto [name, scale] : sets) {
        if (files[name] != files["1080"]) {
            for (const auto& f : files["1080"])
                if (!files[name].count(f))
                    problems.push_back(std::string("texture set ") + name + " lacks " + f);
            for (const auto& f : files[name])
                if (!files["1080"].count(f))
                    problems.push_back(std::string("texture set ") + name + " has extra " + f);
        }
        for (const auto& f : files[name]) {
            if (fs::path(f).extension() != ".png") continue;
            auto big = ReadPngSize(texturesDir / "1080" / f);
            auto small = ReadPngSize(texturesDir / name / f);
            if (!small) {
                problems.push_back("not a PNG picture: " + (texturesDir / name / f).string());
                continue;
            }
            if (!big) continue;
            if (pages.count(f))
                continue;  // atlas pages are packed per set; their atlases are checked instead
            const long ew = std::lround(big->width * scale), eh = std::lround(big->height * scale);
            if (std::abs(small->width - ew) > 1 || std::abs(small->height - eh) > 1)
                problems.push_back(std::string("texture ") + name + "/" + f + " is " +
                                   std::to_string(small->width) + "x" + std::to_string(small->height) +
                                   ", expected " + std::to_string(ew) + "x" + std::to_string(eh));
        }
    }
    return problems;
}

std::optional<Atlas> ParseAtlas(const std::string& text, std::string& error) {
    Atlas atlas;
    std::istringstream in(text);
    std::string line, current;
    bool expectPage = true, inPage = false;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string t = Trim(line);
        if (t.empty()) {
            expectPage = true;
            current.clear();
            continue;
        }
        const auto colon = t.find(':');
        if (colon == std::string::npos) {
            if (expectPage) {
                atlas.pages.push_back({t, 0, 0});
                inPage = true;
                expectPage = false;
            } else {
                if (atlas.regions.count(t)) {
                    error = "line " + std::to_string(lineNo) + ": region named twice: " + t;
                    return std::nullopt;
                }
                current = t;
                atlas.regions[t] = {atlas.pages.size() - 1, 0, 0, -1, -1};
                inPage = false;
            }
            continue;
        }
        if (atlas.pages.empty()) {
            error = "line " + std::to_string(lineNo) + ": field before the first page";
            return std::nullopt;
        }
        const std::string key = Trim(t.substr(0, colon));
        const auto values = Split(t.substr(colon + 1), ',');
        expectPage = false;
        if (inPage && key == "size") {
            if (values.size() != 2 || !ToInt(values[0], atlas.pages.back().width) ||
                !ToInt(values[1], atlas.pages.back().height)) {
                error = "line " + std::to_string(lineNo) + ": bad page size";
                return std::nullopt;
            }
        } else if (!inPage && !current.empty() && key == "bounds") {
            AtlasRegion& r = atlas.regions[current];
            if (values.size() != 4 || !ToInt(values[0], r.x) || !ToInt(values[1], r.y) ||
                !ToInt(values[2], r.width) || !ToInt(values[3], r.height)) {
                error = "line " + std::to_string(lineNo) + ": bad bounds of " + current;
                return std::nullopt;
            }
        }
    }
    for (const auto& [name, r] : atlas.regions)
        if (r.width < 0) {
            error = "region without bounds: " + name;
            return std::nullopt;
        }
    if (atlas.pages.empty()) {
        error = "no page";
        return std::nullopt;
    }
    return atlas;
}

Problems CheckAtlasFile(const fs::path& atlasPath, Atlas* parsed) {
    bool ok = false;
    const std::string text = ReadText(atlasPath, ok);
    if (!ok) return {"atlas missing: " + atlasPath.string()};
    std::string error;
    auto atlas = ParseAtlas(text, error);
    if (!atlas) return {"atlas " + atlasPath.string() + ": " + error};
    Problems problems;
    for (const auto& page : atlas->pages) {
        const fs::path file = atlasPath.parent_path() / page.file;
        auto size = ReadPngSize(file);
        if (!size)
            problems.push_back("atlas " + atlasPath.string() + " names a missing page " + page.file);
        else if (size->width != page.width || size->height != page.height)
            problems.push_back("atlas " + atlasPath.string() + ": page " + page.file + " is not " +
                               std::to_string(page.width) + "x" + std::to_string(page.height));
    }
    for (const auto& [name, r] : atlas->regions) {
        const AtlasPage& page = atlas->pages[r.page];
        if (r.x + r.width > page.width || r.y + r.height > page.height || r.width == 0 || r.height == 0)
            problems.push_back("atlas " + atlasPath.string() + ": region " + name + " lies outside its page");
    }
    if (parsed) *parsed = *atlas;
    return problems;
}

namespace {
Problems CheckSkeletonUnguarded(const nlohmann::json& s, const Atlas& atlas,
                                const std::vector<std::string>& animations, const std::string& label) {
    Problems problems;
    auto fail = [&](const std::string& what) { problems.push_back(label + ": " + what); };
    if (!s.is_object()) return {label + ": not a JSON object"};
    const auto& head = s.value("skeleton", nlohmann::json());
    if (!head.is_object() || !head.contains("spine") || !head["spine"].is_string() ||
        head["spine"].get<std::string>().rfind("4.", 0) != 0)
        fail("\"skeleton\" lacks a spine version 4.x");
    else if (!head.value("width", nlohmann::json()).is_number() ||
             !head.value("height", nlohmann::json()).is_number())
        fail("\"skeleton\" lacks width and height");
    std::set<std::string> bones, slots;
    std::map<std::string, std::string> slotAttachment;
    const auto& jb = s.value("bones", nlohmann::json());
    if (!jb.is_array() || jb.empty()) return {label + ": no bones"};
    for (std::size_t i = 0; i < jb.size(); ++i) {
        const auto& b = jb[i];
        if (!b.is_object() || !b.contains("name") || !b["name"].is_string()) {
            fail("bone " + std::to_string(i) + " has no name");
            continue;
        }
        const std::string name = b["name"];
        if (i == 0 && b.contains("parent")) fail("the first bone " + name + " has a parent");
        if (i > 0 && (!b.contains("parent") || !b["parent"].is_string() ||
                      !bones.count(b["parent"].get<std::string>())))
            fail("bone " + name + " has no earlier parent");
        for (const char* k : {"x", "y", "rotation", "scaleX", "scaleY", "length"})
            if (b.contains(k) && !b[k].is_number()) fail("bone " + name + " field " + k + " is not a number");
        if (!bones.insert(name).second) fail("bone named twice: " + name);
    }
    const auto& js = s.value("slots", nlohmann::json::array());
    if (!js.is_array()) fail("\"slots\" is not a list");
    for (const auto& sl : js.is_array() ? js : nlohmann::json::array()) {
        if (!sl.is_object() || !sl.contains("name") || !sl["name"].is_string()) {
            fail("slot without name");
            continue;
        }
        const std::string name = sl["name"];
        if (!sl.contains("bone") || !sl["bone"].is_string() || !bones.count(sl["bone"].get<std::string>()))
            fail("slot " + name + " names no bone of the skeleton");
        if (!slots.insert(name).second) fail("slot named twice: " + name);
        if (sl.contains("attachment") && sl["attachment"].is_string())
            slotAttachment[name] = sl["attachment"];
    }
    std::map<std::string, std::set<std::string>> skinAttachments;
    const auto& skins = s.value("skins", nlohmann::json());
    if (!skins.is_array() || skins.empty()) {
        fail("\"skins\" is not a list of skins");
    } else {
        for (const auto& skin : skins) {
            const auto& atts = skin.value("attachments", nlohmann::json());
            if (!skin.contains("name") || !atts.is_object()) {
                fail("skin without name or attachments");
                continue;
            }
            for (const auto& [slot, byName] : atts.items()) {
                if (!slots.count(slot)) fail("skin names an unknown slot " + slot);
                if (!byName.is_object()) continue;
                for (const auto& [name, a] : byName.items()) {
                    skinAttachments[slot].insert(name);
                    const std::string type = a.value("type", std::string("region"));
                    if (type != "region") continue;
                    const std::string region = a.value("path", name);
                    if (!atlas.regions.count(region))
                        fail("attachment " + slot + "/" + name + " uses region " + region +
                             " missing from the atlas");
                    if (!a.value("width", nlohmann::json()).is_number() ||
                        !a.value("height", nlohmann::json()).is_number() || a.value("width", 0.0) <= 0 ||
                        a.value("height", 0.0) <= 0)
                        fail("attachment " + slot + "/" + name + " has no size");
                }
            }
        }
    }
    for (const auto& [slot, att] : slotAttachment)
        if (!skinAttachments[slot].count(att))
            fail("slot " + slot + " shows attachment " + att + " that no skin holds");
    const auto& anims = s.value("animations", nlohmann::json());
    if (!anims.is_object()) return problems.empty() ? Problems{label + ": no animations"} : problems;
    for (const auto& want : animations)
        if (!anims.contains(want)) fail("animation missing: " + want);
    auto checkKeys = [&](const nlohmann::json& keys, const std::string& where,
                         const std::vector<const char*>& fields) {
        if (!keys.is_array() || keys.empty()) {
            fail(where + " has no keys");
            return;
        }
        double last = -1;
        for (const auto& k : keys) {
            const double t = k.value("time", 0.0);
            if (k.contains("time") && !k["time"].is_number()) fail(where + " key time is not a number");
            if (t < last) fail(where + " keys out of time order");
            last = t;
            for (const char* f : fields)
                if (k.contains(f) && !k[f].is_number()) fail(where + " field " + f + " is not a number");
            if (k.contains("curve") &&
                !(k["curve"].is_string() ? k["curve"] == "stepped" : k["curve"].is_array()))
                fail(where + " has a curve that is neither \"stepped\" nor a bezier");
        }
    };
    for (const auto& [name, anim] : anims.items()) {
        const std::string where = "animation " + name;
        const nlohmann::json boneTimelines = anim.value("bones", nlohmann::json::object());
        const nlohmann::json slotTimelines = anim.value("slots", nlohmann::json::object());
        for (const auto& [bone, tls] : boneTimelines.items()) {
            if (!bones.count(bone)) fail(where + " moves an unknown bone " + bone);
            for (const auto& [kind, keys] : tls.items()) {
                if (kind == "rotate")
                    checkKeys(keys, where + " " + bone + " rotate", {"value"});
                else if (kind == "translate" || kind == "scale" || kind == "shear")
                    checkKeys(keys, where + " " + bone + " " + kind, {"x", "y"});
                else
                    fail(where + " has an unknown bone timeline " + kind);
            }
        }
        for (const auto& [slot, tls] : slotTimelines.items()) {
            if (!slots.count(slot)) fail(where + " changes an unknown slot " + slot);
            for (const auto& [kind, keys] : tls.items()) {
                if (kind == "attachment") {
                    checkKeys(keys, where + " " + slot + " attachment", {});
                    for (const auto& k : keys.is_array() ? keys : nlohmann::json::array()) {
                        const auto& n = k.value("name", nlohmann::json());
                        if (n.is_string() && !skinAttachments[slot].count(n.get<std::string>()))
                            fail(where + " shows attachment " + n.get<std::string>() + " that slot " + slot +
                                 " lacks");
                    }
                } else if (kind == "rgba" || kind == "rgb") {
                    checkKeys(keys, where + " " + slot + " " + kind, {});
                    for (const auto& k : keys.is_array() ? keys : nlohmann::json::array()) {
                        const auto& c = k.value("color", nlohmann::json());
                        if (!c.is_string() || !IsHexColor(c.get<std::string>()))
                            if (!(kind == "rgb" && c.is_string() && c.get<std::string>().size() == 6))
                                fail(where + " " + slot + " has a bad colour");
                    }
                } else if (kind != "alpha" && kind != "rgba2" && kind != "rgb2") {
                    fail(where + " has an unknown slot timeline " + kind);
                }
            }
        }
    }
    return problems;
}

}  // namespace

Problems CheckSkeleton(const nlohmann::json& s, const Atlas& atlas,
                       const std::vector<std::string>& animations, const std::string& label) {
    // A value of the wrong kind deep inside (a key that is not an object) ends the check with a
    // clear line instead of an exception.
    try {
        return CheckSkeletonUnguarded(s, atlas, animations, label);
    } catch (const nlohmann::json::exception& e) {
        return {label + ": malformed skeleton: " + e.what()};
    }
}

Problems CheckSkeletonFile(const fs::path& jsonPath, const fs::path& atlasPath,
                           const std::vector<std::string>& animations) {
    bool ok = false;
    const std::string text = ReadText(jsonPath, ok);
    if (!ok) return {"skeleton missing: " + jsonPath.string()};
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) return {"skeleton " + jsonPath.string() + " is not valid JSON"};
    Atlas atlas;
    Problems problems = CheckAtlasFile(atlasPath, &atlas);
    if (!problems.empty()) return problems;
    return CheckSkeleton(json, atlas, animations, jsonPath.string());
}

Problems CheckMp3(const fs::path& path) {
    bool ok = false;
    const std::string data = ReadText(path, ok);
    if (!ok) return {"sound missing: " + path.string()};
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(data[i]); };
    std::size_t pos = 0;
    if (data.size() >= 10 && data.compare(0, 3, "ID3") == 0) {
        const std::size_t tag =
            (byte(6) & 0x7f) << 21 | (byte(7) & 0x7f) << 14 | (byte(8) & 0x7f) << 7 | (byte(9) & 0x7f);
        pos = 10 + tag;
    }
    // Returns the frame length, or 0 when no valid MPEG-1/2/2.5 layer III header starts at `at`.
    auto frame = [&](std::size_t at) -> std::size_t {
        if (at + 4 > data.size()) return 0;
        if (byte(at) != 0xff || (byte(at + 1) & 0xe0) != 0xe0) return 0;
        const int version = (byte(at + 1) >> 3) & 3, layer = (byte(at + 1) >> 1) & 3;
        const int rate = byte(at + 2) >> 4, srIndex = (byte(at + 2) >> 2) & 3,
                  padding = (byte(at + 2) >> 1) & 1;
        if (version == 1 || layer != 1 || rate == 0 || rate == 15 || srIndex == 3) return 0;
        static const int v1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
        static const int v2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
        static const int sr[3][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}};
        static const int sr1[3] = {44100, 48000, 32000};
        const bool mpeg1 = version == 3;
        const int bitrate = (mpeg1 ? v1[rate] : v2[rate]) * 1000;
        const int sampleRate = mpeg1 ? sr1[srIndex] : sr[version][srIndex];
        return static_cast<std::size_t>((mpeg1 ? 144 : 72) * bitrate / sampleRate + padding);
    };
    const std::size_t first = frame(pos);
    if (first == 0) return {"sound " + path.string() + " does not start with an MP3 frame"};
    if (frame(pos + first) == 0)
        return {"sound " + path.string() + " has no second MP3 frame after the first"};
    return {};
}

std::set<std::string> IdentifierNames(const pugi::xml_document& guids) {
    std::set<std::string> names;
    for (auto child : guids.document_element().children())
        if (child.type() == pugi::node_element) names.insert(child.name());
    return names;
}

Problems CheckGuids(const pugi::xml_document& doc) {
    Problems problems;
    const auto root = doc.document_element();
    if (!root) return {"guids: no root element"};
    std::set<std::string> names, guids, googles;
    for (auto child : root.children()) {
        if (child.type() != pugi::node_element) continue;
        const std::string name = child.name();
        if (!names.insert(name).second) problems.push_back("guids: identifier named twice: " + name);
        const auto guid = child.attribute("guid");
        if (!guid) {
            problems.push_back("guids: " + name + " has no guid");
        } else {
            const std::string g = guid.value();
            if (g.empty() || g.find('_') != std::string::npos)
                problems.push_back("guids: guid of " + name + " is empty or holds \"_\"");
            if (ReadsAsNumber(g)) problems.push_back("guids: guid of " + name + " reads as a number");
            if (!guids.insert(g).second)
                problems.push_back("guids: guid " + g + " of " + name + " is used twice");
        }
        if (auto google = child.attribute("google")) {
            const std::string v = google.value();
            const bool hex = v.size() == 8 && std::all_of(v.begin(), v.end(), [](char c) {
                                 return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
                             });
            if (!hex || std::strtoul(v.c_str(), nullptr, 16) > 0x7fffffffUL ||
                std::strtoul(v.c_str(), nullptr, 16) == 0)
                problems.push_back("guids: google of " + name +
                                   " is not eight lower-case hex digits from 1 to 7fffffff");
            else if (!googles.insert(v).second)
                problems.push_back("guids: google " + v + " of " + name + " is used twice");
        }
        if (child.first_child())
            problems.push_back("guids: " + name + " has content; only attributes are read");
    }
    return problems;
}

namespace {

// A field of an element: an attribute or the text of a child element of that name.
std::optional<std::string> Field(pugi::xml_node node, const char* name) {
    if (auto a = node.attribute(name)) return std::string(a.value());
    if (auto c = node.child(name)) {
        const std::string text = c.text().get();
        if (!text.empty()) return text;
    }
    return std::nullopt;
}

bool FieldNumber(pugi::xml_node node, const char* name, double& out) {
    auto f = Field(node, name);
    if (!f || !ReadsAsNumber(*f)) return false;
    out = std::strtod(f->c_str(), nullptr);
    return true;
}

bool IsRect(const std::string& v) {
    std::istringstream in(v);
    std::string part;
    int count = 0;
    while (in >> part) {
        if (!ReadsAsNumber(part)) return false;
        ++count;
    }
    return count == 4;
}

// A flag the reader turns into a boolean: only "true" and "false" do.
void CheckFlag(pugi::xml_node node, const char* name, const std::string& where, Problems& problems) {
    if (auto f = Field(node, name); f && *f != "true" && *f != "false")
        problems.push_back("worlds: " + where + " " + name + " is neither true nor false");
}

// A translation key the reader would turn into a number (or a boolean) is looked up as another text.
void CheckNameKey(pugi::xml_node node, const std::string& where, Problems& problems) {
    if (auto f = Field(node, "name"); f && (ReadsAsNumber(*f) || *f == "true" || *f == "false"))
        problems.push_back("worlds: " + where + " name key " + *f + " reads as a number or a flag");
}

// Only a `rect` attribute is cut into a cell; a `rect` element stays a text and shows the whole texture.
void CheckRectElements(pugi::xml_node node, const std::string& path, Problems& problems) {
    for (auto child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        const std::string name = child.name();
        if (name == "rect")
            problems.push_back("worlds: " + (path.empty() ? std::string(node.name()) : path) +
                               " has a rect element; a rect must be an attribute");
        CheckRectElements(child, path.empty() ? name : path + "/" + name, problems);
    }
}

void CheckKey(const std::string& key, const std::string& parentTag, const std::string& what,
              Problems& problems) {
    if (key.find('_') != std::string::npos)
        problems.push_back("worlds: " + what + " key " + key + " holds \"_\"");
    if (ReadsAsNumber(key)) problems.push_back("worlds: " + what + " key " + key + " reads as a number");
    if (!parentTag.empty() && parentTag.back() == 's' && key == parentTag.substr(0, parentTag.size() - 1))
        problems.push_back("worlds: " + what + " key " + key + " would be read as a list entry of " +
                           parentTag);
}

}  // namespace

Problems CheckWorlds(const pugi::xml_document& doc, const std::set<std::string>& ids,
                     std::vector<std::string>* textures) {
    Problems problems;
    const auto root = doc.document_element();
    if (!root) return {"worlds: no root element"};
    if (root.first_attribute()) problems.push_back("worlds: the root element has attributes");
    auto texture = [&](const std::optional<std::string>& f, const std::string& where) {
        if (!f || f->empty())
            problems.push_back("worlds: " + where + " names no texture");
        else if (textures)
            textures->push_back(*f);
    };
    CheckRectElements(root, "", problems);
    std::map<int, std::string> allIndices;
    int worldCount = 0;
    for (auto world : root.children()) {
        if (world.type() != pugi::node_element) continue;
        ++worldCount;
        const std::string wkey = world.name();
        CheckKey(wkey, root.name(), "world", problems);
        if (Field(world, "uid") != wkey)
            problems.push_back("worlds: world " + wkey + " has a uid other than its key");
        const auto unlock = world.child("unlock");
        double num = 0;
        if (!unlock) {
            problems.push_back("worlds: world " + wkey + " has no unlock");
        } else {
            auto guidId = Field(unlock, "guidId");
            if (!guidId)
                problems.push_back("worlds: world " + wkey + " unlock has no guidId");
            else if (*guidId != "none" && !ids.count(*guidId))
                problems.push_back("worlds: world " + wkey + " unlock names unknown identifier " + *guidId);
            if (!FieldNumber(unlock, "price", num) || !FieldNumber(unlock, "emerald", num))
                problems.push_back("worlds: world " + wkey + " unlock lacks price or emerald");
            if (guidId && *guidId != "none")
                texture(Field(unlock, "image"), "world " + wkey + " unlock image");
        }
        int pieces = 0;
        for (auto piece : world.child("pieces").children("piece"))
            ++pieces, texture(Field(piece, "file"), "world " + wkey + " piece");
        if (pieces < 1 || pieces > 9)
            problems.push_back("worlds: world " + wkey + " has " + std::to_string(pieces) +
                               " map pieces (1 to 9)");
        if (!Field(world.child("mapCharacters"), "path"))
            problems.push_back("worlds: world " + wkey + " has no mapCharacters path");
        texture(Field(world.child("ingredients"), "file"), "world " + wkey + " ingredients");
        const auto areas = world.child("areas");
        if (!areas) problems.push_back("worlds: world " + wkey + " has no areas");
        std::vector<int> indices;
        bool open = false;
        for (auto area : areas.children()) {
            if (area.type() != pugi::node_element) continue;
            const std::string akey = area.name();
            CheckKey(akey, "areas", "area", problems);
            if (!Field(area, "name")) problems.push_back("worlds: area " + akey + " has no name");
            CheckNameKey(area, "area " + akey, problems);
            CheckFlag(area, "enabled", "area " + akey, problems);
            const auto tracks = area.child("tracks");
            if (tracks && tracks.first_child()) {
                if (!area.child("loading"))
                    problems.push_back("worlds: area " + akey + " has tracks but no loading");
                if (auto image = area.child("loading").child("image")) {
                    texture(Field(image, "file"), "area " + akey + " loading image");
                    if (auto r = image.attribute("rect"); r && !IsRect(r.value()))
                        problems.push_back("worlds: area " + akey +
                                           " loading image has no rect of four numbers");
                }
            }
            for (auto track : tracks.children()) {
                if (track.type() != pugi::node_element) continue;
                const std::string uid = track.name(), where = "track " + akey + "_" + uid;
                double x = 0, y = 0;
                CheckKey(uid, "tracks", "track", problems);
                if (Field(track, "uid") != uid)
                    problems.push_back("worlds: " + where + " has a uid other than its key");
                double index = 0;
                if (!FieldNumber(track, "index", index) || index != std::floor(index) || index < 1)
                    problems.push_back("worlds: " + where + " has no whole index");
                else {
                    const int i = static_cast<int>(index);
                    if (allIndices.count(i))
                        problems.push_back("worlds: " + where + " repeats index " + std::to_string(i) +
                                           " of " + allIndices[i]);
                    allIndices[i] = akey + "_" + uid;
                    indices.push_back(i);
                }
                if (!Field(track, "name")) problems.push_back("worlds: " + where + " has no name");
                CheckNameKey(track, where, problems);
                CheckFlag(track, "isLong", where, problems);
                if (auto spawn = track.child("spawn"))
                    if (!FieldNumber(spawn, "x", x) || !FieldNumber(spawn, "y", y))
                        problems.push_back("worlds: " + where + " spawn x and y are not numbers");
                auto rect = Field(track, "rect");
                if (!rect || !IsRect(*rect))
                    problems.push_back("worlds: " + where + " has no rect of four numbers");
                else if (textures)
                    textures->push_back("tracks/" + akey + "/tracks.png");
                if (auto bd = Field(track, "ballDifficulty")) {
                    double d = 0;
                    if (!ReadsAsNumber(*bd) || (d = std::strtod(bd->c_str(), nullptr)) < 1 || d > 4 ||
                        d != std::floor(d))
                        problems.push_back("worlds: " + where + " ballDifficulty is not 1 to 4");
                }
                const auto map = track.child("map");
                if (!FieldNumber(map.child("position"), "x", x) ||
                    !FieldNumber(map.child("position"), "y", y) || x < 0 || x > 1 || y < 0 || y > 1)
                    problems.push_back("worlds: " + where + " map position is not a fraction of the map");
                if (!FieldNumber(map.child("transition"), "x", x) ||
                    !FieldNumber(map.child("transition"), "y", y) || x < 0 || x > 100 || y < 0 || y > 100)
                    problems.push_back("worlds: " + where + " map transition is not in percent");
                texture(Field(map.child("image"), "file"), where + " map image");
                auto mrect = Field(map.child("image"), "rect");
                if (!mrect || !IsRect(*mrect))
                    problems.push_back("worlds: " + where + " map image has no rect");
                for (const std::string& id :
                     {akey + "_" + uid, "medal_" + akey + "_" + uid + "_time",
                      "medal_" + akey + "_" + uid + "_ingredients", "medal_" + akey + "_" + uid + "_win",
                      "medal_" + akey + "_" + uid + "_ball", akey + "_" + uid + "_ballUnlock"})
                    if (!ids.count(id)) problems.push_back("worlds: " + where + " lacks identifier " + id);
                const auto req = track.child("requirements");
                bool locked = false;
                for (auto a : req.child("all").attributes()) {
                    locked = true;
                    if (!ids.count(a.value()))
                        problems.push_back("worlds: " + where + " requires unknown identifier " + a.value());
                }
                for (auto c : req.child("all").children()) {
                    locked = true;
                    if (!ids.count(c.text().get()))
                        problems.push_back("worlds: " + where + " requires unknown identifier " +
                                           c.text().get());
                }
                for (auto a : req.child("any").attributes())
                    if (!ids.count(a.name()))
                        problems.push_back("worlds: " + where + " lists unknown identifier " + a.name());
                for (auto c : req.child("any").children())
                    if (!ids.count(c.name()))
                        problems.push_back("worlds: " + where + " lists unknown identifier " + c.name());
                if (!locked) open = true;
            }
        }
        std::sort(indices.begin(), indices.end());
        for (std::size_t i = 1; i < indices.size(); ++i)
            if (indices[i] != indices[i - 1] + 1)
                problems.push_back("worlds: world " + wkey + " indices break between " +
                                   std::to_string(indices[i - 1]) + " and " + std::to_string(indices[i]));
        if (!indices.empty() && !open)
            problems.push_back("worlds: world " + wkey + " has no track open when it is entered");
    }
    if (worldCount == 0) problems.push_back("worlds: no world");
    if (!allIndices.count(1)) problems.push_back("worlds: no track has index 1");
    return problems;
}

Problems CheckCharacters(const pugi::xml_document& doc, const std::set<std::string>& ids,
                         std::vector<std::pair<std::string, std::string>>* skeletons) {
    Problems problems;
    const auto root = doc.document_element();
    if (!root) return {"characters: no root element"};
    std::set<std::string> seen;
    for (auto c : root.children()) {
        if (c.type() != pugi::node_element) continue;
        const std::string id = c.name();
        if (!seen.insert(id).second) problems.push_back("characters: " + id + " appears twice");
        const std::string guidName = c.attribute("guidName").value();
        if (guidName.empty())
            problems.push_back("characters: " + id + " has no guidName");
        else if (!ids.count(guidName))
            problems.push_back("characters: " + id + " names unknown identifier " + guidName);
        if (!ids.count("pc_" + id)) problems.push_back("characters: " + id + " lacks identifier pc_" + id);
        const std::string json = c.attribute("json").value(), atlas = c.attribute("atlas").value();
        if (json.empty() || atlas.empty())
            problems.push_back("characters: " + id + " lacks json or atlas");
        else if (skeletons)
            skeletons->emplace_back(json, atlas);
        if (auto u = c.attribute("unlock")) {
            const std::string method = u.value(), price = c.attribute("price").value();
            if (method == "jam") {
                int n = 0;
                if (!ToInt(price, n) || n <= 0)
                    problems.push_back("characters: " + id + " costs no whole number of jam");
            } else if (method == "hat") {
                if (price.empty()) problems.push_back("characters: " + id + " has no rarity");
            } else if (method == "achievement" || method == "found") {
                if (price.empty()) problems.push_back("characters: " + id + " has no hint key");
            } else if (method != "ruby") {
                problems.push_back("characters: " + id + " has an unknown unlock method " + method);
            }
        }
        if (auto ic = c.attribute("indicatorCoordinates")) {
            const std::string v = ic.value();
            const auto x = v.find('x');
            if (x == std::string::npos || !ReadsAsNumber(v.substr(0, x)) || !ReadsAsNumber(v.substr(x + 1)))
                problems.push_back("characters: " + id + " indicatorCoordinates is not <x>x<y>");
        }
    }
    if (!seen.count("fennoktroll")) problems.push_back("characters: fennoktroll is missing");
    return problems;
}

}  // namespace Vesk::datacheck
