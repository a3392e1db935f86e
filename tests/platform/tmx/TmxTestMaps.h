#pragma once

// Small map texts built in memory for the reader's tests.

#include <cstdint>
#include <string>
#include <vector>

namespace Vesk::testing {

// Path of a fixture file under tests/platform/tmx/maps.
std::string FixturePath(const std::string& name);

enum class TmxEncoding { Csv, Xml, Base64, Zlib, Gzip, Zstd };

// The little-endian bytes of raw gids, as base64 layers carry them.
std::vector<std::uint8_t> GidBytes(const std::vector<std::uint32_t>& gids);
std::vector<std::uint8_t> ZlibBytes(const std::vector<std::uint8_t>& bytes, bool gzip);
std::vector<std::uint8_t> ZstdBytes(const std::vector<std::uint8_t>& bytes);
std::string Base64(const std::vector<std::uint8_t>& bytes);

// The <data> element of a layer holding `gids` in an encoding.
std::string DataElement(const std::vector<std::uint32_t>& gids, TmxEncoding encoding);
// A map of w × h 32 px tiles with one inline tileset of `tiles` tiles (firstgid 1) and one layer
// whose <data> element is `data`; `extra` goes inside <map> after the layer.
std::string MapText(int w, int h, const std::string& data, int tiles = 4, const std::string& extra = "",
                    const std::string& mapAttributes = "");

}  // namespace Vesk::testing
