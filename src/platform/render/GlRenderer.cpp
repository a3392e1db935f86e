/*
 * Draws textured quads with OpenGL ES 2 calls into an offscreen colour texture, then copies that
 * texture onto the window. Create runs Init, which loads the entry points and makes the target,
 * the buffers, the built-in programs and a white texture; a failure there means no renderer.
 * Between BeginFrame and EndFrame, DrawQuad gathers corners in vertices_ while texture, shader and
 * blend mode stay the same, and Flush turns them into one draw call. ReadPixels needs a frame
 * closed by EndFrame. Textures and programs share the alive_ flag with the renderer, so they may
 * outlive it without calling GL.
 */
#include "platform/render/GlRenderer.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <SDL_image.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/Log.h"
#include "platform/window/Window.h"

namespace Vesk::platform {

// The entry points the renderer calls, looked up from whichever GL library the context uses, so
// the same code runs on an ES context and on the desktop fallback.
#define FENNOK_GL_FUNCTIONS(X)                                                                               \
    X(glGetString)                                                                                           \
    X(glGetError) X(glViewport) X(glClearColor) X(glClear) X(glEnable) X(glDisable) X(glBlendFuncSeparate)   \
        X(glScissor) X(glGenTextures) X(glDeleteTextures) X(glBindTexture) X(glTexImage2D)                   \
            X(glTexParameteri) X(glPixelStorei) X(glActiveTexture) X(glGenFramebuffers)                      \
                X(glDeleteFramebuffers) X(glBindFramebuffer) X(glFramebufferTexture2D)                       \
                    X(glCheckFramebufferStatus) X(glGenBuffers) X(glDeleteBuffers) X(glBindBuffer)           \
                        X(glBufferData) X(glCreateShader) X(glShaderSource) X(glCompileShader)               \
                            X(glGetShaderiv) X(glGetShaderInfoLog) X(glDeleteShader) X(glCreateProgram)      \
                                X(glAttachShader) X(glBindAttribLocation) X(glLinkProgram) X(glGetProgramiv) \
                                    X(glGetProgramInfoLog) X(glDeleteProgram) X(glUseProgram)                \
                                        X(glGetUniformLocation) X(glUniform1i) X(glUniformMatrix4fv)         \
                                            X(glEnableVertexAttribArray) X(glVertexAttribPointer)            \
                                                X(glDrawElements) X(glReadPixels) X(glFinish)

// The list above is expanded twice here: into one pointer per function, typed from the GL header,
// and into the lookups in Load. A new GL call therefore needs just one more X(...) entry. Load
// wants a current GL context.
struct GlFunctions {
#define FENNOK_GL_MEMBER(name) decltype(&::name) name = nullptr;
    FENNOK_GL_FUNCTIONS(FENNOK_GL_MEMBER)
#undef FENNOK_GL_MEMBER

    // The name of the first entry point missing, or "" when all were found.
    std::string Load() {
// Stops at the first name not found, so the pointers after it in the list stay null; the
// renderer's destructor has to allow for that.
#define FENNOK_GL_LOAD(fn)                                              \
    fn = reinterpret_cast<decltype(&::fn)>(SDL_GL_GetProcAddress(#fn)); \
    if (!fn) return #fn;
        FENNOK_GL_FUNCTIONS(FENNOK_GL_LOAD)
#undef FENNOK_GL_LOAD
        return "";
    }
};

namespace {

constexpr int kMaxQuads = 16384;  // 65536 corners: the most 16-bit indices can address
// Measured on the window race run: 8 keeps its peak near 160 MiB and its time near the fastest.
constexpr int kOffscreenFramesPerFinish = 8;
// Every program gets these slots by name before it is linked, so Flush and Present can set up the
// corner layout without asking the program in use.
constexpr GLuint kPosition = 0, kTexCoord = 1, kColor = 2;

// Flush describes a corner as two floats of position, two floats of texture coordinates and four
// colour bytes: 8 + 8 + 4 = 20. Padding or a reordered field would make the GPU read the wrong
// bytes.
static_assert(sizeof(Vertex) == 20, "corners go to the GPU as they are");
static_assert(offsetof(Vertex, u) == 8 && offsetof(Vertex, color) == 16, "corner layout");

// Owns one GL texture id. gl_ points into the renderer and dangles once that is gone, so the
// destructor must look at *alive_ before it goes through gl_.
class GlTexture : public Texture {
public:
    GlTexture(GlFunctions* gl, std::shared_ptr<bool> alive, GLuint id, int w, int h, std::string name)
        : gl_(gl), alive_(std::move(alive)), id_(id), width_(w), height_(h), name_(std::move(name)) {}
    ~GlTexture() override {
        if (*alive_) gl_->glDeleteTextures(1, &id_);
    }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    const std::string& Name() const override { return name_; }
    GLuint Id() const { return id_; }

private:
    GlFunctions* gl_;
    std::shared_ptr<bool> alive_;
    GLuint id_;
    int width_, height_;
    std::string name_;
};

// Owns one linked program, under the same alive_ rule as GlTexture. The uniform locations are
// fixed by linking, so they are asked for once here; a uniform the program lacks gives -1, which
// GL ignores when it is set.
class GlProgram : public ShaderProgram {
public:
    GlProgram(GlFunctions* gl, std::shared_ptr<bool> alive, GLuint id, std::string name)
        : gl_(gl), alive_(std::move(alive)), id_(id), name_(std::move(name)) {
        projection_ = gl_->glGetUniformLocation(id_, "u_projection");
        texture_ = gl_->glGetUniformLocation(id_, "u_texture");
    }
    ~GlProgram() override {
        if (*alive_) gl_->glDeleteProgram(id_);
    }
    const std::string& Name() const override { return name_; }
    GLuint Id() const { return id_; }
    GLint Projection() const { return projection_; }
    GLint TextureUnit() const { return texture_; }

private:
    GlFunctions* gl_;
    std::shared_ptr<bool> alive_;
    GLuint id_;
    std::string name_;
    GLint projection_ = -1, texture_ = -1;
};

// Fails only when the file cannot be opened, and then leaves out as it was. An empty file answers
// true with empty text.
bool ReadText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Takes positions that are already in clip space, so it has no projection uniform. a_color is
// declared but not used, which is why Present sets no pointer for it.
const char* kPresentVertex = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
)";
// ES fragment shaders have no default float precision and need the line, while older desktop GLSL
// may not know it; hence the GL_ES test.
const char* kPresentFragment = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";
// Used only when the shader files cannot be read, so that something still shows.
const char* kFallbackVertex = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_projection;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";
// The corner colour tints the texture: a texel of 1.0 with a colour byte of 51 gives 0.2. With the
// white texture the result is the plain corner colour.
const char* kFallbackFragment = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec2 v_texCoord;
varying vec4 v_color;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

}  // namespace

// Makes no GL call; that starts in Init, once the entry points are loaded.
GlRenderer::GlRenderer(Window& window)
    : window_(window), gl_(std::make_unique<GlFunctions>()), alive_(std::make_shared<bool>(true)) {}

// The renderer's own references go while *alive_ is still true, so objects nobody else holds can
// delete their GL ids. Clearing the flag first would leak them. The context must still be current
// here.
GlRenderer::~GlRenderer() {
    // Objects still shared by others must not touch GL once the renderer is gone.
    batchTexture_.reset();
    batchShader_.reset();
    white_.reset();
    defaultProgram_.reset();
    presentProgram_.reset();
    // After a failed Load this pointer may be null. The framebuffer and texture deletes stand
    // before glDeleteBuffers in the function list, so finding this one means they were found too;
    // keep that order.
    if (gl_->glDeleteBuffers) {
        if (vertexBuffer_) gl_->glDeleteBuffers(1, &vertexBuffer_);
        if (indexBuffer_) gl_->glDeleteBuffers(1, &indexBuffer_);
        if (framebuffer_) gl_->glDeleteFramebuffers(1, &framebuffer_);
        if (colorTexture_) gl_->glDeleteTextures(1, &colorTexture_);
    }
    *alive_ = false;
}

std::unique_ptr<GlRenderer> GlRenderer::Create(Window& window) {
    std::unique_ptr<GlRenderer> r(new GlRenderer(window));  // private constructor
    // On failure r still owns the half-built renderer, and its destructor frees whatever Init had
    // made by then.
    if (!r->Init()) return nullptr;
    return r;
}

// Load comes first because everything after it calls through gl_. The programs and the white
// texture come from the same methods that callers use, so they follow the same ownership rules.
bool GlRenderer::Init() {
    std::string missing = gl_->Load();
    if (!missing.empty()) {
        Log("GlRenderer: the GL context lacks " + missing);
        return false;
    }
    auto text = [&](GLenum what) {
        // glGetString can answer null, which a std::string must not be built from.
        const GLubyte* s = gl_->glGetString(what);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    Log("GlRenderer: " + text(GL_VERSION) + " on " + text(GL_RENDERER));

    if (!MakeTarget(window_.FrameWidth(), window_.FrameHeight())) return false;

    gl_->glGenBuffers(1, &vertexBuffer_);
    gl_->glGenBuffers(1, &indexBuffer_);
    // The indices are the same for every batch, so they are uploaded once and Flush only chooses
    // how many to use.
    std::vector<GLushort> indices(static_cast<std::size_t>(kMaxQuads) * 6);
    for (int q = 0; q < kMaxQuads; ++q) {
        // Quad q owns corners 4q to 4q + 3 and becomes the triangles 0-1-2 and 0-2-3, so callers
        // must give corners in order around the edge. Quad 1 gives 4, 5, 6, 4, 6, 7. The last
        // quad, 16383, starts at 65532 and ends at 65535, the largest GLushort.
        auto base = static_cast<GLushort>(q * 4);
        GLushort* i = &indices[static_cast<std::size_t>(q) * 6];
        i[0] = base;
        i[1] = static_cast<GLushort>(base + 1);
        i[2] = static_cast<GLushort>(base + 2);
        i[3] = base;
        i[4] = static_cast<GLushort>(base + 2);
        i[5] = static_cast<GLushort>(base + 3);
    }
    gl_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    gl_->glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
                      indices.data(), GL_STATIC_DRAW);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // Null data only reserves room for a full batch, 65536 corners of 20 bytes; Flush fills in the
    // corners.
    gl_->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kMaxQuads * 4 * sizeof(Vertex)), nullptr,
                      GL_STREAM_DRAW);

    presentProgram_ = CompileProgramSource("present", kPresentVertex, kPresentFragment);
    // DrawQuad uses this program whenever it is given no shader.
    defaultProgram_ = CompileProgramSource("normal", kFallbackVertex, kFallbackFragment);
    if (!presentProgram_ || !defaultProgram_) return false;
    const std::uint8_t white[4] = {255, 255, 255, 255};
    // Stands in for a missing texture, so that plain coloured quads go through the same program
    // and can share a batch.
    white_ = CreateTexture("white", 1, 1, white);
    // Room for a full batch up front: clear() keeps the capacity, so vertices_ does not reallocate
    // while quads are gathered.
    vertices_.reserve(static_cast<std::size_t>(kMaxQuads) * 4);
    return white_ != nullptr;
}

bool GlRenderer::MakeTarget(int width, int height) {
    // Tested before anything is deleted, so a window that has shrunk to nothing leaves the old
    // target and its size in place.
    if (width <= 0 || height <= 0) {
        Log("GlRenderer: the window has no drawable area");
        return false;
    }
    if (framebuffer_) gl_->glDeleteFramebuffers(1, &framebuffer_);
    if (colorTexture_) gl_->glDeleteTextures(1, &colorTexture_);
    width_ = width;
    height_ = height;
    gl_->glGenTextures(1, &colorTexture_);
    gl_->glBindTexture(GL_TEXTURE_2D, colorTexture_);
    // The default minifying filter expects mipmaps, and without them the texture would count as
    // incomplete. Clamping matters too: ES 2 allows no repeat for sizes that are not powers of
    // two.
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Allocates storage only. The contents are undefined until BeginFrame clears them.
    gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl_->glGenFramebuffers(1, &framebuffer_);
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl_->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture_, 0);
    GLenum status = gl_->glCheckFramebufferStatus(GL_FRAMEBUFFER);
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log("GlRenderer: the offscreen target is incomplete (" + std::to_string(status) + ")");
        return false;
    }
    return true;
}

// loaded_ holds weak references, so a texture lives only as long as somebody uses it, and a later
// request reads the file again. The key is the path as written: two spellings of one file give two
// textures. Failures are not remembered, so each new try reads and logs again.
TexturePtr GlRenderer::LoadTexture(const std::string& path) {
    auto cached = loaded_.find(path);
    if (cached != loaded_.end()) {
        if (auto t = cached->second.lock()) return t;
        loaded_.erase(cached);
    }
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface) {
        Log("GlRenderer: cannot load texture " + path + ": " + IMG_GetError());
        return nullptr;
    }
    // RGBA32 means the byte order R, G, B, A on any machine, which is what GL_RGBA with
    // GL_UNSIGNED_BYTE reads.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) {
        Log("GlRenderer: cannot convert texture " + path + ": " + SDL_GetError());
        return nullptr;
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h) *
                                     4);
    SDL_LockSurface(rgba);
    // A surface row may be padded: pitch can exceed w * 4. ES 2 cannot skip such padding on
    // upload, so the rows are packed here. At a width of 3, 12 bytes are taken from each row and
    // the next one starts at pitch.
    for (int row = 0; row < rgba->h; ++row)
        std::memcpy(
            &pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(rgba->w) * 4],
            static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(row) * rgba->pitch,
            static_cast<std::size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    TexturePtr t = CreateTexture(path, rgba->w, rgba->h, pixels.data());
    SDL_FreeSurface(rgba);
    if (t) loaded_[path] = t;
    return t;
}

// Expects tightly packed rows of four bytes per pixel. The first row lands at v = 0, so for a
// picture stored top row first v = 0 is its top edge.
TexturePtr GlRenderer::CreateTexture(const std::string& name, int width, int height,
                                     const std::uint8_t* rgba) {
    if (width <= 0 || height <= 0 || !rgba) {
        Log("GlRenderer: refused texture " + name + " of " + std::to_string(width) + "x" +
            std::to_string(height));
        return nullptr;
    }
    // A texture made between draws must not change what the batch collected so far.
    if (inFrame_) Flush();
    GLuint id = 0;
    gl_->glGenTextures(1, &id);
    gl_->glBindTexture(GL_TEXTURE_2D, id);
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // A size beyond the GPU's limit shows up only here, as a GL error after the upload.
    if (gl_->glGetError() != GL_NO_ERROR) {
        gl_->glDeleteTextures(1, &id);
        Log("GlRenderer: cannot make texture " + name + " of " + std::to_string(width) + "x" +
            std::to_string(height));
        return nullptr;
    }
    return std::make_shared<GlTexture>(gl_.get(), alive_, id, width, height, name);
}

// Answers null when a file cannot be read or the program does not build. Passing that null to
// DrawQuad selects the default program, so the quads still show.
ShaderPtr GlRenderer::CompileProgram(const std::string& name, const std::string& vertexPath,
                                     const std::string& fragmentPath) {
    std::string vertex, fragment;
    if (!ReadText(vertexPath, vertex)) {
        Log("GlRenderer: cannot read shader " + vertexPath);
        return nullptr;
    }
    if (!ReadText(fragmentPath, fragment)) {
        Log("GlRenderer: cannot read shader " + fragmentPath);
        return nullptr;
    }
    return CompileProgramSource(name, vertex, fragment);
}

ShaderPtr GlRenderer::CompileProgramSource(const std::string& name, const std::string& vertexSource,
                                           const std::string& fragmentSource) {
    // Draws what is waiting before any GL state is touched, as CreateTexture does.
    if (inFrame_) Flush();
    // Answers 0, which is never a valid shader id, when compiling fails; the failed shader has
    // been deleted by then.
    auto compile = [&](GLenum kind, const std::string& source) -> GLuint {
        GLuint shader = gl_->glCreateShader(kind);
        const char* text = source.c_str();
        gl_->glShaderSource(shader, 1, &text, nullptr);
        gl_->glCompileShader(shader);
        GLint ok = 0;
        gl_->glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            // Zero-filled, with one byte kept back, so the text is terminated even if GL writes
            // nothing or cuts it short.
            char info[1024] = {};
            gl_->glGetShaderInfoLog(shader, sizeof info - 1, nullptr, info);
            Log("GlRenderer: shader " + name + (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                " does not compile: " + info);
            gl_->glDeleteShader(shader);
            return 0;
        }
        return shader;
    };
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
    if (!vs) return nullptr;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (!fs) {
        gl_->glDeleteShader(vs);
        return nullptr;
    }
    GLuint program = gl_->glCreateProgram();
    gl_->glAttachShader(program, vs);
    gl_->glAttachShader(program, fs);
    // Slot bindings take effect at the next link, so these calls must stay before glLinkProgram.
    gl_->glBindAttribLocation(program, kPosition, "a_position");
    gl_->glBindAttribLocation(program, kTexCoord, "a_texCoord");
    gl_->glBindAttribLocation(program, kColor, "a_color");
    gl_->glLinkProgram(program);
    // An attached shader is only marked for deletion; GL frees it together with the program.
    // Deleting both here covers the failed link as well.
    gl_->glDeleteShader(vs);
    gl_->glDeleteShader(fs);
    GLint ok = 0;
    gl_->glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        gl_->glGetProgramInfoLog(program, sizeof info - 1, nullptr, info);
        Log("GlRenderer: program " + name + " does not link: " + info);
        gl_->glDeleteProgram(program);
        return nullptr;
    }
    return std::make_shared<GlProgram>(gl_.get(), alive_, program, name);
}

// Starts from a known state: the target fits the window, the counters are at zero, the batch is
// empty and the scissor is off. Until EndFrame, frameDone_ is false and ReadPixels refuses.
void GlRenderer::BeginFrame(Color clear) {
    if (window_.FrameWidth() != width_ || window_.FrameHeight() != height_)
        MakeTarget(window_.FrameWidth(), window_.FrameHeight());
    stats_ = RenderStats{};
    vertices_.clear();
    batchTexture_.reset();
    batchShader_.reset();
    inFrame_ = true;
    frameDone_ = false;
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl_->glViewport(0, 0, width_, height_);
    // glClear obeys the scissor, so a rectangle left on would leave the rest of the target
    // uncleared.
    gl_->glDisable(GL_SCISSOR_TEST);
    gl_->glClearColor(clear.r / 255.0f, clear.g / 255.0f, clear.b / 255.0f, clear.a / 255.0f);
    gl_->glClear(GL_COLOR_BUFFER_BIT);
    gl_->glEnable(GL_BLEND);
}

// Only gathers the corners; they reach GL at a later Flush. Quads are never reordered, so
// overlapping ones keep the order of the calls, and callers get fewer draw calls by grouping quads
// that share texture, shader and blend mode.
void GlRenderer::DrawQuad(const TexturePtr& texture, const Quad& quad, BlendMode blend,
                          const ShaderPtr& shader) {
    if (!inFrame_) return;
    const TexturePtr& t = texture ? texture : white_;
    const ShaderPtr& s = shader ? shader : defaultProgram_;
    // An empty batch can take any state. Otherwise a change of state, or 65536 corners already
    // waiting, sends the batch off first.
    if (!vertices_.empty() && (t != batchTexture_ || s != batchShader_ || blend != batchBlend_ ||
                               vertices_.size() >= static_cast<std::size_t>(kMaxQuads) * 4))
        Flush();
    // Must follow the Flush above, which draws with the old values. Holding shared references here
    // also keeps the texture and shader alive until the batch is drawn, even if the caller lets go
    // of them.
    batchTexture_ = t;
    batchShader_ = s;
    batchBlend_ = blend;
    vertices_.insert(vertices_.end(), quad.begin(), quad.end());
    ++stats_.quads;
}

// Sets all the state its draw depends on, since Present, or a texture made in between, may have
// changed the bindings.
void GlRenderer::Flush() {
    if (vertices_.empty()) return;
    auto* program = dynamic_cast<GlProgram*>(batchShader_.get());
    auto* texture = dynamic_cast<GlTexture*>(batchTexture_.get());
    if (!program || !texture) {  // made by another renderer: nothing sensible to draw
        vertices_.clear();
        return;
    }
    gl_->glUseProgram(program->Id());
    // Window pixels (origin bottom-left) to clip space.
    const float sx = 2.0f / static_cast<float>(width_), sy = 2.0f / static_cast<float>(height_);
    // Column by column, as GL expects: scale by 2 / size, then shift by -1. For a width of 800, x
    // = 0 gives -1, x = 600 gives 1.5 - 1 = 0.5 and x = 800 gives 1.
    const float projection[16] = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
    gl_->glUniformMatrix4fv(program->Projection(), 1, GL_FALSE, projection);
    gl_->glUniform1i(program->TextureUnit(), 0);
    gl_->glActiveTexture(GL_TEXTURE0);
    gl_->glBindTexture(GL_TEXTURE_2D, texture->Id());
    // Take source 200 with alpha 0.5 over 100. Alpha gives 100 + 50 = 150. Additive gives 100 +
    // 100 = 200 and leaves the target's alpha alone. Premultiplied expects the source to be stored
    // as 100 already and gives 150 too.
    switch (batchBlend_) {
        case BlendMode::Alpha:
            gl_->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            gl_->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
        case BlendMode::Premultiplied:
            gl_->glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
    }
    gl_->glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // Replaces the whole store instead of writing into it, so the driver can give new memory while
    // earlier draws still read the old.
    gl_->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                      vertices_.data(), GL_STREAM_DRAW);
    gl_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    gl_->glEnableVertexAttribArray(kPosition);
    gl_->glEnableVertexAttribArray(kTexCoord);
    gl_->glEnableVertexAttribArray(kColor);
    gl_->glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                               reinterpret_cast<const void*>(offsetof(Vertex, x)));
    gl_->glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                               reinterpret_cast<const void*>(offsetof(Vertex, u)));
    // GL_TRUE maps the bytes 0 to 255 onto 0.0 to 1.0 for the shader.
    gl_->glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                               reinterpret_cast<const void*>(offsetof(Vertex, color)));
    auto quads = static_cast<GLsizei>(vertices_.size() / 4);
    // The null pointer is offset 0 in the bound index buffer. Ten quads are 40 corners and 60
    // indices.
    gl_->glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, nullptr);
    ++stats_.drawCalls;
    vertices_.clear();
}

// Limits later quads to a rectangle in target pixels, with the origin at the bottom left. A
// negative width lifts the limit; a width or height of 0 hides everything. It lasts until the next
// call or the end of the frame.
void GlRenderer::SetScissor(int x, int y, int width, int height) {
    if (!inFrame_) return;
    // Quads gathered so far belong to the old rectangle and must be drawn before it changes.
    Flush();
    if (width < 0) {
        gl_->glDisable(GL_SCISSOR_TEST);
        return;
    }
    gl_->glEnable(GL_SCISSOR_TEST);
    // glScissor rejects a negative height and would keep the old rectangle, so such a height
    // becomes 0.
    gl_->glScissor(x, y, width, height < 0 ? 0 : height);
}

// Draws the last batch and closes the frame; DrawQuad and SetScissor do nothing from here until
// the next BeginFrame.
void GlRenderer::EndFrame() {
    if (!inFrame_) return;
    Flush();
    gl_->glDisable(GL_SCISSOR_TEST);
    inFrame_ = false;
    frameDone_ = true;
    // Kept apart so that the finished frame's counts survive while the next frame counts in
    // stats_.
    lastStats_ = stats_;
    // Without this the last batch would keep its texture and shader alive between frames.
    batchTexture_.reset();
    batchShader_.reset();
    // Nobody looks at an offscreen window; a real one gets the target copied onto it.
    if (window_.VideoDriver() != "offscreen")
        Present();
    else
        DrainOffscreenQueue();
}

void GlRenderer::Present() {
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl_->glViewport(0, 0, window_.FrameWidth(), window_.FrameHeight());
    // The copy must replace the window's pixels; with blending on, the target's alpha would mix in
    // what was there before.
    gl_->glDisable(GL_BLEND);
    auto* program = static_cast<GlProgram*>(presentProgram_.get());
    gl_->glUseProgram(program->Id());
    gl_->glUniform1i(program->TextureUnit(), 0);
    gl_->glActiveTexture(GL_TEXTURE0);
    gl_->glBindTexture(GL_TEXTURE_2D, colorTexture_);
    // Corners in clip space, covering the whole viewport. v = 0 is at the bottom, as in the
    // target, so nothing is flipped.
    const Vertex corners[4] = {{-1, -1, 0, 0, {}}, {1, -1, 1, 0, {}}, {1, 1, 1, 1, {}}, {-1, 1, 0, 1, {}}};
    gl_->glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    gl_->glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STREAM_DRAW);
    gl_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    gl_->glEnableVertexAttribArray(kPosition);
    gl_->glEnableVertexAttribArray(kTexCoord);
    gl_->glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                               reinterpret_cast<const void*>(offsetof(Vertex, x)));
    gl_->glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                               reinterpret_cast<const void*>(offsetof(Vertex, u)));
    // The first six indices are quad 0, the four corners just uploaded.
    gl_->glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    gl_->glEnable(GL_BLEND);
    // The swap is the frame loop's, once per frame: a second one here made every frame wait for
    // two refreshes and showed a stale back buffer in between.
}

void GlRenderer::DrainOffscreenQueue() {
    // The offscreen driver's swap flushes nothing, so Mesa keeps queueing frames (gigabytes over a
    // long window run) and then drains them in stalls of seconds. Waiting for the GPU every few
    // frames bounds the queue; waiting at every frame would also stop the rasterizer working
    // while the next frame is built, which costs a window run about a fifth more time.
    if (++offscreenFrames_ % kOffscreenFramesPerFinish == 0) gl_->glFinish();
}

void GlRenderer::Finish() {
    gl_->glFinish();
}

// Refuses before the first finished frame and between BeginFrame and EndFrame. On failure out is
// left unchanged. Reading makes the CPU wait until the GPU has drawn the frame.
bool GlRenderer::ReadPixels(Image& out) {
    if (!frameDone_) {
        Log("GlRenderer: no finished frame to read");
        return false;
    }
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    // The pixels come from the offscreen target, not the window, so this works with the offscreen
    // driver too.
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl_->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_->glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (gl_->glGetError() != GL_NO_ERROR) {
        Log("GlRenderer: reading the frame back failed");
        return false;
    }
    out.width = width_;
    out.height = height_;
    out.rgba.resize(raw.size());
    // GL rows start at the bottom; pictures start at the top.
    const std::size_t stride = static_cast<std::size_t>(width_) * 4;
    // With a height of 3, picture rows 0, 1, 2 come from GL rows 2, 1, 0.
    for (int row = 0; row < height_; ++row)
        std::memcpy(&out.rgba[static_cast<std::size_t>(row) * stride],
                    &raw[static_cast<std::size_t>(height_ - 1 - row) * stride], stride);
    return true;
}

}  // namespace Vesk::platform
