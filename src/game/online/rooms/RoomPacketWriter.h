#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Vesk {

// Builds one room message (see RoomMessage.h for the layout).
class RoomPacketWriter {
public:
    explicit RoomPacketWriter(std::uint8_t kind) { bytes_.push_back(kind); }
    RoomPacketWriter& U8(std::uint8_t v);
    RoomPacketWriter& U32(std::uint32_t v);
    RoomPacketWriter& Double(double v);
    // Longer texts are cut to `maxBytes` (at a character's start).
    RoomPacketWriter& Text(const std::string& text, int maxBytes);
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace Vesk
