/*
 * Turns TMX text into a TmxMap. Load reads the file and hands its text to Parse, which runs one
 * TmxReader over it: ReadMap takes the map's attributes, then the tilesets, which it sorts by
 * first gid, then the layers, and last checks that used gids belong to a tileset. Each step
 * answers false at the first fault and Fail keeps that message, so callers just pass the false
 * upwards. File names met on the way go through ResolveInside, which holds them within the root or
 * image folder.
 */
#include "platform/tmx/TmxReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/tmx/TmxDataDecoder.h"

namespace fs = std::filesystem;

namespace Vesk::platform {

namespace {

// Bounds the mutual recursion of ReadProperties and ReadProperty, whose depth is otherwise set by
// the file.
constexpr int kMaxPropertyDepth = 16;
// The low 28 bits of a gid; the four bits above them carry the flip flags. It also fits an int,
// which IntAttr relies on when it narrows.
constexpr long long kMaxGid = 0x0FFFFFFF;
// Caps map and layer sizes in tiles as well as image sizes in pixels. Two such sides multiply to
// at most 2^48, which a 64-bit count holds.
constexpr long long kMaxPixels = 1 << 24;

// The text must be a number from end to end: "", " 7", "+7" and "7x" all fail. After a failure
// `out` may still have been written, as "7x" leaves 7 in it, so use it only on true.
bool ParseInt64(std::string_view text, long long& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr == end && begin != end;
}

bool ParseDouble(std::string_view text, double& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;  // some writers put a sign on positive numbers
    auto [ptr, ec] = std::from_chars(begin, end, out);
    // from_chars also reads "inf" and "nan", so the finite test is what keeps them out of
    // coordinates and out of the range checks in SizeAttr, where a NaN would pass both
    // comparisons.
    return ec == std::errc() && ptr == end && begin != end && std::isfinite(out);
}

// An empty text counts as a colour because callers pass optional attributes straight in. The '#'
// may be left out, but a lone "#" fails on its length.
bool ParseColor(std::string_view text, std::uint32_t& out) {
    if (text.empty()) {
        out = 0;
        return true;
    }
    if (text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return false;
    std::uint32_t value = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0) return false;
        // Each digit moves the earlier ones up four bits, so eight digits fill the 32 bits exactly
        // and nothing is shifted out.
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    // Six digits carry no alpha and are made opaque: "#FF8000" becomes 0xFFFF8000, while
    // "#80FF8000" stays 0x80FF8000.
    out = text.size() == 6 ? (0xFF000000u | value) : value;
    return true;
}

std::string Quote(std::string_view text) {
    // Messages quote file text; keep them one short line whatever the file holds.
    std::string out = "'";
    // Without the cast, bytes of UTF-8 letters would be negative where char is signed and would
    // all turn into '?'.
    for (char c : text.substr(0, 60)) out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    if (text.size() > 60) out += "...";
    return out + "'";
}

// Where a path really leads: symbolic links followed as far as the path exists, the rest taken as
// written. A link inside the root that points out of it must not carry a name out with it.
fs::path RealPath(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) return path.lexically_normal();
    // A path that exists (the usual case: a map's own folder, the data root) resolves in one
    // call; weakly_canonical would first ask for the status of every leading part.
    if (char* resolved = ::realpath(absolute.c_str(), nullptr)) {
        // realpath allocates the buffer when given a null one, so the text is copied into a path
        // and the buffer then freed here.
        fs::path real(resolved);
        std::free(resolved);
        return real;
    }
    // Reached when the full path does not resolve, for example an image that does not exist yet.
    // The part that exists is still followed through its links, so the result can be compared with
    // a resolved root.
    fs::path real = fs::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal() : real;
}

bool IsInside(const fs::path& path, const fs::path& root) {
    // A folder is inside itself however its links run.
    if (path == root) return true;
    // The comparison goes by path parts, not by characters: under root /data, /data/images/a.png
    // gives images/a.png, while /data2/a.png gives ../data2/a.png and is outside.
    const fs::path rel = RealPath(path).lexically_relative(RealPath(root));
    // An empty result means no relative path could be formed and counts as outside. Both sides are
    // normalised, so a ".." can stand at the front only, and looking at the first part is enough.
    return !rel.empty() && *rel.begin() != "..";
}

// Absolute here, or absolute where the map was saved: maps made on another system say "C:/..." or
// "\\server\...", which would otherwise read as odd relative names and fail as missing files.
bool IsAbsoluteName(const std::string& source) {
    const fs::path given(source);
    if (given.is_absolute() || given.has_root_name() || given.has_root_directory()) return true;
    if (!source.empty() && (source[0] == '\\' || source[0] == '/')) return true;
    // Indexing an empty string at 0 is defined and yields a NUL, so an empty name gets through to
    // a plain false. The cast is needed because isalpha is undefined for negative values.
    const unsigned char first = static_cast<unsigned char>(source[0]);
    // One letter and a colon are enough, so "C:a.png" is refused as well, even where it would be a
    // legal relative name.
    return source.size() >= 2 && std::isalpha(first) && source[1] == ':';
}

void WalkLayers(const std::vector<TmxLayer>& layers, TmxLayerKind kind, std::vector<const TmxLayer*>& out) {
    for (const TmxLayer& layer : layers) {
        // A group is added before its children, which gives file order when groups themselves are
        // asked for. The pointers refer into the vectors and last only while those are left
        // unchanged.
        if (layer.kind == kind) out.push_back(&layer);
        if (layer.kind == TmxLayerKind::Group) WalkLayers(layer.children, kind, out);
    }
}

const TmxLayer* FindIn(const std::vector<TmxLayer>& layers, std::string_view name) {
    for (const TmxLayer& layer : layers) {
        // A group's own name is tried before its children, and its children before the next
        // sibling. A match deep inside the first group therefore beats one later at the top level.
        if (layer.name == name) return &layer;
        if (layer.kind == TmxLayerKind::Group) {
            if (const TmxLayer* found = FindIn(layer.children, name)) return found;
        }
    }
    return nullptr;
}

}  // namespace

// ---- TmxMap ------------------------------------------------------------------------------------

std::unique_ptr<TmxMap> TmxMap::Load(const std::string& path, std::string* error, const TmxOptions& options) {
    std::string text;
    // The limit goes to ReadFile so that an oversized file is refused before its text is held in
    // memory. The message that comes back lacks the file's name, which is added here.
    std::string readError = TmxReader::ReadFile(path, options.limits.maxFileBytes, text);
    if (!readError.empty()) {
        if (error) *error = path + ": " + readError;
        return nullptr;
    }
    // A bare file name has an empty parent path; Parse reads that as the current folder.
    fs::path dir = fs::path(path).parent_path();
    // Works on a copy of the options so the path can replace the display name, and faults found
    // during parsing name the file too.
    TmxOptions named = options;
    named.name = path;
    return Parse(text, dir.string(), error, named);
}

std::unique_ptr<TmxMap> TmxMap::Parse(std::string_view text, const std::string& baseDir, std::string* error,
                                      const TmxOptions& options) {
    // Repeats the size limit for callers that hand in text directly and so have not passed through
    // ReadFile.
    if (text.size() > options.limits.maxFileBytes) {
        if (error)
            *error = options.name + ": map text is larger than " +
                     std::to_string(options.limits.maxFileBytes) + " bytes";
        return nullptr;
    }
    auto map = std::make_unique<TmxMap>();
    TmxReader reader(options, baseDir.empty() ? fs::path(".") : fs::path(baseDir));
    // On failure the half-filled map is released with its unique_ptr, so a caller gets a complete
    // map or none.
    if (!reader.ReadMap(text, options.name, *map)) {
        if (error) *error = reader.Error();
        return nullptr;
    }
    // Clears what an earlier call may have left in the string, so a non-empty message means
    // failure.
    if (error) error->clear();
    return map;
}

// Needs `tilesets` sorted by firstGid, as ReadMap leaves them. With tilesets starting at 1 and
// 101, gid 100 finds the second as the first one above it and steps back to the first. ContainsGid
// then has the last word, as a tileset may own fewer gids than lie before the next one.
const TmxTileset* TmxMap::TilesetForGid(std::uint32_t gid) const {
    if (gid == 0) return nullptr;
    auto it = std::upper_bound(tilesets.begin(), tilesets.end(), gid,
                               [](std::uint32_t value, const TmxTileset& t) { return value < t.firstGid; });
    // The gid lies below the first tileset's start, or there are no tilesets; stepping back would
    // leave the vector.
    if (it == tilesets.begin()) return nullptr;
    --it;
    return it->ContainsGid(gid) ? &*it : nullptr;
}

std::vector<const TmxLayer*> TmxMap::LayersOfKind(TmxLayerKind kind) const {
    std::vector<const TmxLayer*> out;
    // The pointers refer into this map, so they must not outlive it or a change to its layers.
    WalkLayers(layers, kind, out);
    return out;
}

const TmxLayer* TmxMap::FindLayer(std::string_view name) const {
    return FindIn(layers, name);
}

// ---- TmxReader ---------------------------------------------------------------------------------

TmxReader::TmxReader(const TmxOptions& options, fs::path mapDir)
    : options_(options), mapDir_(mapDir.lexically_normal()) {
    // Without a root folder the map's own folder is the border, and a name such as
    // "../tilesets/a.tsx" is then refused. Maps that share sibling folders need rootDir set to the
    // common parent.
    rootDir_ = options.rootDir.empty() ? mapDir_ : fs::path(options.rootDir).lexically_normal();
    // An empty imageDir_ is the sign for ReadImage to resolve images against the file that names
    // them.
    if (!options.imageDir.empty()) imageDir_ = fs::path(options.imageDir).lexically_normal();
}

// Answers an empty string on success and otherwise a message without the file's name, which the
// caller puts in front.
std::string TmxReader::ReadFile(const fs::path& path, std::uint64_t maxBytes, std::string& out) {
    // One open and one status call on the open file: small maps are read by the hundred, and
    // asking the file system about a name twice before opening it cost more than reading them.
    // Non-blocking, so a pipe under a map's name cannot hang the reader before it is refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Only now ask what the name is, to tell a missing file from one that cannot be opened.
        std::error_code ec;
        return fs::is_regular_file(path, ec) ? "cannot open the file"
                                             : "file not found or not a regular file";
    }
    // Closes the descriptor on every return below, the early refusals included.
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // Asks about the open descriptor rather than the name, so the file that is checked is the one
    // that is read even if the name is replaced in between.
    if (::fstat(fd, &info) != 0) return "cannot read the file";
    // A folder can be opened for reading too, so it is refused here along with pipes and devices.
    if (!S_ISREG(info.st_mode)) return "file not found or not a regular file";
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    // Must come before the assign below, which allocates as many bytes as the file claims to have.
    if (size > maxBytes) return "file is larger than " + std::to_string(maxBytes) + " bytes";
    out.assign(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < out.size()) {
        // read may deliver less than asked for, so each round continues at `done`. A call
        // interrupted by a signal is repeated.
        const ssize_t got = ::read(fd, out.data() + done, out.size() - done);
        if (got < 0 && errno == EINTR) continue;
        // Zero means the file ended early, as when it was cut short after fstat. The loop stops
        // and the count comparison below reports it.
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    if (done != size) return "cannot read the whole file";
    return "";
}

// The first message stays: a caller that fails in turn cannot cover the real cause. Answering
// false lets callers write `return Fail(...)`. The place is put together here, so the Scope labels
// around the fault must still be alive when this is called.
bool TmxReader::Fail(const std::string& message) {
    if (!error_.empty()) return false;
    error_ = name_;
    // Deeply nested faults keep the outermost and innermost places, so the line stays readable.
    const std::size_t n = context_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Up to six places are written in full. With eight, places 0 and 1 are kept, 2 becomes the
        // "...", 3 and 4 are dropped silently, and 5 to 7 are kept.
        if (n > 6 && i >= 2 && i < n - 3) {
            if (i == 2) error_ += ": ...";
            continue;
        }
        error_ += ": " + context_[i];
    }
    error_ += ": " + message;
    return false;
}

bool TmxReader::ParseDocument(std::string_view text, pugi::xml_document& doc) {
    // load_buffer works on its own copy, so the document does not depend on `text` staying alive.
    // The encoding is fixed to UTF-8, whatever the XML declaration says.
    pugi::xml_parse_result result =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        return Fail(std::string("broken XML: ") + result.description() + " at byte " +
                    std::to_string(result.offset));
    }
    return true;
}

// An absent attribute succeeds with the fallback, which is not held against the range. Callers
// that need the attribute test for its presence themselves.
bool TmxReader::IntAttr(const pugi::xml_node& node, const char* name, int& out, int fallback, long long min,
                        long long max) {
    pugi::xml_attribute attr = node.attribute(name);
    if (!attr) {
        out = fallback;
        return true;
    }
    // Parsing in 64 bits lets a value such as 5000000000 be reported as out of range instead of
    // wrapping in an int.
    long long value = 0;
    if (!ParseInt64(attr.value(), value)) {
        return Fail(std::string("attribute '") + name + "' is not a whole number: " + Quote(attr.value()));
    }
    if (value < min || value > max) {
        return Fail(std::string("attribute '") + name + "' is " + std::to_string(value) + ", outside " +
                    std::to_string(min) + " to " + std::to_string(max));
    }
    // The narrowing keeps the value because no caller passes limits beyond the range of int.
    out = static_cast<int>(value);
    return true;
}

// Puts no bounds on the value beyond being finite, so negative coordinates, offsets and opacities
// above 1 pass.
bool TmxReader::DoubleAttr(const pugi::xml_node& node, const char* name, double& out, double fallback) {
    pugi::xml_attribute attr = node.attribute(name);
    if (!attr) {
        out = fallback;
        return true;
    }
    if (!ParseDouble(attr.value(), out)) {
        return Fail(std::string("attribute '") + name + "' is not a number: " + Quote(attr.value()));
    }
    return true;
}

bool TmxReader::SizeAttr(const pugi::xml_node& node, const char* name, double& out, double fallback,
                         double min, double max) {
    if (!DoubleAttr(node, name, out, fallback)) return false;
    // The fallback is checked too, so it has to lie inside the range. Zero is allowed by the
    // ranges used here; a caller that needs a positive size must test that itself, as ReadMap
    // does.
    if (out < min || out > max) {
        return Fail(std::string("attribute '") + name + "' is " + node.attribute(name).value() +
                    ", outside " + std::to_string(static_cast<long long>(min)) + " to " +
                    std::to_string(static_cast<long long>(max)));
    }
    return true;
}

// Takes the full 32 bits, since flip flags sit at the top: a gid with its highest bit set starts
// at 2147483648, too large for IntAttr. The flags are still in `out`, so callers pass it through
// SplitTmxGid. An absent gid reads as 0, the empty cell.
bool TmxReader::GidAttr(const pugi::xml_node& node, const char* name, std::uint32_t& out) {
    pugi::xml_attribute attr = node.attribute(name);
    out = 0;
    if (!attr) return true;
    long long value = 0;
    if (!ParseInt64(attr.value(), value) || value < 0 || value > 0xFFFFFFFFll) {
        return Fail(std::string("attribute '") + name + "' is not a gid: " + Quote(attr.value()));
    }
    out = static_cast<std::uint32_t>(value);
    return true;
}

bool TmxReader::BoolAttr(const pugi::xml_node& node, const char* name, bool& out, bool fallback) {
    pugi::xml_attribute attr = node.attribute(name);
    if (!attr) {
        out = fallback;
        return true;
    }
    std::string_view v = attr.value();
    if (v == "1" || v == "true")
        out = true;
    else if (v == "0" || v == "false")
        out = false;
    else
        return Fail(std::string("attribute '") + name + "' is not 0 or 1: " + Quote(v));
    return true;
}

// `resolved` is set only on success. Nothing here asks whether the file exists, so a name that
// leads nowhere but stays inside the folder is accepted.
bool TmxReader::ResolveInside(const fs::path& fileDir, const std::string& source, const fs::path& root,
                              const char* rootWhat, const char* what, std::string& resolved) {
    if (source.empty()) return Fail(std::string(what) + " has an empty source");
    // File calls take C strings and would stop at the NUL, so the name opened would differ from
    // the name checked.
    if (source.find('\0') != std::string::npos) return Fail(std::string(what) + " source holds a NUL byte");
    if (IsAbsoluteName(source)) {
        return Fail(std::string(what) + " source " + Quote(source) +
                    " is an absolute path; name it relative to the file");
    }
    // Joining and folding comes before the border test: "maps" with "../tilesets/a.tsx" becomes
    // "tilesets/a.tsx". IsInside then follows symbolic links, which folding the text alone would
    // miss.
    fs::path candidate = (fileDir / fs::path(source)).lexically_normal();
    if (!IsInside(candidate, root)) {
        return Fail(std::string(what) + " source " + Quote(source) + " leads outside the " + rootWhat + " '" +
                    root.string() + "'");
    }
    resolved = candidate.string();
    return true;
}

bool TmxReader::ReadMap(std::string_view text, const std::string& name, TmxMap& map) {
    // Set before anything can fail, because Fail begins its message with this name.
    name_ = name;
    // Relative names start from this folder, so it has to be inside the root itself.
    if (!IsInside(mapDir_, rootDir_)) {
        return Fail("the map's folder '" + mapDir_.string() + "' lies outside the root folder '" +
                    rootDir_.string() + "'");
    }
    pugi::xml_document doc;
    if (!ParseDocument(text, doc)) return false;
    pugi::xml_node root = doc.document_element();
    // An empty document has no root element; its name then reads as "" and is refused here as
    // well.
    if (std::strcmp(root.name(), "map") != 0)
        return Fail("not a map (root element " + Quote(root.name()) + ")");

    map.version = root.attribute("version").value();
    map.orientation = root.attribute("orientation").as_string("orthogonal");
    map.renderOrder = root.attribute("renderorder").as_string("right-down");
    map.className = root.attribute("class").value();
    map.backgroundColor = root.attribute("backgroundcolor").value();
    if (map.orientation != "orthogonal") {
        return Fail("orientation " + Quote(map.orientation) + " is not supported, only orthogonal maps");
    }
    bool infinite = false;
    if (!BoolAttr(root, "infinite", infinite, false)) return false;
    if (infinite) return Fail("infinite maps are not supported; save the map with a fixed size");
    // The colour stays text in the map. It is parsed just to refuse a bad one now, and the number
    // is dropped.
    std::uint32_t unusedColor = 0;
    if (!ParseColor(map.backgroundColor, unusedColor))
        return Fail("backgroundcolor " + Quote(map.backgroundColor) + " is not a colour");
    // The minimum of 1 applies to written values. An absent width or height becomes 0 and passes
    // here, which is why presence is tested below.
    if (!IntAttr(root, "width", map.width, 0, 1, kMaxPixels) ||
        !IntAttr(root, "height", map.height, 0, 1, kMaxPixels) ||
        !SizeAttr(root, "tilewidth", map.tileWidth, 0, 0, 65536) ||
        !SizeAttr(root, "tileheight", map.tileHeight, 0, 0, 65536)) {
        return false;
    }
    if (!root.attribute("width") || !root.attribute("height")) return Fail("map has no width or height");
    // The range check lets 0 through, so it is refused here; a fraction such as 0.5 is a legal
    // tile size.
    if (!(map.tileWidth > 0) || !(map.tileHeight > 0)) return Fail("map has no tile width or tile height");
    // Both sides are widened first, as the product can exceed an int. With the default limit of
    // 16777216 tiles, 4096 x 4096 just fits and 4097 x 4096 does not.
    if (static_cast<std::uint64_t>(map.width) * static_cast<std::uint64_t>(map.height) >
        options_.limits.maxLayerTiles) {
        return Fail("map size " + std::to_string(map.width) + " x " + std::to_string(map.height) +
                    " is more than " + std::to_string(options_.limits.maxLayerTiles) + " tiles");
    }
    if (!ReadProperties(root, map.properties)) return false;

    int tilesetIndex = 0;
    for (pugi::xml_node child : root.children("tileset")) {
        ++tilesetIndex;
        // Tested before the next tileset is read, so no file is opened for one beyond the limit.
        if (map.tilesets.size() >= options_.limits.maxTilesets) return Fail("too many tilesets");
        TmxTileset tileset;
        Scope scope(*this, "tileset " + std::to_string(tilesetIndex));
        if (!ReadTileset(child, mapDir_, tileset)) return false;
        map.tilesets.push_back(std::move(tileset));
    }
    // TilesetForGid searches by halves and needs this order. It also puts equal first gids side by
    // side, so the loop below finds duplicates by comparing neighbours.
    std::stable_sort(map.tilesets.begin(), map.tilesets.end(),
                     [](const TmxTileset& a, const TmxTileset& b) { return a.firstGid < b.firstGid; });
    for (std::size_t i = 1; i < map.tilesets.size(); ++i) {
        if (map.tilesets[i].firstGid == map.tilesets[i - 1].firstGid) {
            return Fail("two tilesets start at gid " + std::to_string(map.tilesets[i].firstGid));
        }
    }

    // Gids can be checked only once the sorted tilesets and all the layers are in place, so
    // CheckGids comes last.
    if (!ReadLayers(root, map.layers, 0)) return false;
    return CheckGids(map);
}

bool TmxReader::ReadTileset(const pugi::xml_node& node, const fs::path& fileDir, TmxTileset& tileset) {
    int firstGid = 0;
    // Needs its own test, since IntAttr would quietly take the fallback of 1 for an absent
    // firstgid.
    if (!node.attribute("firstgid")) return Fail("tileset has no firstgid");
    if (!IntAttr(node, "firstgid", firstGid, 1, 1, kMaxGid)) return false;
    tileset.firstGid = static_cast<std::uint32_t>(firstGid);
    pugi::xml_attribute source = node.attribute("source");
    // A tileset written inside the map resolves its image names against the map's folder.
    if (!source) return ReadTilesetBody(node, fileDir, tileset);

    tileset.source = source.value();
    if (!ResolveInside(fileDir, tileset.source, rootDir_, "root folder", "tileset", tileset.sourcePath))
        return false;
    Scope scope(*this, Quote(tileset.source));
    std::string text;
    std::string readError = ReadFile(tileset.sourcePath, options_.limits.maxFileBytes, text);
    if (!readError.empty()) return Fail(readError);
    pugi::xml_document doc;
    if (!ParseDocument(text, doc)) return false;
    pugi::xml_node root = doc.document_element();
    if (std::strcmp(root.name(), "tileset") != 0)
        return Fail("not a tileset (root element " + Quote(root.name()) + ")");
    // The first gid came from the map's element, the rest comes from the tileset file. Its image
    // names start from that file's own folder, though the root folder stays the same. The body
    // reader ignores a source attribute, so one tileset file cannot lead on to another.
    return ReadTilesetBody(root, fs::path(tileset.sourcePath).parent_path(), tileset);
}

bool TmxReader::ReadTilesetBody(const pugi::xml_node& node, const fs::path& fileDir, TmxTileset& tileset) {
    tileset.name = node.attribute("name").value();
    tileset.className = node.attribute("class").value();
    if (!SizeAttr(node, "tilewidth", tileset.tileWidth, 0, 0, 65536) ||
        !SizeAttr(node, "tileheight", tileset.tileHeight, 0, 0, 65536) ||
        !SizeAttr(node, "spacing", tileset.spacing, 0, 0, 65536) ||
        !SizeAttr(node, "margin", tileset.margin, 0, 0, 65536) ||
        !IntAttr(node, "tilecount", tileset.tileCount, 0, 0, kMaxGid) ||
        !IntAttr(node, "columns", tileset.columns, 0, 0, kMaxGid)) {
        return false;
    }
    // Offsets may be negative, unlike the sizes above.
    if (pugi::xml_node offset = node.child("tileoffset")) {
        if (!SizeAttr(offset, "x", tileset.offsetX, 0, -65536, 65536) ||
            !SizeAttr(offset, "y", tileset.offsetY, 0, -65536, 65536)) {
            return false;
        }
    }
    if (!ReadProperties(node, tileset.properties)) return false;
    if (pugi::xml_node image = node.child("image")) {
        if (!ReadImage(image, fileDir, tileset.image)) return false;
    }
    // Starting at -1 makes maxId + 1 equal 0 for a tileset that lists no tiles.
    int maxId = -1;
    for (pugi::xml_node child : node.children("tile")) {
        TmxTile tile;
        if (!ReadTile(child, fileDir, tile)) return false;
        maxId = std::max(maxId, tile.id);
        tileset.tiles.push_back(std::move(tile));
    }
    // Sorting by id brings repeated ids next to each other for the check below.
    std::stable_sort(tileset.tiles.begin(), tileset.tiles.end(),
                     [](const TmxTile& a, const TmxTile& b) { return a.id < b.id; });
    for (std::size_t i = 1; i < tileset.tiles.size(); ++i) {
        if (tileset.tiles[i].id == tileset.tiles[i - 1].id) {
            return Fail("tile id " + std::to_string(tileset.tiles[i].id) + " appears twice");
        }
    }

    // The gids a tileset owns: its tile count, or what its image holds, and never fewer than
    // its highest tile id (image collections may leave gaps in their ids).
    std::uint64_t count = static_cast<std::uint64_t>(tileset.tileCount);
    // Counts what fits the image when no tilecount is given. An image 103 wide and 35 high with 16
    // pixel tiles, margin 1 and spacing 1 gives (103 - 2 + 1) / 17 = 6 columns and (35 - 2 + 1) /
    // 17 = 2 rows, so 12 tiles. Spacing is added once because the last tile has none after it.
    if (!tileset.IsImageCollection() && count == 0 && tileset.tileWidth > 0 && tileset.tileHeight > 0) {
        const double w = tileset.image.width - 2.0 * tileset.margin + tileset.spacing;
        const double h = tileset.image.height - 2.0 * tileset.margin + tileset.spacing;
        // Margins wider than the image make w negative; it then counts as no columns, as a
        // negative number must not reach the unsigned cast.
        const double cols = w > 0 ? std::floor(w / (tileset.tileWidth + tileset.spacing)) : 0;
        const double rows = h > 0 ? std::floor(h / (tileset.tileHeight + tileset.spacing)) : 0;
        count = static_cast<std::uint64_t>(cols) * static_cast<std::uint64_t>(rows);
    }
    // A tilecount of 3 with ids 0, 5 and 9 gives 10, so the gid of id 9 still falls inside the
    // tileset.
    count = std::max<std::uint64_t>(count, static_cast<std::uint64_t>(maxId + 1));
    // The gids from firstGid up to kMaxGid are available, both ends included: a tileset starting
    // at kMaxGid may hold exactly one tile.
    if (count > static_cast<std::uint64_t>(kMaxGid) + 1 - tileset.firstGid) {
        return Fail("tileset holds more tiles than gids are left after its firstgid");
    }
    tileset.SetGidCount(static_cast<std::uint32_t>(count));
    return true;
}

bool TmxReader::ReadTile(const pugi::xml_node& node, const fs::path& fileDir, TmxTile& tile) {
    // Without this test an absent id would read as 0 and pass for the first tile.
    if (!node.attribute("id")) return Fail("tile without an id");
    // Ids count from 0 and gids from 1, hence one less than kMaxGid. It also keeps maxId + 1
    // within an int.
    if (!IntAttr(node, "id", tile.id, 0, 0, kMaxGid - 1)) return false;
    Scope scope(*this, "tile " + std::to_string(tile.id));
    // A "type" attribute wins whenever it is present, even if empty; "class" is read otherwise.
    tile.type = node.attribute("type") ? node.attribute("type").value() : node.attribute("class").value();
    if (!DoubleAttr(node, "probability", tile.probability, 1.0) ||
        !SizeAttr(node, "x", tile.x, 0, 0, kMaxPixels) || !SizeAttr(node, "y", tile.y, 0, 0, kMaxPixels) ||
        !SizeAttr(node, "width", tile.width, 0, 0, kMaxPixels) ||
        !SizeAttr(node, "height", tile.height, 0, 0, kMaxPixels)) {
        return false;
    }
    if (!ReadProperties(node, tile.properties)) return false;
    if (pugi::xml_node image = node.child("image")) {
        if (!ReadImage(image, fileDir, tile.image)) return false;
    }
    if (pugi::xml_node group = node.child("objectgroup")) {
        // Just the objects are taken from the collision group; its own name, colour and properties
        // are not kept.
        if (!ReadObjects(group, tile.objects)) return false;
    }
    if (pugi::xml_node animation = node.child("animation")) {
        for (pugi::xml_node frame : animation.children("frame")) {
            TmxAnimationFrame f;
            // The tile id is checked for its range, not for whether the tileset has such a tile,
            // and a duration of 0 is accepted.
            if (!IntAttr(frame, "tileid", f.tileId, 0, 0, kMaxGid - 1) ||
                !IntAttr(frame, "duration", f.durationMs, 0, 0, std::numeric_limits<int>::max())) {
                return false;
            }
            tile.animation.push_back(f);
        }
    }
    return true;
}

bool TmxReader::ReadImage(const pugi::xml_node& node, const fs::path& fileDir, TmxImage& image) {
    if (node.child("data")) return Fail("images embedded in the file are not supported");
    image.source = node.attribute("source").value();
    image.transparentColor = node.attribute("trans").value();
    if (!SizeAttr(node, "width", image.width, 0, 0, kMaxPixels) ||
        !SizeAttr(node, "height", image.height, 0, 0, kMaxPixels)) {
        return false;
    }
    std::uint32_t unused = 0;
    if (!ParseColor(image.transparentColor, unused))
        return Fail("image trans " + Quote(image.transparentColor) + " is not a colour");
    // With an image folder set, that folder is both the starting point and the border, so the
    // place of the naming file no longer matters. Otherwise names start at the file and are held
    // inside the root. An empty source fails either way.
    if (!imageDir_.empty())
        return ResolveInside(imageDir_, image.source, imageDir_, "image folder", "image", image.path);
    return ResolveInside(fileDir, image.source, rootDir_, "root folder", "image", image.path);
}

bool TmxReader::ReadLayers(const pugi::xml_node& parent, std::vector<TmxLayer>& out, int depth) {
    // The top level is depth 0 and each group adds one. With the default of 32, the children of a
    // 33rd nested group are refused, which bounds the recursion here and in the later walks.
    if (depth > options_.limits.maxGroupDepth)
        return Fail("groups are nested deeper than " + std::to_string(options_.limits.maxGroupDepth));
    int index = 0;
    // Takes all children in one pass instead of tag by tag, as that would lose the order between
    // layers of different kinds.
    for (pugi::xml_node child : parent.children()) {
        if (child.type() != pugi::node_element) continue;
        std::string_view tag = child.name();
        TmxLayer layer;
        if (tag == "layer")
            layer.kind = TmxLayerKind::Tiles;
        else if (tag == "objectgroup")
            layer.kind = TmxLayerKind::Objects;
        else if (tag == "imagelayer")
            layer.kind = TmxLayerKind::Image;
        else if (tag == "group")
            layer.kind = TmxLayerKind::Group;
        else
            continue;
        // Counts layers alone, since tilesets, properties and other elements were skipped above.
        // An unnamed third layer is called "#3" in messages, counted within its own parent.
        ++index;
        const std::string label =
            std::string(tag) + " " +
            (child.attribute("name") ? Quote(child.attribute("name").value()) : "#" + std::to_string(index));
        Scope scope(*this, label);
        if (!ReadCommon(child, layer)) return false;
        bool ok = true;
        switch (layer.kind) {
            case TmxLayerKind::Tiles:
                ok = ReadTileLayer(child, layer);
                break;
            case TmxLayerKind::Objects:
                ok = ReadObjectGroup(child, layer);
                break;
            case TmxLayerKind::Image:
                ok = ReadImageLayer(child, layer);
                break;
            case TmxLayerKind::Group:
                // Children go straight into the layer being built, which is moved into `out` once
                // they are complete.
                ok = ReadLayers(child, layer.children, depth + 1);
                break;
        }
        // A `break` leaves just the switch, so the result is carried out of it in `ok`.
        if (!ok) return false;
        out.push_back(std::move(layer));
    }
    return true;
}

bool TmxReader::ReadCommon(const pugi::xml_node& node, TmxLayer& layer) {
    layer.name = node.attribute("name").value();
    layer.className = node.attribute("class").value();
    layer.tintColor = node.attribute("tintcolor").value();
    std::uint32_t unused = 0;
    if (!ParseColor(layer.tintColor, unused))
        return Fail("tintcolor " + Quote(layer.tintColor) + " is not a colour");
    // The chain stops at the first attribute that fails, and that one supplies the message.
    return IntAttr(node, "id", layer.id, 0, 0, std::numeric_limits<int>::max()) &&
           DoubleAttr(node, "opacity", layer.opacity, 1.0) &&
           BoolAttr(node, "visible", layer.visible, true) &&
           DoubleAttr(node, "offsetx", layer.offsetX, 0.0) &&
           DoubleAttr(node, "offsety", layer.offsetY, 0.0) &&
           DoubleAttr(node, "parallaxx", layer.parallaxX, 1.0) &&
           DoubleAttr(node, "parallaxy", layer.parallaxY, 1.0) && ReadProperties(node, layer.properties);
}

bool TmxReader::ReadTileLayer(const pugi::xml_node& node, TmxLayer& layer) {
    if (!IntAttr(node, "width", layer.width, 0, 1, kMaxPixels) ||
        !IntAttr(node, "height", layer.height, 0, 1, kMaxPixels)) {
        return false;
    }
    // An absent size became the fallback 0 above and is caught here, before the tile count is
    // used.
    if (!node.attribute("width") || !node.attribute("height")) return Fail("layer has no width or height");
    const std::uint64_t tiles =
        static_cast<std::uint64_t>(layer.width) * static_cast<std::uint64_t>(layer.height);
    if (tiles > options_.limits.maxLayerTiles) {
        return Fail("layer size " + std::to_string(layer.width) + " x " + std::to_string(layer.height) +
                    " is more than " + std::to_string(options_.limits.maxLayerTiles) + " tiles");
    }
    // mapTiles_ runs on across all tile layers, those in groups included, so many layers that each
    // pass cannot add up without bound. By default two layers of 16777216 tiles fit and one tile
    // more does not. Both limits are tested before any tile storage is reserved.
    if (mapTiles_ + tiles > options_.limits.maxMapTiles) {
        return Fail("the map's tile layers hold more than " + std::to_string(options_.limits.maxMapTiles) +
                    " tiles");
    }
    mapTiles_ += tiles;
    pugi::xml_node data = node.child("data");
    if (!data) return Fail("layer has no data");
    if (data.child("chunk")) return Fail("chunked data (infinite maps) is not supported");
    const std::string encoding = data.attribute("encoding").value();
    const std::string compression = data.attribute("compression").value();
    std::vector<std::uint32_t> raw;
    std::string error;
    const std::size_t count = static_cast<std::size_t>(tiles);
    // No encoding means one `tile` element per cell. Compression works on bytes, which only base64
    // carries, so it is refused here and for csv.
    if (encoding.empty()) {
        if (!compression.empty()) return Fail("compression " + Quote(compression) + " needs base64 encoding");
        layer.encoding = "xml";
        raw.reserve(count);
        for (pugi::xml_node tile : data.children()) {
            if (tile.type() != pugi::node_element) continue;
            if (std::strcmp(tile.name(), "tile") != 0)
                return Fail("data holds an element " + Quote(tile.name()));
            // Tested before the push, so surplus elements cannot grow the vector past the reserved
            // count.
            if (raw.size() == count)
                return Fail("data has more than the layer's " + std::to_string(count) + " tiles");
            std::uint32_t gid = 0;
            if (!GidAttr(tile, "gid", gid)) return false;
            raw.push_back(gid);
        }
        if (raw.size() != count) {
            return Fail("data has " + std::to_string(raw.size()) + " tiles, expected " +
                        std::to_string(count));
        }
    } else if (encoding == "csv") {
        if (!compression.empty()) return Fail("compression " + Quote(compression) + " needs base64 encoding");
        layer.encoding = "csv";
        if (!TmxDataDecoder::DecodeCsv(data.text().get(), count, raw, error)) return Fail(error);
    } else if (encoding == "base64") {
        layer.encoding = "base64";
        // Names an unknown compression in the message before the text is handed to the decoder.
        if (!compression.empty() && compression != "zlib" && compression != "gzip" && compression != "zstd") {
            return Fail("compression " + Quote(compression) + " is not supported");
        }
        layer.compression = compression;
        if (!TmxDataDecoder::DecodeBase64Data(data.text().get(), compression, count, raw, error))
            return Fail(error);
    } else {
        return Fail("encoding " + Quote(encoding) + " is not supported");
    }
    layer.gids.resize(count);
    layer.flags.resize(count);
    // `raw` must hold `count` values here: the xml branch has checked that itself, the other two
    // rely on the decoder's success for it. Gids and flags share one index, y * width + x.
    for (std::size_t i = 0; i < count; ++i) {
        TmxGid split = SplitTmxGid(raw[i]);
        layer.gids[i] = split.gid;
        layer.flags[i] = split.flags;
    }
    return true;
}

bool TmxReader::ReadObjectGroup(const pugi::xml_node& node, TmxLayer& layer) {
    layer.color = node.attribute("color").value();
    // The draw order is passed on as written and not checked against the known words.
    layer.drawOrder = node.attribute("draworder").as_string("topdown");
    std::uint32_t unused = 0;
    if (!ParseColor(layer.color, unused)) return Fail("color " + Quote(layer.color) + " is not a colour");
    return ReadObjects(node, layer.objects);
}

// Serves object layers and the collision groups of tiles alike, so a rule added here affects both.
bool TmxReader::ReadObjects(const pugi::xml_node& node, std::vector<TmxObject>& out) {
    for (pugi::xml_node child : node.children("object")) {
        TmxObject object;
        if (!ReadObject(child, object)) return false;
        out.push_back(std::move(object));
    }
    return true;
}

bool TmxReader::ReadObject(const pugi::xml_node& node, TmxObject& object) {
    // Read before the Scope is opened, because the label shows it. An absent id reads as 0, and
    // ids are not tested for repeats.
    if (!IntAttr(node, "id", object.id, 0, 0, std::numeric_limits<int>::max())) return false;
    Scope scope(*this, "object " + std::to_string(object.id));
    if (node.attribute("template")) return Fail("object templates are not supported");
    object.name = node.attribute("name").value();
    object.type = node.attribute("type") ? node.attribute("type").value() : node.attribute("class").value();
    std::uint32_t raw = 0;
    if (!DoubleAttr(node, "x", object.x, 0.0) || !DoubleAttr(node, "y", object.y, 0.0) ||
        !DoubleAttr(node, "width", object.width, 0.0) || !DoubleAttr(node, "height", object.height, 0.0) ||
        !DoubleAttr(node, "rotation", object.rotation, 0.0) || !GidAttr(node, "gid", raw) ||
        !BoolAttr(node, "visible", object.visible, true)) {
        return false;
    }
    // An absent width and a written 0 both end up as 0.0, so presence has to be recorded
    // separately.
    object.hasSize = node.attribute("width") && node.attribute("height");
    // Objects that show a tile carry the same flip bits as cells, so the flags are split off
    // before the gid is looked up in a tileset.
    TmxGid split = SplitTmxGid(raw);
    object.gid = split.gid;
    object.flipFlags = split.flags;
    if (!ReadProperties(node, object.properties)) return false;
    // The first of these children found in this order decides the shape. With none of them the
    // object stays a rectangle, tile objects included.
    if (node.child("ellipse")) {
        object.shape = TmxObjectShape::Ellipse;
    } else if (node.child("point")) {
        object.shape = TmxObjectShape::Point;
    } else if (pugi::xml_node polygon = node.child("polygon")) {
        object.shape = TmxObjectShape::Polygon;
        if (!ReadPoints(polygon.attribute("points").value(), object.points)) return false;
    } else if (pugi::xml_node polyline = node.child("polyline")) {
        object.shape = TmxObjectShape::Polyline;
        if (!ReadPoints(polyline.attribute("points").value(), object.points)) return false;
    } else if (pugi::xml_node text = node.child("text")) {
        object.shape = TmxObjectShape::Text;
        object.text = text.text().get();
    }
    return true;
}

bool TmxReader::ReadPoints(const char* text, std::vector<TmxPoint>& out) {
    std::string_view rest(text);
    while (!rest.empty()) {
        // Skips any run of blanks between pairs; when just blanks are left, the list is finished.
        const std::size_t start = rest.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        // The last pair has no blank after it, so the search gives npos, which is cut down to the
        // remaining length.
        const std::size_t end = std::min(rest.find_first_of(" \t\r\n"), rest.size());
        std::string_view pair = rest.substr(0, end);
        rest.remove_prefix(end);
        const std::size_t comma = pair.find(',');
        TmxPoint p;
        // Splits at the first comma. "1,2,3" fails because "2,3" is no number, and "1, 2" fails
        // because the blank ends the pair and leaves y empty.
        if (comma == std::string_view::npos || !ParseDouble(pair.substr(0, comma), p.x) ||
            !ParseDouble(pair.substr(comma + 1), p.y)) {
            return Fail("point " + Quote(pair) + " is not x,y");
        }
        if (out.size() >= options_.limits.maxPointsPerObject) return Fail("object has too many points");
        out.push_back(p);
    }
    if (out.empty()) return Fail("polygon or polyline without points");
    return true;
}

bool TmxReader::ReadImageLayer(const pugi::xml_node& node, TmxLayer& layer) {
    if (!BoolAttr(node, "repeatx", layer.repeatX, false) || !BoolAttr(node, "repeaty", layer.repeatY, false))
        return false;
    if (pugi::xml_node image = node.child("image")) {
        // An image layer may stand without a picture. ReadImage would refuse the empty source, so
        // it is called only when there is one, and `image` otherwise keeps its defaults. Layers
        // occur in the map file alone, hence mapDir_.
        if (image.attribute("source") && *image.attribute("source").value())
            return ReadImage(image, mapDir_, layer.image);
    }
    return true;
}

// Repeated names are all kept, leaving the choice to TmxProperties::Find. The depth grows by one
// for each class property around this list.
bool TmxReader::ReadProperties(const pugi::xml_node& owner, TmxProperties& out, int depth) {
    if (depth > kMaxPropertyDepth) return Fail("class properties are nested too deep");
    for (pugi::xml_node list : owner.children("properties")) {
        for (pugi::xml_node node : list.children("property")) {
            TmxProperty property;
            if (!ReadProperty(node, property, depth)) return false;
            out.Add(std::move(property));
        }
    }
    return true;
}

bool TmxReader::ReadProperty(const pugi::xml_node& node, TmxProperty& out, int depth) {
    out.name = node.attribute("name").value();
    Scope scope(*this, "property " + Quote(out.name));
    const std::string type = node.attribute("type").as_string("string");
    pugi::xml_attribute value = node.attribute("value");
    // Longer texts may stand inside the element instead of in the attribute. The attribute wins
    // when present, even if it is empty.
    out.value = value ? value.value() : node.text().get();
    if (type == "string") {
        out.type = TmxPropertyType::String;
    } else if (type == "file") {
        out.type = TmxPropertyType::File;
    } else if (type == "int" || type == "object") {
        out.type = type == "int" ? TmxPropertyType::Int : TmxPropertyType::Object;
        long long v = 0;
        // An empty object reference means no object and reads as id 0, whereas an empty int is a
        // fault.
        if (out.value.empty() && out.type == TmxPropertyType::Object)
            v = 0;
        else if (!ParseInt64(out.value, v))
            return Fail("value " + Quote(out.value) + " is not an " + type);
        out.intValue = v;
        // Lets GetNumber serve Int and Float from one field. A double holds whole numbers exactly
        // up to 2^53; intValue keeps larger ones exact.
        out.floatValue = static_cast<double>(v);
    } else if (type == "float") {
        out.type = TmxPropertyType::Float;
        if (!ParseDouble(out.value, out.floatValue))
            return Fail("value " + Quote(out.value) + " is not a float");
    } else if (type == "bool") {
        out.type = TmxPropertyType::Bool;
        // `value` keeps "1" as written, so read the result from boolValue rather than by comparing
        // the text.
        if (out.value == "true" || out.value == "1")
            out.boolValue = true;
        else if (out.value == "false" || out.value == "0")
            out.boolValue = false;
        else
            return Fail("value " + Quote(out.value) + " is not a bool");
    } else if (type == "color") {
        out.type = TmxPropertyType::Color;
        if (!ParseColor(out.value, out.colorValue))
            return Fail("value " + Quote(out.value) + " is not a colour");
    } else if (type == "class") {
        out.type = TmxPropertyType::Class;
        out.propertyType = node.attribute("propertytype").value();
        // Drops any text picked up from the element above, since a class carries its values in
        // `members`.
        out.value.clear();
        TmxProperties members;
        // Members are ordinary property lists, so classes may hold classes until the depth limit
        // stops them.
        if (!ReadProperties(node, members, depth + 1)) return false;
        out.members = members.All();
    } else {
        return Fail("type " + Quote(type) + " is not a property type");
    }
    return true;
}

// Needs the tilesets already sorted, as TilesetForGid searches them. The label for a fault is
// built here again because the Scopes of the layer readers are gone by now, and enclosing groups
// are therefore not named.
bool TmxReader::CheckGids(const TmxMap& map) {
    std::vector<const TmxLayer*> tileLayers = map.TileLayers();
    for (const TmxLayer* layer : tileLayers) {
        if (!CheckLayerGids(map, *layer)) return false;
    }
    for (const TmxLayer* group : map.ObjectGroups()) {
        for (const TmxObject& object : group->objects) {
            // Gid 0 marks an object that shows no tile, so there is nothing to look up.
            if (object.gid != 0 && !map.TilesetForGid(object.gid)) {
                Scope scope(*this, "objectgroup " + Quote(group->name));
                return Fail("object " + std::to_string(object.id) + " shows gid " +
                            std::to_string(object.gid) + ", which belongs to no tileset");
            }
        }
    }
    return true;
}

bool TmxReader::CheckLayerGids(const TmxMap& map, const TmxLayer& layer) {
    const TmxTileset* last = nullptr;
    for (std::size_t i = 0; i < layer.gids.size(); ++i) {
        const std::uint32_t gid = layer.gids[i];
        // Neighbouring cells often come from one tileset, so the last one found is asked first and
        // the search is spared for most runs of tiles.
        if (gid == 0 || (last && last->ContainsGid(gid))) continue;
        last = map.TilesetForGid(gid);
        if (!last) {
            Scope scope(*this, "layer " + Quote(layer.name));
            const std::size_t w = static_cast<std::size_t>(layer.width);
            // Turns the index back into a cell: with width 10, index 23 is column 3, row 2. The
            // width cannot be 0, since ReadTileLayer demands at least 1.
            return Fail("gid " + std::to_string(gid) + " at column " + std::to_string(i % w) + ", row " +
                        std::to_string(i / w) + " belongs to no tileset");
        }
    }
    return true;
}

}  // namespace Vesk::platform
