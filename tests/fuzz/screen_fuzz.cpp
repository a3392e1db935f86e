// Screen descriptions: any XML builds a screen (or is refused) and the screen draws, with no
// number reaching a cast it does not fit.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>

#include "FuzzSupport.h"
#include "engine/meta/Units.h"
#include "game/ui/Interface.h"
#include "game/ui/SceneServices.h"
#include "platform/render/NullRenderer.h"
#include "platform/text/TextRenderer.h"

namespace {

class Picture : public Vesk::platform::Texture {
public:
    // Any name resolves to a picture of the same fixed size, so a description is never turned down
    // for lack of a texture.
    explicit Picture(std::string name) : name_(std::move(name)) {}
    int Width() const override { return 64; }
    int Height() const override { return 32; }
    const std::string& Name() const override { return name_; }

private:
    std::string name_;
};

// Text as a box of its size, so labels measure without fonts.
class BoxText : public Vesk::platform::TextRenderer {
public:
    bool RenderText(const std::string& utf8, const Vesk::platform::TextStyle& style,
                    Vesk::platform::Image& out) override {
        // Sizes out of range are refused before the buffer is sized.
        if (style.pixelSize < 1 || style.pixelSize > Vesk::platform::TextStyle::kLargestPixelSize)
            return false;
        // Counts bytes, not characters, and takes the minimum before the cast to int: "abc" is 4
        // wide, 100 bytes are 64. The extra one keeps empty text from having zero width, and the
        // buffer stays within 64 * 64 * 4 = 16384 bytes.
        out.width = static_cast<int>(std::min<std::size_t>(utf8.size() + 1, 64));
        out.height = std::min(style.pixelSize, 64);
        out.rgba.assign(static_cast<std::size_t>(out.width) * out.height * 4, 255);
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Vesk;
    fuzz::QuietLog();
    // Static because the services keep its address after this call returns.
    static BoxText text;
    static const bool ready = [] {
        Units::Set(1024, 0.75, 1);
        SceneServices& s = Services();
        s.resolveTexture = [](const std::string& name) -> platform::TexturePtr {
            return std::make_shared<Picture>(name);
        };
        s.translate = [](const std::string& key) { return key; };
        s.language = [] { return std::string("en"); };
        s.textRenderer = &text;
        return true;
    }();
    (void)ready;
    // Declared before the screen, so the tree that p.xml points into is destroyed after it.
    pugi::xml_document doc;
    if (!doc.load_buffer(data, size)) return 0;
    if (!doc.document_element()) return 0;
    InterfaceParams p;
    p.xml = doc.document_element();
    auto screen = Interface::Create(p);
    // A refused description is a valid outcome; nothing here checks for a message, so a run fails
    // only by crashing or by a sanitizer report.
    if (!screen) return 0;
    // One renderer serves every input; its 768 is 1024 * 0.75, the numbers given to Units above.
    static platform::NullRenderer renderer(1024, 768);
    renderer.BeginFrame({0, 0, 0, 255});
    screen->Visit(renderer, Affine::Scale(1, 1));
    renderer.EndFrame();
    return 0;
}
