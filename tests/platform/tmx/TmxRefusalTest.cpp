/*
 * Checks that broken, inconsistent or oversized input is refused with a message that says what is
 * wrong, and that limits hold to the exact tile or byte. Refusals builds a table of map texts,
 * many of them a valid map with one spot changed, and one test runs them through TmxMap::Parse.
 * Cases that need their own limits, files or full message text have separate tests. The last three
 * tests call TmxDataDecoder directly, where the caller gives the allowed output size.
 */
#include <gtest/gtest.h>
#include <zstd.h>

#include <fstream>

#include "TmxTestMaps.h"
#include "platform/tmx/TmxDataDecoder.h"
#include "platform/tmx/TmxMap.h"
#include "support/TestSupport.h"

namespace Vesk::platform {
namespace {

using testing::Base64;
using testing::DataElement;
using testing::GidBytes;
using testing::MapText;
using testing::TmxEncoding;
using testing::ZlibBytes;
using testing::ZstdBytes;

// The kind is only written into the attribute and not compared with the bytes, so a row can label
// zlib data as gzip or pass bytes that were never compressed.
std::string Compressed(const std::string& kind, const std::vector<std::uint8_t>& bytes) {
    return "<data encoding=\"base64\" compression=\"" + kind + "\">" + Base64(bytes) + "</data>";
}

// Drops bytes from the end. The drop must not exceed the size, because the unsigned subtraction
// would wrap to a huge length.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t drop) {
    bytes.resize(bytes.size() - drop);
    return bytes;
}

// Puts two bytes after a finished stream, which a decoder notices only if it checks that the
// stream's end is also the end of the input.
std::vector<std::uint8_t> WithTail(std::vector<std::uint8_t> bytes) {
    bytes.push_back(0);
    bytes.push_back(7);
    return bytes;
}

// The data text goes in as it is; an empty string gives a layer with no data element.
std::string Map2x2(const std::string& data) {
    return MapText(2, 2, data);
}

// Changes the first match only, and throws if there is none so that a row can't run on an
// undamaged map. The anchor picks the element: width="2" height="2" followed by tilewidth is the
// map's tag, and followed by a closing bracket it is the layer's.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("fixture has no " + from);
    return text.replace(at, from.size(), to);
}

// One row of the table. The text is owned because it is assembled at run time; the two pointers
// refer to string literals, which outlive the function that returns the rows.
struct Refusal {
    const char* what;
    std::string text;
    const char* message;  // a piece the message must hold
};

std::vector<Refusal> Refusals() {
    // Exactly fills the 2 x 2 layer. The tileset starts at gid 1 with four tiles, so 1 to 4 are
    // the gids that belong to it. At four bytes a gid, the decoded layer is 16 bytes.
    const std::vector<std::uint32_t> four = {1, 2, 3, 4};
    // One gid short: 12 bytes where 16 are expected.
    const std::vector<std::uint32_t> three = {1, 2, 3};
    // One gid too many: 20 bytes. The last gid is a valid one, so the count is the only thing
    // wrong.
    const std::vector<std::uint32_t> five = {1, 2, 3, 4, 1};
    // A map with nothing wrong, which the rows below cut in half or edit in one place.
    const std::string good = Map2x2(DataElement(four, TmxEncoding::Csv));
    // Some values sit just past an edge. 4294967296 is one above the largest 32-bit number, and
    // 4097 x 4096 is one column more than the 16777216 tiles allowed. Gid 5 is third in its list,
    // hence column 0, row 1. 0x80000009 has its top bit set as a flip flag, so the message gives
    // gid 9. Cutting 6 bytes from zlib data removes the 4-byte checksum and also the end of the
    // compressed data. The property rows begin with a closing bracket and lack their last one,
    // because the text is spliced into a tag that MapText closes.
    return {
        {"empty text", "", "broken XML"},
        {"broken xml", "<map width=\"2\"", "broken XML"},
        {"truncated map", good.substr(0, good.size() / 2), "broken XML"},
        {"not a map", "<tileset/>", "not a map"},
        {"csv one tile short", Map2x2(DataElement(three, TmxEncoding::Csv)), "3 tiles, expected 4"},
        {"csv one tile long", Map2x2(DataElement(five, TmxEncoding::Csv)), "more than the layer's 4 tiles"},
        {"csv empty field", Map2x2("<data encoding=\"csv\">1,,2,3</data>"), "empty or non-numeric"},
        {"csv trailing comma", Map2x2("<data encoding=\"csv\">1,2,3,4,</data>"), "empty or non-numeric"},
        {"csv letters", Map2x2("<data encoding=\"csv\">1,2,x,4</data>"), "empty or non-numeric"},
        {"csv beyond 32 bits", Map2x2("<data encoding=\"csv\">1,2,3,4294967296</data>"), "beyond 32 bits"},
        {"csv empty", Map2x2("<data encoding=\"csv\"> </data>"), "csv data is empty"},
        {"xml one tile short", Map2x2(DataElement(three, TmxEncoding::Xml)), "3 tiles, expected 4"},
        {"xml one tile long", Map2x2(DataElement(five, TmxEncoding::Xml)), "more than the layer's 4 tiles"},
        {"xml bad gid", Map2x2("<data><tile gid=\"1\"/><tile gid=\"-1\"/><tile/><tile/></data>"),
         "not a gid"},
        {"base64 one tile short", Map2x2(DataElement(three, TmxEncoding::Base64)),
         "holds 3 tiles, expected 4"},
        {"base64 one tile long", Map2x2(DataElement(five, TmxEncoding::Base64)), "more than the 16"},
        {"base64 partial tile",
         Map2x2("<data encoding=\"base64\">" + Base64(Cut(GidBytes(four), 1)) + "</data>"),
         "and a partial one"},
        {"base64 bad character", Map2x2("<data encoding=\"base64\">AQAA*AAA</data>"), "invalid character"},
        {"base64 after padding", Map2x2("<data encoding=\"base64\">AQ==AQAA</data>"), "after its padding"},
        {"zlib inflates past the layer", Map2x2(Compressed("zlib", ZlibBytes(GidBytes(five), false))),
         "inflates past the layer's 16 bytes"},
        {"zlib one tile short", Map2x2(Compressed("zlib", ZlibBytes(GidBytes(three), false))),
         "gives 12 bytes, expected 16"},
        {"zlib truncated", Map2x2(Compressed("zlib", Cut(ZlibBytes(GidBytes(four), false), 6))), "truncated"},
        {"zlib trailing bytes", Map2x2(Compressed("zlib", WithTail(ZlibBytes(GidBytes(four), false)))),
         "bytes after its end"},
        {"zlib garbage", Map2x2(Compressed("zlib", GidBytes(four))), "zlib data is corrupt"},
        {"gzip inflates past the layer", Map2x2(Compressed("gzip", ZlibBytes(GidBytes(five), true))),
         "gzip data inflates past"},
        {"gzip given zlib", Map2x2(Compressed("gzip", ZlibBytes(GidBytes(four), false))),
         "gzip data is corrupt"},
        {"zstd declares past the layer", Map2x2(Compressed("zstd", ZstdBytes(GidBytes(five)))),
         "declares 20 bytes, expected 16"},
        {"zstd one tile short", Map2x2(Compressed("zstd", ZstdBytes(GidBytes(three)))), "declares 12 bytes"},
        {"zstd truncated", Map2x2(Compressed("zstd", Cut(ZstdBytes(GidBytes(four)), 3))), "zstd data"},
        {"zstd garbage", Map2x2(Compressed("zstd", GidBytes(four))), "not a zstd frame"},
        {"unknown compression", Map2x2(Compressed("lz4", GidBytes(four))), "'lz4' is not supported"},
        {"compression without base64", Map2x2("<data encoding=\"csv\" compression=\"zlib\">1,2,3,4</data>"),
         "needs base64"},
        {"unknown encoding", Map2x2("<data encoding=\"hex\">00</data>"), "encoding 'hex' is not supported"},
        {"layer without data", Map2x2(""), "layer has no data"},
        {"gid beyond every tileset", Map2x2(DataElement({1, 2, 5, 4}, TmxEncoding::Csv)),
         "gid 5 at column 0, row 1 belongs to no tileset"},
        {"flipped gid beyond every tileset", Map2x2(DataElement({1, 2, 3, 0x80000009u}, TmxEncoding::Csv)),
         "gid 9 at column 1, row 1"},
        {"gid with no tileset at all",
         Replace(Replace(good, "tilecount=\"4\"", "tilecount=\"0\""),
                 "<image source=\"t.png\" width=\"64\" height=\"64\"/>", ""),
         "belongs to no tileset"},
        {"object gid beyond every tileset",
         MapText(2, 2, DataElement(four, TmxEncoding::Csv), 4,
                 "<objectgroup name=\"o\"><object id=\"3\" gid=\"99\" x=\"0\" y=\"0\"/></objectgroup>"),
         "object 3 shows gid 99"},
        {"huge map",
         Replace(good, "width=\"2\" height=\"2\" tilewidth", "width=\"100000\" height=\"100000\" tilewidth"),
         "map size 100000 x 100000 is more than 16777216 tiles"},
        {"huge layer", Replace(good, "width=\"2\" height=\"2\">", "width=\"100000\" height=\"100000\">"),
         "layer size 100000 x 100000"},
        {"one more than the largest layer", MapText(4097, 4096, "<data encoding=\"csv\">0</data>"),
         "4097 x 4096 is more than 16777216"},
        {"width beyond an int",
         Replace(good, "width=\"2\" height=\"2\" tilewidth", "width=\"99999999999\" height=\"2\" tilewidth"),
         "outside 1 to"},
        {"negative layer height", Replace(good, "width=\"2\" height=\"2\">", "width=\"2\" height=\"-2\">"),
         "outside 1 to"},
        {"width not a number", Replace(good, "width=\"2\" height=\"2\">", "width=\"two\" height=\"2\">"),
         "'width' is not a whole number"},
        {"no tile size", Replace(good, "tilewidth=\"32\" tileheight=\"32\" infinite", "infinite"),
         "no tile width"},
        {"infinite map", Replace(good, "infinite=\"0\"", "infinite=\"1\""),
         "infinite maps are not supported"},
        {"isometric map", Replace(good, "orientation=\"orthogonal\"", "orientation=\"isometric\""),
         "orientation 'isometric' is not supported"},
        {"chunked data",
         Map2x2(
             "<data encoding=\"csv\"><chunk x=\"0\" y=\"0\" width=\"2\" height=\"2\">1,2,3,4</chunk></data>"),
         "chunked data"},
        {"tileset without firstgid", Replace(good, "firstgid=\"1\" ", ""), "tileset has no firstgid"},
        {"tileset at gid 0", Replace(good, "firstgid=\"1\"", "firstgid=\"0\""), "'firstgid' is 0"},
        {"two tilesets at one gid",
         Replace(good, " <layer",
                 " <tileset firstgid=\"1\" name=\"u\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"1\"/>\n "
                 "<layer"),
         "two tilesets start at gid 1"},
        {"missing tileset file",
         Replace(good, "name=\"t\" tilewidth", "source=\"nowhere.tsx\" name=\"t\" tilewidth"),
         "file not found"},
        {"embedded image",
         Replace(good, "<image source=\"t.png\" width=\"64\" height=\"64\"/>",
                 "<image width=\"64\" height=\"64\"><data encoding=\"base64\">AA==</data></image>"),
         "embedded"},
        {"tile id twice", Replace(good, "</tileset>", "<tile id=\"1\"/><tile id=\"1\"/></tileset>"),
         "tile id 1 appears twice"},
        {"bad int property",
         MapText(2, 2, DataElement(four, TmxEncoding::Csv), 4, "",
                 "><properties><property name=\"n\" type=\"int\" value=\"1.5\"/></properties"),
         "property 'n': value '1.5' is not an int"},
        {"bad bool property",
         MapText(2, 2, DataElement(four, TmxEncoding::Csv), 4, "",
                 "><properties><property name=\"b\" type=\"bool\" value=\"yes\"/></properties"),
         "is not a bool"},
        {"bad colour property",
         MapText(2, 2, DataElement(four, TmxEncoding::Csv), 4, "",
                 "><properties><property name=\"c\" type=\"color\" value=\"#12\"/></properties"),
         "is not a colour"},
        {"unknown property type",
         MapText(2, 2, DataElement(four, TmxEncoding::Csv), 4, "",
                 "><properties><property name=\"v\" type=\"vector\" value=\"1\"/></properties"),
         "'vector' is not a property type"},
        {"object template",
         MapText(2, 2, DataElement(four, TmxEncoding::Csv), 4,
                 "<objectgroup name=\"o\"><object id=\"1\" template=\"a.tx\"/></objectgroup>"),
         "templates are not supported"},
        {"broken polygon",
         MapText(
             2, 2, DataElement(four, TmxEncoding::Csv), 4,
             "<objectgroup name=\"o\"><object id=\"1\"><polygon points=\"0,0 1\"/></object></objectgroup>"),
         "objectgroup 'o': object 1: point '1' is not x,y"},
        {"empty polyline",
         MapText(2, 2, DataElement(four, TmxEncoding::Csv), 4,
                 "<objectgroup name=\"o\"><object id=\"1\"><polyline points=\"\"/></object></objectgroup>"),
         "without points"},
        {"object x not a number",
         MapText(2, 2, DataElement(four, TmxEncoding::Csv), 4,
                 "<objectgroup name=\"o\"><object id=\"1\" x=\"nan\"/></objectgroup>"),
         "'x' is not a number"},
    };
}

// Each row gets a fresh error string, so a message left by the row before can't satisfy the
// checks.
TEST(TmxRefusal, BrokenAndInconsistentMapsAreRefusedWithAMessage) {
    for (const Refusal& r : Refusals()) {
        SCOPED_TRACE(r.what);
        std::string error;
        // The folder is where a relative tileset file, such as the one in the missing file row, is
        // looked for.
        auto map = TmxMap::Parse(r.text, "fixtures", &error);
        EXPECT_FALSE(map);
        // A fragment is enough here, which leaves room for the element names in front of it.
        EXPECT_NE(error.find(r.message), std::string::npos) << "message: " << error;
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(error.rfind("map: ", 0), 0u) << error;
    }
}

// Fixes one message in full: the word for the map, the layer's name, then the encoding with the
// count found and the count expected.
TEST(TmxRefusal, MessageNamesTheLayer) {
    std::string error;
    EXPECT_FALSE(TmxMap::Parse(MapText(2, 2, DataElement({1, 2, 3}, TmxEncoding::Csv)), ".", &error));
    EXPECT_EQ(error, "map: layer 'ground': csv data has 3 tiles, expected 4");
}

// The limit is inclusive and counts tiles, not sides: 4 x 3 is 12 and passes, 13 x 1 is 13 and
// fails.
TEST(TmxRefusal, LayerSizeLimitAcceptsTheLargestAndRefusesOneMore) {
    TmxOptions options;
    // A small limit lets both sides of the edge be tested with real, complete data.
    options.limits.maxLayerTiles = 12;
    std::string error;
    std::vector<std::uint32_t> twelve(12, 1);
    EXPECT_TRUE(TmxMap::Parse(MapText(4, 3, DataElement(twelve, TmxEncoding::Zlib)), ".", &error, options))
        << error;
    std::vector<std::uint32_t> thirteen(13, 1);
    EXPECT_FALSE(
        TmxMap::Parse(MapText(13, 1, DataElement(thirteen, TmxEncoding::Zlib)), ".", &error, options));
    EXPECT_NE(error.find("13 x 1 is more than 12 tiles"), std::string::npos) << error;

    // At the default limit, 4096 x 4096 passes the size check (and fails only on its data).
    EXPECT_FALSE(TmxMap::Parse(MapText(4096, 4096, "<data encoding=\"base64\"></data>"), ".", &error));
    // An error about the data means the size was accepted. Empty data is enough to show it, where
    // a full layer of this size would need 64 MiB of gids.
    EXPECT_NE(error.find("holds 0 tiles, expected 16777216"), std::string::npos) << error;
}

// Each layer has 4 tiles and would be accepted alone; the sum is what counts.
TEST(TmxRefusal, AllLayersTogetherAreBounded) {
    TmxOptions options;
    options.limits.maxMapTiles = 6;
    // Placed after the first layer, so the running total goes from 4 to 8 here and the message has
    // to name this layer.
    const std::string second = "<layer id=\"2\" name=\"two\" width=\"2\" height=\"2\">" +
                               DataElement({1, 1, 1, 1}, TmxEncoding::Csv) + "</layer>";
    std::string error;
    EXPECT_FALSE(TmxMap::Parse(MapText(2, 2, DataElement({1, 1, 1, 1}, TmxEncoding::Csv), 4, second), ".",
                               &error, options));
    EXPECT_NE(error.find("layer 'two': the map's tile layers hold more than 6 tiles"), std::string::npos)
        << error;
    // Now the limit equals the total of 8, which is still allowed.
    options.limits.maxMapTiles = 8;
    EXPECT_TRUE(TmxMap::Parse(MapText(2, 2, DataElement({1, 1, 1, 1}, TmxEncoding::Csv), 4, second), ".",
                              &error, options))
        << error;
}

// Forty levels are clearly past the limit of 32, so the test does not depend on whether the
// outermost group counts as level 0 or 1.
TEST(TmxRefusal, DeepGroupsAreRefused) {
    std::string nested;
    for (int i = 0; i < 40; ++i) nested += "<group name=\"g\">";
    // Every group is closed again; otherwise the text would be refused as broken XML before its
    // depth mattered.
    for (int i = 0; i < 40; ++i) nested += "</group>";
    std::string error;
    EXPECT_FALSE(TmxMap::Parse(MapText(1, 1, DataElement({1}, TmxEncoding::Csv), 4, nested), ".", &error));
    EXPECT_NE(error.find("nested deeper than 32"), std::string::npos) << error;
}

TEST(TmxRefusal, MissingOrOversizedFileIsRefused) {
    std::string error;
    EXPECT_FALSE(TmxMap::Load("/nonexistent/track.tmx", &error));
    // Load puts the path in front of the message, where Parse puts "map".
    EXPECT_EQ(error, "/nonexistent/track.tmx: file not found or not a regular file");

    testing::TempDir dir;
    const std::string path = (dir.Path() / "big.tmx").string();
    // The stream is a temporary, so the file is complete and closed before it is loaded.
    std::ofstream(path) << MapText(1, 1, DataElement({1}, TmxEncoding::Csv));
    TmxOptions options;
    // Even this one-cell map is longer than 64 bytes.
    options.limits.maxFileBytes = 64;
    EXPECT_FALSE(TmxMap::Load(path, &error, options));
    EXPECT_NE(error.find("file is larger than 64 bytes"), std::string::npos) << error;
    EXPECT_EQ(error.rfind(path, 0), 0u);
    // The same file loads under the default limit, so its size was the only reason for the
    // refusal.
    EXPECT_TRUE(TmxMap::Load(path, &error)) << error;
}

// One file has the right root element but a tile count that is not a number; the other is
// well-formed XML with the wrong root element.
TEST(TmxRefusal, TilesetFileIsCheckedAsWellAsTheMap) {
    testing::TempDir dir;
    std::ofstream(dir.Path() / "bad.tsx") << "<tileset name=\"x\" tilecount=\"many\"/>";
    std::ofstream(dir.Path() / "notset.tsx") << "<map/>";
    for (const char* tsx : {"bad.tsx", "notset.tsx"}) {
        // The map itself is valid and merely points to the file, so the fault can only come from
        // there.
        std::string text = Replace(MapText(1, 1, DataElement({1}, TmxEncoding::Csv)), "name=\"t\" tilewidth",
                                   std::string("source=\"") + tsx + "\" name=\"t\" tilewidth");
        std::string error;
        EXPECT_FALSE(TmxMap::Parse(text, dir.Path().string(), &error)) << tsx;
        // The message has to give both the tileset's number and the file name as the map writes
        // it, since the fault is not in the map's own text.
        EXPECT_NE(error.find(std::string("tileset 1: '") + tsx + "'"), std::string::npos) << error;
    }
}

TEST(TmxDataDecoder, InflateKeepsToTheExpectedSize) {
    std::vector<std::uint8_t> bytes(4000, 0);
    std::vector<std::uint8_t> out;
    std::string error;
    // Output of exactly the expected size is accepted, which the refusals below are measured
    // against.
    ASSERT_TRUE(TmxDataDecoder::Inflate(ZlibBytes(bytes, false), false, 4000, out, error)) << error;
    EXPECT_EQ(out, bytes);
    // A small stream that would inflate to a megabyte is stopped at the layer's size.
    std::vector<std::uint8_t> bomb = ZlibBytes(std::vector<std::uint8_t>(1 << 20, 0), false);
    // Confirms that the input really is small: a megabyte of zeros in under 2000 bytes. The length
    // of the input therefore says nothing about the size of the output.
    EXPECT_LT(bomb.size(), 2000u);
    EXPECT_FALSE(TmxDataDecoder::Inflate(bomb, false, 4000, out, error));
    EXPECT_NE(error.find("inflates past the layer's 4000 bytes"), std::string::npos);
    // One byte beyond the limit is tolerated, as a decoder may need room for it to notice that
    // more is coming. What matters is that the megabyte is never written out.
    EXPECT_LE(out.size(), 4001u);
    // Empty input is an unfinished stream, not an empty layer.
    EXPECT_FALSE(TmxDataDecoder::Inflate({}, false, 4, out, error));
    EXPECT_NE(error.find("truncated"), std::string::npos) << error;
}

TEST(TmxDataDecoder, ZstdWithoutDeclaredSizeIsStillBounded) {
    // A streamed frame carries no content size; the bound must come from the output buffer.
    std::vector<std::uint8_t> src(1 << 16, 0);
    // The streaming interface is used without announcing the total size, so the frame header can't
    // record it. A one-shot compression would store it.
    ZSTD_CStream* cs = ZSTD_createCStream();
    ZSTD_initCStream(cs, 3);
    // The bound covers the worst case for this input, so one output buffer takes the whole frame
    // without a loop to drain it.
    std::vector<std::uint8_t> dst(ZSTD_compressBound(src.size()));
    ZSTD_inBuffer in{src.data(), src.size(), 0};
    ZSTD_outBuffer outBuf{dst.data(), dst.size(), 0};
    ZSTD_compressStream(cs, &outBuf, &in);
    // Writes what is still buffered and closes the frame, so it has to run before the output
    // position is read.
    ZSTD_endStream(cs, &outBuf);
    ZSTD_freeCStream(cs);
    // Cuts the buffer to the bytes written; the unused rest would otherwise count as data after
    // the frame.
    dst.resize(outBuf.pos);
    // Guards the premise of the test. With a declared size, the refusal below could come from the
    // header check, and the limit on the output would go untested.
    ASSERT_EQ(ZSTD_getFrameContentSize(dst.data(), dst.size()), ZSTD_CONTENTSIZE_UNKNOWN);
    std::vector<std::uint8_t> out;
    std::string error;
    EXPECT_FALSE(TmxDataDecoder::Unzstd(dst, 4000, out, error));
    EXPECT_NE(error.find("decompresses past the layer's 4000 bytes"), std::string::npos) << error;
    // The same frame is accepted when the limit is exactly its 65536 bytes, so a missing size
    // alone is no reason to refuse it.
    EXPECT_TRUE(TmxDataDecoder::Unzstd(dst, src.size(), out, error)) << error;
    EXPECT_EQ(out, src);
}

// Lengths 0 to 9 cover each remainder by three several times. A length of 3 needs no padding, 4
// ends in two equals signs and 5 in one.
TEST(TmxDataDecoder, Base64RoundTripsEveryTailLength) {
    for (std::size_t n = 0; n < 10; ++n) {
        std::vector<std::uint8_t> bytes;
        // Gives nine different values, the later ones wrapping past 255 (7 * 37 + 5 = 264 becomes
        // 8), so a swapped or lost byte shows up.
        for (std::size_t i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 37 + 5));
        std::vector<std::uint8_t> out;
        std::string error;
        std::string text = Base64(bytes);
        // White space in the middle must be skipped. For one byte it falls between the digits and
        // the padding, and for none it is the whole text.
        text.insert(text.size() / 2, "\n  ");
        ASSERT_TRUE(TmxDataDecoder::DecodeBase64(text, 100, out, error)) << n << error;
        EXPECT_EQ(out, bytes) << n;
    }
    std::vector<std::uint8_t> out;
    std::string error;
    // Four characters without padding hold 3 bytes, one more than allowed.
    EXPECT_FALSE(TmxDataDecoder::DecodeBase64("QUJD", 2, out, error));
    EXPECT_NE(error.find("holds 3 bytes, more than the 2"), std::string::npos) << error;
    // The fifth character stands alone in its group and carries only 6 bits, too few for a byte.
    EXPECT_FALSE(TmxDataDecoder::DecodeBase64("QUJDR", 100, out, error));
    EXPECT_NE(error.find("broken length"), std::string::npos) << error;
}

}  // namespace
}  // namespace Vesk::platform
