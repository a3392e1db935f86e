/*
 * Keeps sizes, names and counts where a drawing renderer would keep pictures and programs. A
 * texture is its dimensions, read from the file or given by the caller, and a program is a name
 * whose two source files could be opened. BeginFrame clears the counters, DrawQuad adds to them
 * while the frame is open, and EndFrame publishes them as the last frame's stats; quads sent
 * outside that pair are ignored.
 */
#include "platform/render/NullRenderer.h"

#include <SDL_image.h>

#include <fstream>

#include "platform/Log.h"

namespace Vesk::platform {

namespace {

class SizeTexture : public Texture {
public:
    SizeTexture(std::string name, int w, int h) : name_(std::move(name)), width_(w), height_(h) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    const std::string& Name() const override { return name_; }

private:
    std::string name_;
    int width_, height_;
};

class NamedProgram : public ShaderProgram {
public:
    explicit NamedProgram(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const override { return name_; }

private:
    std::string name_;
};

// The size from a PNG's header chunk; false when the bytes are not a PNG header.
bool PngSize(std::ifstream& in, int& width, int& height) {
    // Enough for the 8-byte signature, the first chunk's length and type (at 8 and 12), then the
    // width at 16 and the height at 20.
    unsigned char head[24];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (int i = 0; i < 8; ++i)
        if (head[i] != signature[i]) return false;
    if (head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R') return false;
    // PNG numbers have their high byte first: 00 00 01 2C reads as 1 * 256 + 44 = 300.
    auto be32 = [&](int at) {
        return (static_cast<unsigned long>(head[at]) << 24) | (static_cast<unsigned long>(head[at + 1]) << 16) |
               (static_cast<unsigned long>(head[at + 2]) << 8) | static_cast<unsigned long>(head[at + 3]);
    };
    unsigned long w = be32(16), h = be32(20);
    // Sizes above the largest 32-bit signed value would not survive the casts to int below.
    if (w == 0 || h == 0 || w > 0x7fffffffUL || h > 0x7fffffffUL) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace

TexturePtr NullRenderer::LoadTexture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log("NullRenderer: cannot load texture " + path + ": no such file");
        return nullptr;
    }
    int w = 0, h = 0;
    if (!PngSize(in, w, h)) {
        // Decodes the whole picture just for its size; it opens the path afresh, so the bytes
        // already taken from the stream do not matter.
        SDL_Surface* surface = IMG_Load(path.c_str());
        if (!surface) {
            Log("NullRenderer: cannot load texture " + path + ": " + IMG_GetError());
            return nullptr;
        }
        w = surface->w;
        h = surface->h;
        SDL_FreeSurface(surface);
    }
    return std::make_shared<SizeTexture>(path, w, h);
}

TexturePtr NullRenderer::CreateTexture(const std::string& name, int width, int height, const std::uint8_t* rgba) {
    if (width <= 0 || height <= 0 || !rgba) {
        Log("NullRenderer: refused texture " + name + " of " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    return std::make_shared<SizeTexture>(name, width, height);
}

ShaderPtr NullRenderer::CompileProgram(const std::string& name, const std::string& vertexPath,
                                       const std::string& fragmentPath) {
    for (const auto* path : {&vertexPath, &fragmentPath}) {
        // The temporary stream tests opening only and closes at once; the source text is not
        // looked at.
        if (!std::ifstream(*path)) {
            Log("NullRenderer: cannot read shader " + *path);
            return nullptr;
        }
    }
    return std::make_shared<NamedProgram>(name);
}

void NullRenderer::BeginFrame(Color clear) {
    clear_ = clear;
    stats_ = RenderStats{};
    inFrame_ = true;
    // Makes the first quad count as a new draw call even when it matches the last quad of the
    // previous frame.
    batchOpen_ = false;
}

void NullRenderer::DrawQuad(const TexturePtr& texture, const Quad&, BlendMode blend, const ShaderPtr& shader) {
    if (!inFrame_) return;
    // The same batching rule as the GL renderer: a new batch whenever texture, shader or blend change.
    if (!batchOpen_ || texture.get() != batchTexture_ || shader.get() != batchShader_ || blend != batchBlend_ ||
        (stats_.quads > 0 && stats_.quads % 16384 == 0)) {
        // Textures A, A, B, A with the same shader and blend count 3 calls for 4 quads, since a
        // batch joins neighbours only.
        ++stats_.drawCalls;
        batchOpen_ = true;
    }
    // Plain pointers, compared but not followed, so they do not keep the texture or shader alive.
    batchTexture_ = texture.get();
    batchShader_ = shader.get();
    batchBlend_ = blend;
    ++stats_.quads;
}

// The rectangle itself is dropped, but the next quad opens a new batch.
void NullRenderer::SetScissor(int, int, int, int) { batchOpen_ = false; }

void NullRenderer::EndFrame() {
    // A second EndFrame without a BeginFrame changes neither the stats nor the frame count.
    if (!inFrame_) return;
    inFrame_ = false;
    lastStats_ = stats_;
    ++frames_;
}

}  // namespace Vesk::platform
