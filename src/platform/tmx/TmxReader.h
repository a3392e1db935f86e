#pragma once

#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tmx/TmxMap.h"

namespace Vesk::platform {

// Reads one map (and the tileset files it names) into a TmxMap. The first fault found is kept
// (a sticky error) and every later step does nothing, so a refused map never half-builds.
class TmxReader {
public:
    // `mapDir` is the folder the map stands in; the root is the options' root folder, or `mapDir`.
    TmxReader(const TmxOptions& options, std::filesystem::path mapDir);

    bool ReadMap(std::string_view text, const std::string& name, TmxMap& map);
    const std::string& Error() const { return error_; }

    // Reads a file of at most `maxBytes` into `out`; answers an error text or "".
    static std::string ReadFile(const std::filesystem::path& path, std::uint64_t maxBytes, std::string& out);

private:
    // Pushes a piece of the message context ("layer 'ground'") for the life of the scope.
    class Scope {
    public:
        Scope(TmxReader& reader, std::string what) : reader_(reader) {
            reader_.context_.push_back(std::move(what));
        }
        ~Scope() { reader_.context_.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        TmxReader& reader_;
    };

    bool Fail(const std::string& message);
    bool Ok() const { return error_.empty(); }

    bool ParseDocument(std::string_view text, pugi::xml_document& doc);
    bool ReadTileset(const pugi::xml_node& node, const std::filesystem::path& fileDir, TmxTileset& tileset);
    bool ReadTilesetBody(const pugi::xml_node& node, const std::filesystem::path& fileDir,
                         TmxTileset& tileset);
    bool ReadTile(const pugi::xml_node& node, const std::filesystem::path& fileDir, TmxTile& tile);
    bool ReadImage(const pugi::xml_node& node, const std::filesystem::path& fileDir, TmxImage& image);
    bool ReadLayers(const pugi::xml_node& parent, std::vector<TmxLayer>& out, int depth);
    bool ReadCommon(const pugi::xml_node& node, TmxLayer& layer);
    bool ReadTileLayer(const pugi::xml_node& node, TmxLayer& layer);
    bool ReadObjectGroup(const pugi::xml_node& node, TmxLayer& layer);
    bool ReadObjects(const pugi::xml_node& node, std::vector<TmxObject>& out);
    bool ReadObject(const pugi::xml_node& node, TmxObject& object);
    bool ReadPoints(const char* text, std::vector<TmxPoint>& out);
    bool ReadImageLayer(const pugi::xml_node& node, TmxLayer& layer);
    bool ReadProperties(const pugi::xml_node& owner, TmxProperties& out, int depth = 0);
    bool ReadProperty(const pugi::xml_node& node, TmxProperty& out, int depth);
    bool CheckGids(const TmxMap& map);
    bool CheckLayerGids(const TmxMap& map, const TmxLayer& layer);
    // Resolves `source` against `fileDir`; refuses an absolute name and one that leads outside
    // `root` (`rootWhat` names that folder in the message).
    bool ResolveInside(const std::filesystem::path& fileDir, const std::string& source,
                       const std::filesystem::path& root, const char* rootWhat, const char* what,
                       std::string& resolved);

    bool IntAttr(const pugi::xml_node& node, const char* name, int& out, int fallback, long long min,
                 long long max);
    bool DoubleAttr(const pugi::xml_node& node, const char* name, double& out, double fallback);
    bool SizeAttr(const pugi::xml_node& node, const char* name, double& out, double fallback, double min,
                  double max);
    bool GidAttr(const pugi::xml_node& node, const char* name, std::uint32_t& out);
    bool BoolAttr(const pugi::xml_node& node, const char* name, bool& out, bool fallback);

    const TmxOptions& options_;
    std::filesystem::path mapDir_;
    std::filesystem::path rootDir_;
    std::filesystem::path imageDir_;  // empty: images are resolved like tilesets
    std::string name_;
    std::string error_;
    std::vector<std::string> context_;
    std::uint64_t mapTiles_ = 0;
};

}  // namespace Vesk::platform
