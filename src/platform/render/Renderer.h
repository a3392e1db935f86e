#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vesk::platform {

struct Color {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

// An RGBA picture in memory, rows from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4
    Color At(int x, int y) const;
    bool SavePng(const std::string& path) const;
};

enum class BlendMode { Alpha, Additive, Premultiplied };

// A texture owned by the renderer that made it.
class Texture {
public:
    virtual ~Texture() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual const std::string& Name() const = 0;
};
using TexturePtr = std::shared_ptr<Texture>;

// A compiled shader program (the game has "normal" and "grey").
class ShaderProgram {
public:
    virtual ~ShaderProgram() = default;
    virtual const std::string& Name() const = 0;
};
using ShaderPtr = std::shared_ptr<ShaderProgram>;

// One corner of a quad: position in window pixels (origin bottom-left, y up), texture
// coordinates (0..1, v down from the top of the picture) and a colour that multiplies the texel.
struct Vertex {
    float x = 0, y = 0;
    float u = 0, v = 0;
    Color color;
};

// Corners in the order bottom-left, bottom-right, top-right, top-left.
using Quad = std::array<Vertex, 4>;

struct RenderStats {
    int drawCalls = 0;
    int quads = 0;
};

// Draws textured quads, batched by texture, blend mode and shader. Positions are window pixels
// of the current target. Everything is drawn in submission order.
class Renderer {
public:
    virtual ~Renderer() = default;

    // Loads a PNG (or any format SDL2_image reads); null with a logged line when it cannot.
    virtual TexturePtr LoadTexture(const std::string& path) = 0;
    // A texture from RGBA pixels (rows from the top), e.g. rendered text.
    virtual TexturePtr CreateTexture(const std::string& name, int width, int height,
                                     const std::uint8_t* rgba) = 0;
    // Compiles a program from vertex and fragment source files; null with a logged line on failure.
    virtual ShaderPtr CompileProgram(const std::string& name, const std::string& vertexPath,
                                     const std::string& fragmentPath) = 0;

    // Size of what is drawn to, in pixels.
    virtual int TargetWidth() const = 0;
    virtual int TargetHeight() const = 0;

    virtual void BeginFrame(Color clear) = 0;
    // A null shader draws with the normal program.
    virtual void DrawQuad(const TexturePtr& texture, const Quad& quad, BlendMode blend,
                          const ShaderPtr& shader) = 0;
    // Limits drawing to a rectangle in target pixels (scroll views); pass a negative width to clear.
    virtual void SetScissor(int x, int y, int width, int height) = 0;
    virtual void EndFrame() = 0;

    // Reads the last finished frame back (headless screenshots); false when not possible.
    virtual bool ReadPixels(Image& out) = 0;

    virtual RenderStats LastFrameStats() const = 0;
};

}  // namespace Vesk::platform
