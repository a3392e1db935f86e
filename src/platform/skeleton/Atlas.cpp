/*
 * Turns the text of a texture atlas into pages and the picture regions packed on them, with
 * texture coordinates for the four corners of each region. Load reads the file and hands it to
 * Parse, which runs a line reader over it and then checks every region against its page; any
 * refusal drops the whole atlas and gives null with a message. LoadPages comes after that: it
 * fetches the textures and, where the text gave no page size, takes it from the picture and works
 * out the coordinates again. Regions refer to their page by index, so the order of the pages must
 * stay as parsed.
 */
#include "platform/skeleton/Atlas.h"

#include <charconv>
#include <fstream>

namespace Vesk::platform {
namespace {

// Takes '\r' off as well, so files with Windows line ends read the same, since lines are split at
// '\n' alone. The result is a view into the same text, not a copy.
std::string_view Trim(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size() && (s[begin] == ' ' || s[begin] == '\t' || s[begin] == '\r')) ++begin;
    std::size_t end = s.size();
    while (end > begin && (s[end - 1] == ' ' || s[end - 1] == '\t' || s[end - 1] == '\r')) --end;
    return s.substr(begin, end - begin);
}

// Reads the text line by line with a sticky error: the first refusal wins and stops the reading.
class AtlasReader {
public:
    explicit AtlasReader(std::string_view text) : text_(text) {}

    // Returns false so that a caller can refuse with one return statement. The void field readers
    // just return instead, and Run notices through error_ before it takes the next line.
    bool Fail(const std::string& message) {
        if (error_.empty()) error_ = "atlas line " + std::to_string(line_) + ": " + message;
        return false;
    }
    const std::string& Error() const { return error_; }

    // A blank line makes the next line a page name. After that, a line without a colon opens a
    // region, and lines with one are fields of the page until its first region, then of the latest
    // region. The caller's vectors may be partly filled when this returns false.
    bool Run(std::vector<AtlasPage>& pages, std::vector<AtlasRegion>& regions) {
        bool expectingPage = true;
        bool inHeader = false;
        std::size_t pos = 0;
        // The test is <= so that text without a final newline still ends properly: the last line
        // moves pos to size + 1. Empty text gives one blank line and then fails with "no pages".
        while (pos <= text_.size() && error_.empty()) {
            std::size_t end = text_.find('\n', pos);
            if (end == std::string_view::npos) end = text_.size();
            std::string_view line = Trim(text_.substr(pos, end - pos));
            pos = end + 1;
            ++line_;
            if (line.size() > 4096) return Fail("line too long");
            if (line.empty()) {
                expectingPage = true;
                continue;
            }
            // Tested before the colon, so a page name may contain one. Because expectingPage
            // starts out true, a page exists before any region or field is read, which keeps
            // pages.back() and the region's page index valid.
            if (expectingPage) {
                if (static_cast<int>(pages.size()) >= Atlas::kMaxPages) return Fail("too many pages");
                AtlasPage page;
                page.name = std::string(line);
                pages.push_back(std::move(page));
                expectingPage = false;
                inHeader = true;
                continue;
            }
            std::size_t colon = line.find(':');
            if (colon == std::string_view::npos) {
                if (static_cast<int>(regions.size()) >= Atlas::kMaxRegions) return Fail("too many regions");
                inHeader = false;
                AtlasRegion region;
                region.name = std::string(line);
                region.page = static_cast<int>(pages.size()) - 1;
                regions.push_back(std::move(region));
                hasBounds_ = hasSize_ = hasOrig_ = false;
                continue;
            }
            std::string_view key = Trim(line.substr(0, colon));
            std::string_view value = Trim(line.substr(colon + 1));
            // inHeader turns false only where a region is added, so regions.back() has an element
            // here.
            if (inHeader) {
                PageField(pages.back(), key, value);
            } else {
                RegionField(regions.back(), key, value);
            }
        }
        if (!error_.empty()) return false;
        if (pages.empty()) return Fail("no pages");
        return true;
    }

    // Reads `count` comma-separated whole numbers.
    bool Ints(std::string_view value, int* out, int count) {
        // Each pass cuts one field off the front; the last must have no comma behind it, so
        // "1,2,3" is refused when two numbers are wanted, as is "1". On failure, out may be partly
        // written, so callers return before using it.
        for (int i = 0; i < count; ++i) {
            std::size_t comma = value.find(',');
            std::string_view field = Trim(value.substr(0, comma));
            if (field.empty()) return Fail("expected " + std::to_string(count) + " numbers");
            const char* first = field.data();
            const char* last = field.data() + field.size();
            // std::from_chars takes a minus sign but no plus. A lone "+" leaves nothing to parse
            // and is refused.
            if (*first == '+') ++first;
            long long number = 0;
            auto [ptr, ec] = std::from_chars(first, last, number);
            if (ec != std::errc() || ptr != last) return Fail("not a whole number: " + std::string(field));
            // The limit also keeps the int sums in FinishRegion far from overflow: two values add
            // up to at most 2000000.
            if (number < -1000000 || number > 1000000)
                return Fail("number out of range: " + std::string(field));
            out[i] = static_cast<int>(number);
            if (i + 1 < count) {
                if (comma == std::string_view::npos)
                    return Fail("expected " + std::to_string(count) + " numbers");
                value = value.substr(comma + 1);
            } else if (comma != std::string_view::npos) {
                return Fail("expected " + std::to_string(count) + " numbers");
            }
        }
        return true;
    }

    void PageField(AtlasPage& page, std::string_view key, std::string_view value) {
        if (key == "size") {
            int size[2];
            if (!Ints(value, size, 2)) return;
            // Zero passes and stands for an unknown size, which LoadPages later fills in from the
            // texture.
            if (size[0] < 0 || size[1] < 0 || size[0] > Atlas::kMaxPageSize ||
                size[1] > Atlas::kMaxPageSize) {
                Fail("page size out of range");
                return;
            }
            page.width = size[0];
            page.height = size[1];
        } else if (key == "format") {
            page.format = std::string(value);
        } else if (key == "filter") {
            std::size_t comma = value.find(',');
            page.minFilter = std::string(Trim(value.substr(0, comma)));
            // A single filter name serves for both directions.
            page.magFilter =
                comma == std::string_view::npos ? page.minFilter : std::string(Trim(value.substr(comma + 1)));
        } else if (key == "repeat") {
            if (value != "none" && value != "x" && value != "y" && value != "xy") {
                Fail("unknown repeat: " + std::string(value));
                return;
            }
            page.repeat = std::string(value);
        } else if (key == "pma") {
            page.pma = value == "true";
        }
        // Other page keys (scale) do not change how regions are drawn.
    }

    void RegionField(AtlasRegion& region, std::string_view key, std::string_view value) {
        int v[4];
        if (key == "bounds") {
            if (!Ints(value, v, 4)) return;
            region.x = v[0];
            region.y = v[1];
            region.width = v[2];
            region.height = v[3];
            hasBounds_ = true;
        } else if (key == "xy") {
            if (!Ints(value, v, 2)) return;
            region.x = v[0];
            region.y = v[1];
        } else if (key == "size") {
            if (!Ints(value, v, 2)) return;
            region.width = v[0];
            region.height = v[1];
            hasSize_ = true;
        } else if (key == "offsets") {
            if (!Ints(value, v, 4)) return;
            region.offsetX = v[0];
            region.offsetY = v[1];
            region.originalWidth = v[2];
            region.originalHeight = v[3];
            hasOrig_ = true;
        } else if (key == "offset") {
            if (!Ints(value, v, 2)) return;
            region.offsetX = v[0];
            region.offsetY = v[1];
        } else if (key == "orig") {
            if (!Ints(value, v, 2)) return;
            region.originalWidth = v[0];
            region.originalHeight = v[1];
            hasOrig_ = true;
        } else if (key == "rotate") {
            if (value == "true") {
                region.degrees = 90;
            } else if (value == "false") {
                region.degrees = 0;
            } else {
                if (!Ints(value, v, 1)) return;
                if (v[0] != 0 && v[0] != 90 && v[0] != 180 && v[0] != 270) {
                    Fail("region \"" + region.name + "\": rotate " + std::string(value) +
                         " is not a multiple of 90 degrees");
                    return;
                }
                region.degrees = v[0];
            }
        } else if (key == "index") {
            if (!Ints(value, v, 1)) return;
            region.index = v[0];
        }
        // split, pad and free key-values are for nine-patches and tools, not for skeletons.
        if (!hasOrig_ && (hasBounds_ || hasSize_)) {
            // Without an original size of its own, a region counts as untrimmed. This runs after
            // every field, so the order does not matter: "size: 30, 10" sets the original to 30 by
            // 10, a later "orig: 40, 20" replaces it, and an "orig" that came first is kept
            // because hasOrig_ is already set.
            region.originalWidth = region.width;
            region.originalHeight = region.height;
        }
    }

private:
    std::string_view text_;
    std::string error_;
    int line_ = 0;
    // These belong to the region being read and are cleared when the next one opens; otherwise an
    // "orig" of one region would stop the fallback for the following ones.
    bool hasBounds_ = false, hasSize_ = false, hasOrig_ = false;
};

// Checks a region against its page and works out its texture coordinates.
bool FinishRegion(AtlasRegion& region, const AtlasPage& page, std::string* message) {
    auto fail = [&](const std::string& text) {
        *message = "region \"" + region.name + "\": " + text;
        return false;
    };
    if (region.width < 0 || region.height < 0 || region.x < 0 || region.y < 0) return fail("negative bounds");
    if (region.offsetX < 0 || region.offsetY < 0 || region.originalWidth < 0 || region.originalHeight < 0)
        return fail("negative offsets");
    if (region.originalWidth < region.width + region.offsetX ||
        region.originalHeight < region.height + region.offsetY)
        return fail("offsets do not hold the packed size");
    // Width and height are those of the upright picture, so a quarter turn swaps them on the page:
    // a 30 by 10 region turned by 90 covers 10 by 30 pixels there.
    const bool turned = region.degrees == 90 || region.degrees == 270;
    const int footprintW = turned ? region.height : region.width;
    const int footprintH = turned ? region.width : region.height;
    if (page.width > 0 && page.height > 0 &&
        (region.x + footprintW > page.width || region.y + footprintH > page.height))
        return fail("lies outside its page");
    // With no page size yet, the divisor of 1 leaves the coordinates in pixels until LoadPages
    // knows the size.
    const float pw = page.width > 0 ? static_cast<float>(page.width) : 1.0f;
    const float ph = page.height > 0 ? static_cast<float>(page.height) : 1.0f;
    const float w = static_cast<float>(region.width);
    const float h = static_cast<float>(region.height);
    // Corners of the picture as (s right, t down) fractions: bottom-left, bottom-right, top-right, top-left.
    const float corners[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        const float s = corners[i][0];
        const float t = corners[i][1];
        float px = 0, py = 0;
        // px and py are the corner's pixel offset within the footprint. Take a 30 by 10 region at
        // (100, 50), turned by 90, on a 200 by 100 page: its bottom-left corner (s 0, t 1) gives
        // px 10 and py 30, so the coordinates are 110 / 200 = 0.55 and 80 / 100 = 0.8.
        switch (region.degrees) {
            case 90:
                px = t * h;
                py = (1 - s) * w;
                break;
            case 180:
                px = (1 - s) * w;
                py = (1 - t) * h;
                break;
            case 270:
                px = (1 - t) * h;
                py = s * w;
                break;
            default:
                px = s * w;
                py = t * h;
                break;
        }
        region.uvs[i * 2] = (static_cast<float>(region.x) + px) / pw;
        region.uvs[i * 2 + 1] = (static_cast<float>(region.y) + py) / ph;
    }
    return true;
}

}  // namespace

// The text is needed only during the call, since names and values are copied into strings. Error
// may be null and is left untouched on success.
std::shared_ptr<Atlas> Atlas::Parse(std::string_view text, std::string* error) {
    auto fail = [&](const std::string& message) -> std::shared_ptr<Atlas> {
        if (error) *error = message;
        return nullptr;
    };
    if (text.size() > kMaxFileBytes)
        return fail("atlas larger than " + std::to_string(kMaxFileBytes) + " bytes");
    if (text.find('\0') != std::string_view::npos) return fail("atlas holds a zero byte");
    auto atlas = std::make_shared<Atlas>();
    AtlasReader reader(text);
    if (!reader.Run(atlas->pages_, atlas->regions_)) return fail(reader.Error());
    for (AtlasRegion& region : atlas->regions_) {
        std::string message;
        if (!FinishRegion(region, atlas->pages_[static_cast<std::size_t>(region.page)], &message))
            return fail("atlas: " + message);
    }
    return atlas;
}

std::shared_ptr<Atlas> Atlas::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot open";
        return nullptr;
    }
    std::string text;
    char buffer[65536];
    // The last read usually comes up short and fails, yet its bytes still count, hence the gcount
    // test: a file of 70000 bytes arrives as 65536 and then 4464, and the next read gives 0 and
    // ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Checked per chunk, so a huge file is given up after at most one buffer beyond the limit
        // instead of being read whole.
        if (text.size() > kMaxFileBytes) {
            if (error) *error = path + ": atlas larger than " + std::to_string(kMaxFileBytes) + " bytes";
            return nullptr;
        }
    }
    std::string message;
    auto atlas = Parse(text, &message);
    if (!atlas && error) *error = path + ": " + message;
    return atlas;
}

// A page that fails to load does not stop the others; the result is false if any page is left
// without a texture, as all are when loader is empty. The folder is put straight before the page
// name, so it must bring its own separator.
bool Atlas::LoadPages(const PageLoader& loader, const std::string& folder) {
    bool all = true;
    for (AtlasPage& page : pages_) {
        page.texture = loader ? loader(folder + page.name) : nullptr;
        if (!page.texture) {
            all = false;
            continue;
        }
        if (page.width == 0 || page.height == 0) {
            // The atlas left the size out: the picture gives it.
            page.width = page.texture->Width();
            page.height = page.texture->Height();
            // Parse divided by 1 for a missing side, so the regions of this page have to be worked
            // out again with the real size.
            for (AtlasRegion& region : regions_) {
                if (&pages_[static_cast<std::size_t>(region.page)] != &page) continue;
                std::string ignored;
                FinishRegion(region, page, &ignored);
            }
        }
    }
    return all;
}

// The match is exact, and the first region in file order wins when a name occurs twice. The
// pointer leads into regions_, so it must not outlive the atlas.
const AtlasRegion* Atlas::FindRegion(std::string_view name) const {
    for (const AtlasRegion& region : regions_)
        if (region.name == name) return &region;
    return nullptr;
}

}  // namespace Vesk::platform
