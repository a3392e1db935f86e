// Reader of the common JSON skeleton format, version 4.x. Everything it does not draw exactly
// (meshes, weights, constraints, two-colour tint, sequences) is refused by name rather than
// drawn wrong.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <unordered_map>
#include <unordered_set>

#include "platform/skeleton/JsonDocument.h"
#include "platform/skeleton/JsonValue.h"
#include "platform/skeleton/SkeletonData.h"

namespace Vesk::platform {

namespace {

// Quotes a name for a message. It takes at most 80 bytes and turns control bytes into question
// marks, so a name from the file cannot break the message over lines or flood it. An 81-byte name
// gives its first 80 bytes, then three dots. The cut counts bytes, so it can fall inside a
// multi-byte character.
void AppendQuoted(std::string& out, std::string_view s) {
    out += '"';
    // The cast matters where char is signed: without it the bytes of non-ASCII UTF-8 text would be
    // negative, count as below 32 and come out as question marks.
    for (char c : s.substr(0, 80)) out += (static_cast<unsigned char>(c) < 32) ? '?' : c;
    if (s.size() > 80) out += "...";
    out += '"';
}

std::string Quote(std::string_view s) {
    std::string out;
    AppendQuoted(out, s);
    return out;
}

// A name shown in quotes in a message.
struct Quoted {
    // Only a view: the text has to outlive the call that the Quoted is passed to.
    std::string_view text;
};
// The two overloads let AppendParts take a mixed list of parts: plain text goes in as it stands, a
// Quoted goes through AppendQuoted.
void AppendPart(std::string& out, std::string_view part) {
    out += part;
}
void AppendPart(std::string& out, Quoted part) {
    AppendQuoted(out, part.text);
}

// Deepest nesting of arrays and objects, counted without parsing so that hostile depth is
// refused before any recursion.
int NestingDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    // Brackets within JSON strings are not nesting, and a quote after a backslash does not end its
    // string. For {"a[":[1]} the result is 2, not 3, because the bracket in the key is passed
    // over.
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Gives 0 to 15 for a hex digit in either case and -1 for anything else, which is how Colour finds
// a bad digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Keeps the trailing slash so that a file name can be appended directly: "art/hero.atlas" gives
// "art/". A path without a slash gives an empty folder.
std::string Folder(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Appends the file to `out` in pieces of 64 KiB and gives up at the first piece that passes
// `limit`, so an oversized file is never held whole. After such a refusal `out` holds what was
// read up to then.
bool ReadFile(const std::string& path, std::size_t limit, std::string& out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot open";
        return false;
    }
    char buffer[65536];
    // The last, short read sets the stream's fail state yet still delivers bytes, so gcount has to
    // be asked too or the tail would be lost. A file of 70000 bytes comes as 65536 and then 4464.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        out.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (out.size() > limit) {
            if (error) *error = path + ": larger than " + std::to_string(limit) + " bytes";
            return false;
        }
    }
    return true;
}

}  // namespace

// Fills a SkeletonData from parsed JSON; the first refusal is kept and everything after it skipped.
class SkeletonJson {
public:
    // Keeps a reference to `data`, which must outlive the reader. The atlas must already be set in
    // it, because ReadRegion looks its regions up there while reading. Parse checks the range of
    // `scale` beforehand.
    SkeletonJson(SkeletonData& data, float scale) : data_(data), scale_(scale) {}

    const std::string& Error() const { return error_; }

    // Fills data_ as it goes, so after a false return the data is half built and must be dropped,
    // as Parse does. Error() then says why.
    bool Read(std::string_view text) {
        // Load has already held the file to this size, but Parse can also be called with text that
        // came from elsewhere.
        if (text.size() > SkeletonData::kMaxFileBytes)
            return Fail("skeleton larger than " + std::to_string(SkeletonData::kMaxFileBytes) + " bytes");
        // The reader stops at the same depth; only a text it refused needs the bracket count to
        // tell too deep from broken, which a too deep text is called whatever else it holds.
        // (What follows a zero byte is not read but its brackets count all the same.)
        std::string message;
        const bool parsed = document_.Parse(text, &message, SkeletonData::kMaxDepth);
        if ((!parsed || text.find('\0') != std::string_view::npos) &&
            NestingDepth(text) > SkeletonData::kMaxDepth)
            return Fail("nesting deeper than " + std::to_string(SkeletonData::kMaxDepth));
        if (!parsed) return Fail("not valid JSON: " + message);
        const JsonValue root = document_.Root();
        if (!root.IsObject()) return Fail("the top level is not an object");
        data_.scale_ = scale_;
        // Set before the first call that may use FailHere, so that a bad header field is reported
        // as belonging to the skeleton.
        context_ = "skeleton";
        if (!ReadHeader(root)) return false;
        // An empty or null section passes, since nothing in the drawing would depend on it; one
        // with content is refused.
        for (const char* kind : {"ik", "transform", "path", "physics"}) {
            if (NonEmpty(root, kind)) return Fail(std::string(kind) + " constraints are not supported");
        }
        // The order matters, as each step resolves names against what earlier ones stored: slots
        // look up bones, skins look up slots, and animations look up bones, slots and events. The
        // || chain stops at the first refusal.
        if (!ReadBones(root) || !ReadSlots(root) || !ReadSkins(root) || !ReadEvents(root) ||
            !ReadAnimations(root))
            return false;
        SkeletonPose& setup = data_.setupPose_;
        // The setup pose is built last, when the lists are complete. Its bones and slots share
        // their indexes with bones_ and slots_, which Skeleton relies on when it uses one index
        // for both. The setup draw order is simply the file order of the slots: 0, 1, 2 and so on.
        for (const BoneData& bone : data_.bones_) setup.bones.push_back(bone.setup);
        for (const SlotData& slot : data_.slots_) setup.slots.push_back(slot.setup);
        for (std::size_t i = 0; i < data_.slots_.size(); ++i) setup.drawOrder.push_back(static_cast<int>(i));
        setup.attachmentKeyed.assign(data_.slots_.size(), 0);
        return true;
    }

private:
    // Keeps the first message, since that comes from the innermost check and is the most exact.
    // Returning false lets a caller refuse and leave in one statement.
    bool Fail(const std::string& message) {
        if (error_.empty()) error_ = message;
        return false;
    }
    // Puts the current context in front, so context_ has to name the item being read before any
    // helper that can fail is called on it.
    bool FailHere(const std::string& message) { return Fail(context_ + ": " + message); }

    // The context is rebuilt for every bone, slot and timeline: in place, keeping its buffer.
    template <typename... Parts>
    void AppendParts(const Parts&... parts) {
        (AppendPart(context_, parts), ...);
    }
    // Clears context_ before appending, so none of the parts may be a view into context_ itself.
    // ReadAnimation keeps a separate copy of its prefix for that reason.
    template <typename... Parts>
    void SetContext(const Parts&... parts) {
        context_.clear();
        AppendParts(parts...);
    }

    // Tells a section with content from one that is missing, null or empty; only the first kind is
    // a reason to refuse a feature.
    static bool NonEmpty(JsonValue object, const char* key) {
        const JsonValue value = object.Find(key);
        return value && !value.IsNull() && !value.Empty();
    }

    static JsonValue Member(JsonValue object, std::string_view key) { return object.Find(key); }

    // An optional top-level section: a list (`array`) or a map of at most `max` entries. `out` is
    // null when the file has none; false when it breaks those rules.
    bool Section(JsonValue root, const char* key, bool array, int max, JsonValue& out) {
        out = Member(root, key);
        if (!out) return true;
        const std::string quoted = std::string("\"") + key + "\"";
        if (array && !out.IsArray()) return Fail(quoted + " is not an array");
        if (!array && !out.IsObject()) return Fail(quoted + " is not an object");
        // Checked before an entry is read, so an overlong section costs no further work. Exactly
        // `max` entries still pass.
        if (out.Size() > static_cast<std::size_t>(max))
            return Fail("more than " + std::to_string(max) + " " + key);
        return true;
    }

    // Reads an optional number, with `fallback` standing in for a missing key. It does not apply
    // the skeleton's scale: callers multiply distances themselves and leave angles and factors
    // alone. On failure `out` keeps its old value.
    bool Number(JsonValue object, const char* key, float fallback, float& out) {
        JsonValue value = Member(object, key);
        if (!value) {
            out = fallback;
            return true;
        }
        if (!value.IsNumber()) return FailHere(Quote(key) + " is not a number");
        const double number = value.Number();
        // Tested as a double, before the cast: 1e300 is a finite double but lies outside what a
        // float can hold.
        if (!std::isfinite(number) || std::fabs(number) > SkeletonData::kMaxMagnitude)
            return FailHere(Quote(key) + " is out of range");
        out = static_cast<float>(number);
        return true;
    }

    // Goes through Number, so its bound of 1e7 holds as well as `limit`. Whole numbers of that
    // size are exact in a float, which makes the detour lossless for them. The limit applies to
    // both signs, so a caller that wants no negatives has to test for them, as the bounding box
    // code does.
    bool Integer(JsonValue object, const char* key, int fallback, int limit, int& out) {
        float number = 0;
        if (!Number(object, key, static_cast<float>(fallback), number)) return false;
        if (number != std::floor(number) || std::fabs(number) > static_cast<float>(limit))
            return FailHere(Quote(key) + " is not a whole number within " + std::to_string(limit));
        out = static_cast<int>(number);
        return true;
    }

    // A null counts as missing here. An empty text that is present is returned as it is and does
    // not bring in the fallback, so callers that need a name test for empty themselves. The limit
    // of 1000 counts bytes.
    bool Text(JsonValue object, const char* key, const std::string& fallback, std::string& out) {
        JsonValue value = Member(object, key);
        if (!value || value.IsNull()) {
            out = fallback;
            return true;
        }
        if (!value.IsString()) return FailHere(Quote(key) + " is not a text");
        const std::string_view text = value.Text();
        if (text.size() > 1000) return FailHere(Quote(key) + " is too long");
        out.assign(text);
        return true;
    }

    bool Flag(JsonValue object, const char* key, bool& out) {
        JsonValue value = Member(object, key);
        // Set first, so a missing flag reads as false.
        out = false;
        if (!value) return true;
        if (!value.IsBoolean()) return FailHere(Quote(key) + " is not true or false");
        out = value.Boolean();
        return true;
    }

    // A colour "RRGGBBAA" (or "RRGGBB" when `digits` is 6) into rgba[0..digits/2).
    bool Colour(JsonValue object, const char* key, int digits, float* rgba) {
        JsonValue value = Member(object, key);
        // A missing colour leaves `rgba` as it was, so the caller has to fill in its default
        // beforehand, as ReadSlots does with ones. Where a colour is required, the caller must
        // check for the key itself.
        if (!value) return true;
        if (!value.IsString()) return FailHere(Quote(key) + " is not a colour text");
        const std::string_view text = value.Text();
        if (static_cast<int>(text.size()) != digits)
            return FailHere(Quote(key) + " is not a colour of " + std::to_string(digits) + " hex digits");
        for (int i = 0; i < digits / 2; ++i) {
            int hi = HexDigit(text[static_cast<std::size_t>(i * 2)]);
            int lo = HexDigit(text[static_cast<std::size_t>(i * 2 + 1)]);
            if (hi < 0 || lo < 0) return FailHere(Quote(key) + " is not a colour of hex digits");
            // Two digits make one component from 0 to 1: "FF" is 15 * 16 + 15 = 255 and gives 1,
            // "80" is 128 and gives about 0.502. With six digits only the first three components
            // are written and the alpha stays untouched.
            rgba[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return true;
    }

    // The header is optional, and without a version the file is read as 4.x. The version is
    // matched by its start including the dot, so "4.1.23" passes while "40.1" and "3.8" are
    // refused.
    bool ReadHeader(JsonValue root) {
        JsonValue header = Member(root, "skeleton");
        if (!header) return true;
        if (!header.IsObject()) return Fail("\"skeleton\" is not an object");
        if (!Text(header, "spine", "", data_.version_) || !Text(header, "hash", "", data_.hash_))
            return false;
        // 3.x files read differently in ways that would pass unnoticed (curves, colours), so the
        // version decides when it is given.
        if (!data_.version_.empty() && data_.version_.rfind("4.", 0) != 0)
            return Fail("skeleton version " + Quote(data_.version_) + " is not supported (4.x only)");
        if (!Number(header, "x", 0, data_.x_) || !Number(header, "y", 0, data_.y_) ||
            !Number(header, "width", 0, data_.width_) || !Number(header, "height", 0, data_.height_))
            return false;
        // The setup pose's box, in the same units as everything else read.
        data_.x_ *= scale_;
        data_.y_ *= scale_;
        data_.width_ *= scale_;
        data_.height_ *= scale_;
        return true;
    }

    // Works in two passes. The first checks the names and maps each to its place in the file; the
    // second reads the bones. Knowing all names beforehand lets the second tell a parent that does
    // not exist from one that merely comes too late.
    bool ReadBones(JsonValue root) {
        JsonValue bones = Member(root, "bones");
        if (!bones || !bones.IsArray() || bones.Empty()) return Fail("\"bones\" is missing or empty");
        if (bones.Size() > static_cast<std::size_t>(SkeletonData::kMaxBones))
            return Fail("more than " + std::to_string(SkeletonData::kMaxBones) + " bones");
        std::unordered_map<std::string, int> order;
        for (JsonValue bone : bones) {
            if (!bone.IsObject()) return Fail("a bone is not an object");
            std::string name;
            context_ = "bone";
            if (!Text(bone, "name", "", name)) return false;
            if (name.empty()) return Fail("a bone has no name");
            // The size is taken before the entry goes in, so it is the bone's index in the file: 0
            // for the first, 1 for the second.
            if (!order.emplace(name, static_cast<int>(order.size())).second)
                return Fail("bone " + Quote(name) + " is named twice");
        }
        for (JsonValue bone : bones) {
            BoneData data;
            // Read without a check because the first pass has already established that this is a
            // non-empty text.
            data.name = std::string(bone.Find("name").Text());
            SetContext("bone ", Quoted{data.name});
            // Bones are stored in file order and any fault ends the read, so the count so far is
            // the index this bone will get and agrees with the one in `order`.
            const int self = static_cast<int>(data_.bones_.size());
            std::string parent;
            if (!Text(bone, "parent", "", parent)) return false;
            if (!parent.empty()) {
                auto it = order.find(parent);
                if (it == order.end()) return FailHere("names unknown parent " + Quote(parent));
                if (it->second == self) return FailHere("is its own parent");
                // UpdateWorldTransform goes through the bones once by rising index and reads the
                // parent's finished transform. A parent with a higher index would still hold the
                // values of the previous update. This check, together with the one for being its
                // own parent, also rules out cycles.
                if (it->second > self) return FailHere("comes before its parent " + Quote(parent));
                data.parent = it->second;
            }
            BoneLocal& s = data.setup;
            if (!Number(bone, "length", 0, data.length) || !Number(bone, "rotation", 0, s.rotation) ||
                !Number(bone, "x", 0, s.x) || !Number(bone, "y", 0, s.y) ||
                !Number(bone, "scaleX", 1, s.scaleX) || !Number(bone, "scaleY", 1, s.scaleY) ||
                !Number(bone, "shearX", 0, s.shearX) || !Number(bone, "shearY", 0, s.shearY))
                return false;
            // Only distances take the scale. Rotation, shear and the bone's own scale factors have
            // no length in them and would be wrong if multiplied.
            data.length *= scale_;
            s.x *= scale_;
            s.y *= scale_;
            std::string inherit;
            // 4.2 writes "inherit", 4.0 and 4.1 wrote "transform".
            if (!Text(bone, Member(bone, "inherit") ? "inherit" : "transform", "normal", inherit))
                return false;
            if (inherit == "normal") {
                data.inherit = BoneInherit::Normal;
            } else if (inherit == "onlyTranslation") {
                data.inherit = BoneInherit::OnlyTranslation;
            } else {
                // Other inherit modes need different matrix work from the two that
                // UpdateWorldTransform knows, so a bone using one is refused.
                return FailHere("inherit mode " + Quote(inherit) + " is not supported");
            }
            bool skinBone = false;
            if (!Flag(bone, "skin", skinBone)) return false;
            // The pose and the world transforms cover the full list of bones whichever skin is
            // set, so there is no way to switch a bone on with a skin.
            if (skinBone) return FailHere("skin-required bones are not supported");
            data_.bones_.push_back(std::move(data));
        }
        return true;
    }

    // A slot's position in this list becomes its index in the pose, in the entries of a skin and
    // in the setup draw order. A file without slots is accepted.
    bool ReadSlots(JsonValue root) {
        JsonValue slots;
        if (!Section(root, "slots", true, SkeletonData::kMaxSlots, slots)) return false;
        if (!slots) return true;
        for (JsonValue slot : slots) {
            if (!slot.IsObject()) return Fail("a slot is not an object");
            SlotData data;
            context_ = "slot";
            if (!Text(slot, "name", "", data.name)) return false;
            if (data.name.empty()) return Fail("a slot has no name");
            SetContext("slot ", Quoted{data.name});
            // The slot is not in the list yet, so a hit is an earlier one. The search is linear,
            // but with at most 1000 slots it comes to less than half a million comparisons.
            if (data_.FindSlot(data.name) >= 0) return FailHere("is named twice");
            std::string bone, attachment, blend;
            if (!Text(slot, "bone", "", bone)) return false;
            data.bone = data_.FindBone(bone);
            if (data.bone < 0) return FailHere("names unknown bone " + Quote(bone));
            float rgba[4] = {1, 1, 1, 1};
            if (!Colour(slot, "color", 8, rgba)) return false;
            data.setup.r = rgba[0];
            data.setup.g = rgba[1];
            data.setup.b = rgba[2];
            data.setup.a = rgba[3];
            if (Member(slot, "dark")) return FailHere("two-colour tint (\"dark\") is not supported");
            if (!Text(slot, "attachment", "", attachment) || !Text(slot, "blend", "normal", blend))
                return false;
            // -1 means the slot shows nothing, which Skeleton::Shown answers without looking in a
            // skin. A name gets its id here before the skins are read; when a skin later defines
            // that name, Intern returns the same id.
            data.setup.attachment = attachment.empty() ? -1 : Intern(attachment);
            if (blend == "normal") {
                data.blend = SlotBlend::Normal;
            } else if (blend == "additive") {
                data.blend = SlotBlend::Additive;
            } else if (blend == "multiply") {
                data.blend = SlotBlend::Multiply;
            } else if (blend == "screen") {
                data.blend = SlotBlend::Screen;
            } else {
                return FailHere("unknown blend " + Quote(blend));
            }
            data_.slots_.push_back(std::move(data));
        }
        return true;
    }

    // Gives each distinct attachment name a small number, so that slots, timelines and skins
    // compare ints instead of texts. The id is the index into attachmentNames_, so that list and
    // attachmentIds_ must grow together. Interning "head", "arm" and "head" gives 0, 1 and 0.
    int Intern(const std::string& name) {
        auto it = data_.attachmentIds_.find(name);
        if (it != data_.attachmentIds_.end()) return it->second;
        const int id = static_cast<int>(data_.attachmentNames_.size());
        data_.attachmentNames_.push_back(name);
        data_.attachmentIds_.emplace(name, id);
        return id;
    }

    bool ReadSkins(JsonValue root) {
        // Tested ahead of Section, which would otherwise report only that the value is not an
        // array and hide that the file is in the older form.
        if (JsonValue old = Member(root, "skins"); old && old.IsObject())
            return Fail("skins in the 3.x object form are not supported");
        JsonValue skins;
        if (!Section(root, "skins", true, SkeletonData::kMaxSkins, skins)) return false;
        if (!skins) return true;
        for (JsonValue skin : skins) {
            if (!skin.IsObject()) return Fail("a skin is not an object");
            Skin data;
            context_ = "skin";
            if (!Text(skin, "name", "", data.name)) return false;
            if (data.name.empty()) return Fail("a skin has no name");
            SetContext("skin ", Quoted{data.name});
            if (data_.FindSkin(data.name) >= 0) return FailHere("is named twice");
            for (const char* kind : {"bones", "ik", "transform", "path", "physics"}) {
                if (NonEmpty(skin, kind)) return FailHere(std::string("skin ") + kind + " are not supported");
            }
            // One list for each slot, empty where the skin has nothing for it. ReadAttachment
            // indexes this by slot without a check, so the slots must have been read by now.
            data.entries.resize(data_.slots_.size());
            JsonValue attachments = Member(skin, "attachments");
            if (attachments) {
                if (!attachments.IsObject()) return FailHere("\"attachments\" is not an object");
                for (std::size_t s = 0; s < attachments.Size(); ++s) {
                    const std::string_view slotName = attachments.Key(s);
                    const JsonValue slotAttachments = attachments.At(s);
                    const int slot = data_.FindSlot(slotName);
                    // Remembers how long the context is with only the skin in it. The loop below
                    // cuts back to this length before it adds the next slot and attachment, so the
                    // skin's part need not be built again.
                    const std::size_t skinContext = context_.size();
                    if (slot < 0) return FailHere("names unknown slot " + Quote(slotName));
                    if (!slotAttachments.IsObject())
                        return FailHere("attachments of slot " + Quote(slotName) + " are not an object");
                    for (std::size_t i = 0; i < slotAttachments.Size(); ++i) {
                        const std::string_view name = slotAttachments.Key(i);
                        context_.resize(skinContext);
                        AppendParts(" slot ", Quoted{slotName}, " attachment ", Quoted{name});
                        if (!ReadAttachment(std::string(name), slotAttachments.At(i), data, slot))
                            return false;
                    }
                    context_.resize(skinContext);
                }
            }
            // The size before the push is the index this skin is about to get. Names are unique,
            // so this is set at most once. Without such a skin defaultSkin_ stays -1, and
            // FindAttachment then has no second skin to fall back on.
            if (data.name == "default") data_.defaultSkin_ = static_cast<int>(data_.skins_.size());
            data_.skins_.push_back(std::move(data));
        }
        return true;
    }

    // Reads one attachment and files it under its slot in the skin. Nothing is added to the skin
    // or to attachments_ until it has been read in full.
    bool ReadAttachment(const std::string& name, JsonValue json, Skin& skin, int slot) {
        if (!json.IsObject()) return FailHere("is not an object");
        // Counts the attachments of all skins together, not those of this skin alone.
        if (data_.attachments_.size() >= static_cast<std::size_t>(SkeletonData::kMaxAttachments))
            return Fail("more than " + std::to_string(SkeletonData::kMaxAttachments) + " attachments");
        std::string type;
        if (!Text(json, "type", "region", type)) return false;
        Attachment attachment;
        attachment.name = name;
        if (type == "region") {
            if (!ReadRegion(json, attachment)) return false;
        } else if (type == "boundingbox") {
            attachment.type = AttachmentType::BoundingBox;
            int count = 0;
            if (!Integer(json, "vertexCount", 0, 100000, count)) return false;
            JsonValue vertices = Member(json, "vertices");
            if (!vertices || !vertices.IsArray()) return FailHere("\"vertices\" is missing");
            // A weighted box stores bone indexes and weights among its coordinates, so its list is
            // not two numbers for each vertex: four plain vertices need exactly 8. The negative
            // test comes first because the cast would turn -1 into a huge unsigned value.
            if (count < 0 || vertices.Size() != static_cast<std::size_t>(count) * 2)
                return FailHere("weighted bounding boxes are not supported");
            for (JsonValue v : vertices) {
                if (!v.IsNumber() || !std::isfinite(v.Number()) ||
                    std::fabs(v.Number()) > SkeletonData::kMaxMagnitude)
                    return FailHere("a vertex is not a number in range");
                // Box corners are distances in the bone's space and take the scale like the
                // corners of a region.
                attachment.vertices.push_back(static_cast<float>(v.Number()) * scale_);
            }
        } else if (type == "mesh" || type == "linkedmesh" || type == "path" || type == "point" ||
                   type == "clipping") {
            return FailHere(type + " attachments are not supported");
        } else {
            return FailHere("unknown attachment type " + Quote(type));
        }
        // Filed under the key, not under the picture's name or path. Skins that use the same key
        // share the id, which is what lets SetSkin exchange pictures while the pose stays as it
        // is.
        const int id = Intern(name);
        auto& entries = skin.entries[static_cast<std::size_t>(slot)];
        // The size before the push is the index of the attachment stored on the next line, so
        // these two lines must keep their order.
        entries.emplace_back(id, static_cast<int>(data_.attachments_.size()));
        data_.attachments_.push_back(std::move(attachment));
        return true;
    }

    // Resolves the region in the atlas and works out its four corners in the bone's space once, at
    // load time. CollectQuads then only has to apply the bone and target transforms.
    bool ReadRegion(JsonValue json, Attachment& a) {
        if (Member(json, "sequence")) return FailHere("sequences are not supported");
        // The key is the name slots and timelines use; "name" and "path" may point elsewhere.
        std::string shown;
        if (!Text(json, "name", a.name, shown)) return false;
        // The picture is looked up by "path", else by "name", else by the key. A key "hand" with
        // only the path "arms/hand" shows the region "arms/hand" but is still called "hand" by
        // slots and timelines.
        if (!Text(json, "path", shown, a.path) || !Number(json, "x", 0, a.x) || !Number(json, "y", 0, a.y) ||
            !Number(json, "rotation", 0, a.rotation) || !Number(json, "scaleX", 1, a.scaleX) ||
            !Number(json, "scaleY", 1, a.scaleY) || !Number(json, "width", 32, a.width) ||
            !Number(json, "height", 32, a.height) || !Colour(json, "color", 8, a.color))
            return false;
        // Position and size are scaled before the corners are worked out, so the corners come out
        // in scaled units and need no further factor. The region's own scaleX and scaleY are
        // applied below.
        a.x *= scale_;
        a.y *= scale_;
        a.width *= scale_;
        a.height *= scale_;
        const Atlas& atlas = *data_.atlas_;
        const AtlasRegion* region = atlas.FindRegion(a.path);
        if (!region) return FailHere("region " + Quote(a.path) + " is missing from the atlas");
        const AtlasPage& page = atlas.Pages()[static_cast<std::size_t>(region->page)];
        if (page.width <= 0 || page.height <= 0)
            return FailHere("atlas page " + Quote(page.name) + " has no size");
        // Both sizes are divisors in the lines below.
        if (region->originalWidth <= 0 || region->originalHeight <= 0)
            return FailHere("region " + Quote(a.path) + " has no size");
        a.page = region->page;
        a.uvs = region->uvs;
        // The packed pixels may be a stripped part of the picture: place them where they were.
        const float regionScaleX = a.width / static_cast<float>(region->originalWidth) * a.scaleX;
        const float regionScaleY = a.height / static_cast<float>(region->originalHeight) * a.scaleY;
        // The full picture is centred on the attachment's origin and the packed part is placed
        // within it. With width 50, original width 100 and scaleX 2 one pixel covers 50 / 100 * 2
        // = 1 unit. An offset of 10 then gives left = -50 + 10 = -40, and a packed width of 60
        // gives right = 20, inside the full span of -50 to 50.
        const float left = -a.width / 2 * a.scaleX + static_cast<float>(region->offsetX) * regionScaleX;
        // The vertical offset counts upwards from the bottom edge, in keeping with the y up space
        // of the bones.
        const float bottom = -a.height / 2 * a.scaleY + static_cast<float>(region->offsetY) * regionScaleY;
        const float right = left + static_cast<float>(region->width) * regionScaleX;
        const float top = bottom + static_cast<float>(region->height) * regionScaleY;
        const double radians = static_cast<double>(a.rotation) * std::numbers::pi / 180.0;
        const float cosR = static_cast<float>(std::cos(radians));
        const float sinR = static_cast<float>(std::sin(radians));
        // This order has to match that of the texture coordinates, because drawing pairs corner i
        // with coordinate pair i.
        const float local[4][2] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
        for (int i = 0; i < 4; ++i) {
            // Turns the corner about the attachment's origin and then moves it to its position. At
            // 90 degrees the local point (10, 0) ends up at (a.x, a.y + 10), so positive angles
            // turn anticlockwise with y up.
            a.corners[static_cast<std::size_t>(i * 2)] = a.x + local[i][0] * cosR - local[i][1] * sinR;
            a.corners[static_cast<std::size_t>(i * 2 + 1)] = a.y + local[i][0] * sinR + local[i][1] * cosR;
        }
        return true;
    }

    // The values stored here are defaults: ReadEventKeys falls back on them where a key leaves a
    // field out, so events must be read before the animations.
    bool ReadEvents(JsonValue root) {
        JsonValue events;
        if (!Section(root, "events", false, SkeletonData::kMaxEvents, events)) return false;
        if (!events) return true;
        for (std::size_t i = 0; i < events.Size(); ++i) {
            const JsonValue event = events.At(i);
            SetContext("event ", Quoted{events.Key(i)});
            if (!event.IsObject()) return FailHere("is not an object");
            EventData data;
            data.name = events.Key(i);
            if (!Integer(event, "int", 0, 1 << 30, data.intValue) ||
                !Number(event, "float", 0, data.floatValue) || !Text(event, "string", "", data.stringValue) ||
                !Text(event, "audio", "", data.audio) || !Number(event, "volume", 1, data.volume) ||
                !Number(event, "balance", 0, data.balance))
                return false;
            data_.events_.push_back(std::move(data));
        }
        return true;
    }

    bool ReadAnimations(JsonValue root) {
        JsonValue animations;
        if (!Section(root, "animations", false, SkeletonData::kMaxAnimations, animations)) return false;
        if (!animations) return true;
        for (std::size_t i = 0; i < animations.Size(); ++i) {
            Animation animation;
            animation.name_ = animations.Key(i);
            if (!ReadAnimation(animations.At(i), animation)) return false;
            data_.animations_.push_back(std::move(animation));
        }
        return true;
    }

    bool ReadAnimation(JsonValue json, Animation& animation) {
        // Held apart from context_, which is rewritten for every bone, slot and timeline below and
        // so cannot supply its own prefix.
        const std::string animationContext = "animation " + Quote(animation.name_);
        context_ = animationContext;
        if (!json.IsObject()) return FailHere("is not an object");
        static const char* const kRefused[][2] = {{"ik", "ik constraint timelines"},
                                                  {"transform", "transform constraint timelines"},
                                                  {"path", "path constraint timelines"},
                                                  {"physics", "physics timelines"},
                                                  {"attachments", "deform and sequence timelines"}};
        for (const auto& refused : kRefused) {
            if (NonEmpty(json, refused[0])) return FailHere(std::string(refused[1]) + " are not supported");
        }
        if (JsonValue bones = Member(json, "bones")) {
            if (!bones.IsObject()) return FailHere("\"bones\" is not an object");
            for (std::size_t b = 0; b < bones.Size(); ++b) {
                const std::string_view boneName = bones.Key(b);
                const JsonValue timelines = bones.At(b);
                const int bone = data_.FindBone(boneName);
                // Set before the lookup is judged, so that the refusal on the next line names the
                // bone.
                SetContext(animationContext, " bone ", Quoted{boneName});
                if (bone < 0) return FailHere("is not a bone of the skeleton");
                if (!timelines.IsObject()) return FailHere("is not an object");
                for (std::size_t i = 0; i < timelines.Size(); ++i) {
                    SetContext(animationContext, " bone ", Quoted{boneName}, " ", timelines.Key(i));
                    if (!ReadBoneTimeline(timelines.Key(i), timelines.At(i), bone, animation)) return false;
                }
            }
        }
        if (JsonValue slots = Member(json, "slots")) {
            if (!slots.IsObject()) return FailHere("\"slots\" is not an object");
            for (std::size_t k = 0; k < slots.Size(); ++k) {
                const std::string_view slotName = slots.Key(k);
                const JsonValue timelines = slots.At(k);
                const int slot = data_.FindSlot(slotName);
                SetContext(animationContext, " slot ", Quoted{slotName});
                if (slot < 0) return FailHere("is not a slot of the skeleton");
                if (!timelines.IsObject()) return FailHere("is not an object");
                for (std::size_t i = 0; i < timelines.Size(); ++i) {
                    SetContext(animationContext, " slot ", Quoted{slotName}, " ", timelines.Key(i));
                    if (!ReadSlotTimeline(timelines.Key(i), timelines.At(i), slot, animation)) return false;
                }
            }
        }
        // The loops above leave the context at the last bone or slot they read, so it has to be
        // set anew here.
        SetContext(animationContext, " drawOrder");
        JsonValue drawOrder = Member(json, "drawOrder");
        // Both spellings are accepted; when a file has both, "drawOrder" wins.
        if (!drawOrder) drawOrder = Member(json, "draworder");
        if (drawOrder && !ReadDrawOrder(drawOrder, animation)) return false;
        SetContext(animationContext, " events");
        if (JsonValue events = Member(json, "events"); events && !ReadEventKeys(events, animation))
            return false;
        return true;
    }

    // Checks the key list and reads the time of key `index` (non-decreasing, within range).
    bool KeyTime(JsonValue key, float previous, float& time) {
        if (!key.IsObject()) return FailHere("a key is not an object");
        // A key without a time sits at 0. That suits the first key, while after a key at a later
        // time it is refused below as going backwards.
        if (!Number(key, "time", 0, time)) return false;
        if (time < 0 || time > SkeletonData::kMaxTime) return FailHere("a key time is out of range");
        // Equal times are allowed: 0, 0.5, 0.5 passes and 0.5, 0.2 does not. The clamping in
        // ReadCurveKeys and the use of the last key as the end of a timeline both depend on this
        // order.
        if (time < previous) return FailHere("key times go backwards");
        return true;
    }

    // Has to run before the keys are read, since ReadCurveKeys reserves memory by their number.
    bool CheckKeys(JsonValue keys) {
        if (!keys.IsArray()) return FailHere("is not a list of keys");
        if (keys.Size() > static_cast<std::size_t>(SkeletonData::kMaxKeys))
            return FailHere("more than " + std::to_string(SkeletonData::kMaxKeys) + " keys");
        // Added up over all timelines of all animations, because one reader serves one file.
        // Twenty timelines of 100000 keys just reach the total; one key more is refused.
        totalKeys_ += static_cast<long>(keys.Size());
        if (totalKeys_ > SkeletonData::kMaxTotalKeys)
            return Fail("more than " + std::to_string(SkeletonData::kMaxTotalKeys) + " keys in all");
        return true;
    }

    bool ReadBoneTimeline(std::string_view kind, JsonValue keys, int bone, Animation& animation) {
        struct Kind {
            const char* name;
            TimelineProperty property;
            int channels;
            const char* fields[2];
            float fallback;
            bool scaled;
        };
        // Each row tells how a kind is read: how many channels, the field for each, the value of a
        // missing field, and whether the numbers are distances that take the scale. Scale
        // timelines fall back on 1 where the others use 0. Kinds with two channels read "x" and
        // "y", the rest read "value".
        static const Kind kKinds[] = {
            {"rotate", TimelineProperty::Rotate, 1, {"value", nullptr}, 0, false},
            {"translate", TimelineProperty::Translate, 2, {"x", "y"}, 0, true},
            {"translatex", TimelineProperty::TranslateX, 1, {"value", nullptr}, 0, true},
            {"translatey", TimelineProperty::TranslateY, 1, {"value", nullptr}, 0, true},
            {"scale", TimelineProperty::Scale, 2, {"x", "y"}, 1, false},
            {"scalex", TimelineProperty::ScaleX, 1, {"value", nullptr}, 1, false},
            {"scaley", TimelineProperty::ScaleY, 1, {"value", nullptr}, 1, false},
            {"shear", TimelineProperty::Shear, 2, {"x", "y"}, 0, false},
            {"shearx", TimelineProperty::ShearX, 1, {"value", nullptr}, 0, false},
            {"sheary", TimelineProperty::ShearY, 1, {"value", nullptr}, 0, false},
        };
        for (const Kind& k : kKinds) {
            if (kind != k.name) continue;
            if (!CheckKeys(keys)) return false;
            CurveTimeline timeline;
            timeline.property = k.property;
            timeline.target = bone;
            timeline.channels = k.channels;
            // The same factor goes to the key values and, through ReadCurveKeys, to the curve's
            // control values. If they differed, the curve would no longer fit its own end points.
            const float factor = k.scaled ? scale_ : 1.0f;
            auto values = [&](JsonValue key, float* out) {
                for (int c = 0; c < k.channels; ++c) {
                    if (!Number(key, k.fields[c], k.fallback, out[c])) return false;
                    out[c] *= factor;
                }
                return true;
            };
            if (!ReadCurveKeys(keys, timeline, values, factor)) return false;
            // A timeline without keys is dropped, and back() needs at least one. As key times
            // never decrease, the last is the latest, and the animation lasts as long as its
            // longest timeline.
            if (!timeline.times.empty()) {
                animation.duration_ = std::max(animation.duration_, timeline.times.back());
                animation.curves_.push_back(std::move(timeline));
            }
            return true;
        }
        if (kind == "inherit") return FailHere("inherit timelines are not supported");
        return FailHere("unknown bone timeline");
    }

    bool ReadSlotTimeline(std::string_view kind, JsonValue keys, int slot, Animation& animation) {
        // Handled apart from the other kinds because a name cannot be blended: these keys have no
        // curve and no numeric channels.
        if (kind == "attachment") {
            if (!CheckKeys(keys)) return false;
            AttachmentTimeline timeline;
            timeline.slot = slot;
            float previous = 0;
            for (JsonValue key : keys) {
                float time = 0;
                std::string name;
                if (!KeyTime(key, previous, time) || !Text(key, "name", "", name)) return false;
                previous = time;
                timeline.times.push_back(time);
                // A key without a name stores -1, which makes the slot show nothing. A name no
                // skin defines still gets an id, and FindAttachment then finds nothing for it.
                timeline.names.push_back(name.empty() ? -1 : Intern(name));
            }
            if (!timeline.times.empty()) {
                animation.duration_ = std::max(animation.duration_, timeline.times.back());
                animation.attachments_.push_back(std::move(timeline));
            }
            return true;
        }
        CurveTimeline timeline;
        timeline.target = slot;
        // Stays 0 for alpha, whose keys hold a plain number; the other kinds hold a colour text of
        // this many digits.
        int digits = 0;
        if (kind == "rgba") {
            timeline.property = TimelineProperty::Rgba;
            timeline.channels = 4;
            digits = 8;
        } else if (kind == "rgb") {
            timeline.property = TimelineProperty::Rgb;
            timeline.channels = 3;
            digits = 6;
        } else if (kind == "alpha") {
            timeline.property = TimelineProperty::Alpha;
            timeline.channels = 1;
        } else if (kind == "rgba2" || kind == "rgb2") {
            return FailHere("two-colour tint timelines are not supported");
        } else {
            return FailHere("unknown slot timeline");
        }
        if (!CheckKeys(keys)) return false;
        auto values = [&](JsonValue key, float* out) {
            if (digits == 0) return Number(key, "value", 0, out[0]);
            for (int c = 0; c < timeline.channels; ++c) out[c] = 1;
            // Colour accepts a missing key without complaint, so this line is what makes the
            // colour compulsory.
            if (!Member(key, "color")) return FailHere("a key has no colour");
            return Colour(key, "color", digits, out);
        };
        if (!ReadCurveKeys(keys, timeline, values, 1.0f)) return false;
        if (!timeline.times.empty()) {
            animation.duration_ = std::max(animation.duration_, timeline.times.back());
            animation.curves_.push_back(std::move(timeline));
        }
        return true;
    }

    // Fills the timeline's parallel lists: one time and one curve kind for each key, one value for
    // each channel of a key, and four control numbers for each channel. `values` reads and scales
    // the channels of one key, while `valueFactor` is applied only to the control points.
    template <typename Values>
    bool ReadCurveKeys(JsonValue keys, CurveTimeline& timeline, Values&& values, float valueFactor) {
        const int channels = timeline.channels;
        const std::size_t count = keys.Size();
        timeline.times.reserve(count);
        timeline.values.reserve(count * static_cast<std::size_t>(channels));
        timeline.curves.reserve(count);
        timeline.bezier.reserve(count * static_cast<std::size_t>(channels) * 4);
        float previous = 0;
        for (JsonValue key : keys) {
            float time = 0;
            if (!KeyTime(key, previous, time)) return false;
            previous = time;
            // Four values here and sixteen control numbers below are enough for rgba, the widest
            // timeline with its four channels. A wider kind would overrun both arrays.
            float v[4] = {0, 0, 0, 0};
            if (!values(key, v)) return false;
            timeline.times.push_back(time);
            for (int c = 0; c < channels; ++c) timeline.values.push_back(v[c]);
            float controls[16] = {};
            CurveKind curve = CurveKind::Linear;
            JsonValue json = Member(key, "curve");
            if (json && json.IsString()) {
                if (json.Text() != "stepped") return FailHere("unknown curve " + Quote(json.Text()));
                curve = CurveKind::Stepped;
            } else if (json && json.IsArray()) {
                // Each channel has two control points of a time and a value, so rotate needs 4
                // numbers, translate 8 and rgba 16.
                if (json.Size() != static_cast<std::size_t>(channels) * 4)
                    return FailHere("a Bezier curve needs " + std::to_string(channels * 4) + " numbers");
                for (std::size_t i = 0; i < json.Size(); ++i) {
                    JsonValue n = json.At(i);
                    if (!n.IsNumber() || !std::isfinite(n.Number()) ||
                        std::fabs(n.Number()) > SkeletonData::kMaxMagnitude)
                        return FailHere("a curve holds something other than a number in range");
                    controls[i] = static_cast<float>(n.Number());
                    // Times stand at even places and values at odd ones, and only values take the
                    // factor. With a factor of 0.5 the numbers 0.1, 20, 0.3, 40 become 0.1, 10,
                    // 0.3, 20.
                    if (i % 2 == 1) controls[i] *= valueFactor;
                }
                curve = CurveKind::Bezier;
            } else if (json) {
                return FailHere("a curve is neither \"stepped\" nor a list of numbers");
            }
            timeline.curves.push_back(curve);
            // Linear and stepped keys store zeros, so that the controls of key f and channel c
            // start at (f * channels + c) * 4 whatever the other keys are. For key 3 and channel 1
            // of 2 that is 28.
            for (int i = 0; i < channels * 4; ++i) timeline.bezier.push_back(controls[i]);
        }
        // Control times outside their key span would make the curve fold back on itself in
        // time; keep them inside so that every time has one value.
        const std::size_t frames = timeline.times.size();
        // Written as f + 1 < frames so that an empty timeline does not wrap around below zero. The
        // last key is left out because no later key closes its span.
        for (std::size_t f = 0; f + 1 < frames; ++f) {
            if (timeline.curves[f] != CurveKind::Bezier) continue;
            for (int c = 0; c < channels; ++c) {
                float* cp =
                    &timeline
                         .bezier[(f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)) * 4];
                // Only the two times are held in; the values beside them may overshoot the keys.
                // In a span from 1 to 2 a control time of 2.4 becomes 2. clamp needs its bounds in
                // order, which KeyTime has ensured.
                cp[0] = std::clamp(cp[0], timeline.times[f], timeline.times[f + 1]);
                cp[2] = std::clamp(cp[2], timeline.times[f], timeline.times[f + 1]);
            }
        }
        // Comes last, once the times, the values and the clamped control points are all in place.
        timeline.SampleCurves();
        return true;
    }

    // Turns each key's offsets into a complete list of slots by place. A key without offsets
    // stores an empty list instead of a written-out order.
    bool ReadDrawOrder(JsonValue keys, Animation& animation) {
        if (!CheckKeys(keys)) return false;
        const int slotCount = static_cast<int>(data_.slots_.size());
        float previous = 0;
        DrawOrderTimeline& timeline = animation.drawOrder_;
        for (JsonValue key : keys) {
            float time = 0;
            if (!KeyTime(key, previous, time)) return false;
            previous = time;
            std::vector<int> order;
            JsonValue offsets = Member(key, "offsets");
            if (offsets && !offsets.IsArray()) return FailHere("\"offsets\" is not a list");
            if (offsets && !offsets.Empty()) {
                if (offsets.Size() > static_cast<std::size_t>(slotCount))
                    return FailHere("more offsets than slots");
                // `order` is indexed by place, with -1 for one still free, and `moved` by slot.
                // With four slots and slot 0 offset by 2, the loop leaves -1, -1, 0, -1, and
                // filling the gaps then gives 1, 2, 0, 3.
                order.assign(static_cast<std::size_t>(slotCount), -1);
                std::vector<char> moved(static_cast<std::size_t>(slotCount), 0);
                for (JsonValue entry : offsets) {
                    if (!entry.IsObject()) return FailHere("an offset is not an object");
                    std::string name;
                    int offset = 0;
                    // The limit on the offset keeps the sum of slot and offset small, so it cannot
                    // overflow before its range is checked.
                    if (!Text(entry, "slot", "", name) || !Integer(entry, "offset", 0, slotCount, offset))
                        return false;
                    const int slot = data_.FindSlot(name);
                    if (slot < 0) return FailHere("names unknown slot " + Quote(name));
                    const int place = slot + offset;
                    // Refuses a slot listed twice, a place outside the list and a place already
                    // taken. The filling below depends on this: it leaves exactly as many free
                    // places as there are unmoved slots.
                    if (moved[static_cast<std::size_t>(slot)] || place < 0 || place >= slotCount ||
                        order[static_cast<std::size_t>(place)] != -1)
                        return FailHere("offsets do not make an order of the slots");
                    moved[static_cast<std::size_t>(slot)] = 1;
                    order[static_cast<std::size_t>(place)] = slot;
                }
                // The slots that were not moved keep their order in the places left free.
                int next = 0;
                // `next` only moves forward, which keeps the unmoved slots in their order. It
                // cannot run off the end of `moved`, since one unmoved slot remains for each free
                // place.
                for (int& place : order) {
                    if (place != -1) continue;
                    while (moved[static_cast<std::size_t>(next)]) ++next;
                    place = next++;
                }
            }
            timeline.times.push_back(time);
            timeline.orders.push_back(std::move(order));
        }
        if (!timeline.times.empty())
            animation.duration_ = std::max(animation.duration_, timeline.times.back());
        return true;
    }

    bool ReadEventKeys(JsonValue keys, Animation& animation) {
        if (!CheckKeys(keys)) return false;
        float previous = 0;
        for (JsonValue key : keys) {
            float time = 0;
            std::string name;
            if (!KeyTime(key, previous, time) || !Text(key, "name", "", name)) return false;
            previous = time;
            // Points into events_, which does not change while animations are read. The key copies
            // what it needs below, so no pointer is kept.
            const EventData* data = nullptr;
            for (const EventData& e : data_.events_)
                if (e.name == name) data = &e;
            if (!data) return FailHere("names unknown event " + Quote(name));
            Event event;
            event.name = data->name;
            event.time = time;
            event.audio = data->audio;
            // Each field falls back on the event's own definition: if the event has int 5 and the
            // key gives none, the key fires with 5. The audio path is taken from the definition
            // alone and cannot be changed by a key.
            if (!Integer(key, "int", data->intValue, 1 << 30, event.intValue) ||
                !Number(key, "float", data->floatValue, event.floatValue) ||
                !Text(key, "string", data->stringValue, event.stringValue) ||
                !Number(key, "volume", data->volume, event.volume) ||
                !Number(key, "balance", data->balance, event.balance))
                return false;
            animation.events_.push_back(std::move(event));
        }
        // The keys went straight into the animation in time order, so the last one is the latest.
        if (!animation.events_.empty())
            animation.duration_ = std::max(animation.duration_, animation.events_.back().time);
        return true;
    }

    SkeletonData& data_;
    float scale_;
    std::string error_;
    // Names the item being read, for the front of messages from FailHere.
    std::string context_;
    long totalKeys_ = 0;
    JsonDocument document_;
};

// Returns null on a refusal and writes the reason to `error` if one was given; on success `error`
// is left alone. The half-filled data of a failed read is released on return.
std::shared_ptr<SkeletonData> SkeletonData::Parse(std::string_view json, std::shared_ptr<const Atlas> atlas,
                                                  float scale, std::string* error) {
    auto fail = [&](const std::string& message) -> std::shared_ptr<SkeletonData> {
        if (error) *error = message;
        return nullptr;
    };
    if (!atlas) return fail("no atlas");
    // The test for finite must stay: a scale that is not a number would pass both comparisons,
    // since each of them is false for it.
    if (!std::isfinite(scale) || scale <= 0 || scale > 1000) return fail("scale out of range");
    auto data = std::make_shared<SkeletonData>();
    // Set before the reader runs, because regions are looked up in the atlas during the read.
    data->atlas_ = std::move(atlas);
    SkeletonJson reader(*data, scale);
    if (!reader.Read(json)) return fail(reader.Error());
    return data;
}

// The atlas comes first because the skeleton's regions are resolved against it. Its pages are
// loaded while it can still be changed; Parse takes it over as const.
std::shared_ptr<SkeletonData> SkeletonData::Load(const std::string& jsonPath, const std::string& atlasPath,
                                                 float scale, std::string* error, const PageLoader& loader) {
    std::shared_ptr<Atlas> atlas = Atlas::Load(atlasPath, error);
    if (!atlas) return nullptr;
    // Without a loader the pages are not asked for, and Skeleton::Draw passes over quads that have
    // no texture. When loading fails, the loop looks for the first page without a picture so that
    // the message can name it.
    if (loader && !atlas->LoadPages(loader, Folder(atlasPath))) {
        for (const AtlasPage& page : atlas->Pages()) {
            if (!page.texture) {
                if (error) *error = atlasPath + ": page picture " + Quote(page.name) + " could not be loaded";
                return nullptr;
            }
        }
    }
    std::string text;
    if (!ReadFile(jsonPath, kMaxFileBytes, text, error)) return nullptr;
    // Parse writes to a message of its own so that the file's path can be put in front of it,
    // which also works when the caller passed no `error`.
    std::string message;
    auto data = Parse(text, std::move(atlas), scale, &message);
    if (!data && error) *error = jsonPath + ": " + message;
    return data;
}

// Any slot number may be passed in: one outside the skin's lists gives -1, the same as a name the
// slot does not have. The result is an index into the attachments, not an attachment name id.
int Skin::Find(int slot, int nameId) const {
    if (slot < 0 || static_cast<std::size_t>(slot) >= entries.size()) return -1;
    for (const auto& [id, index] : entries[static_cast<std::size_t>(slot)])
        if (id == nameId) return index;
    return -1;
}

// A linear search, meant for loading and setup; keep the index instead of asking again in each
// frame. ReadBones refuses repeated names, so there is at most one match.
int SkeletonData::FindBone(std::string_view name) const {
    for (std::size_t i = 0; i < bones_.size(); ++i)
        if (bones_[i].name == name) return static_cast<int>(i);
    return -1;
}

int SkeletonData::FindSlot(std::string_view name) const {
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].name == name) return static_cast<int>(i);
    return -1;
}

int SkeletonData::FindSkin(std::string_view name) const {
    for (std::size_t i = 0; i < skins_.size(); ++i)
        if (skins_[i].name == name) return static_cast<int>(i);
    return -1;
}

// The pointer leads into this object's own list, so it is good only while the SkeletonData is
// alive.
const Animation* SkeletonData::FindAnimation(std::string_view name) const {
    for (const Animation& animation : animations_)
        if (animation.Name() == name) return &animation;
    return nullptr;
}

// Only looks up and never adds a name, unlike Intern during reading, so an unknown name gives -1.
// The map is keyed by std::string and has no lookup by view, hence the temporary copy.
int SkeletonData::FindAttachmentName(std::string_view name) const {
    auto it = attachmentIds_.find(std::string(name));
    return it == attachmentIds_.end() ? -1 : it->second;
}

}  // namespace Vesk::platform
