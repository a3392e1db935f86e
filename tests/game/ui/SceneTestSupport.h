/*
 * Stands in for the renderer, the text renderer and the shared services, so that UI code can run
 * without a screen or fonts. A SceneEnvironment sets the global units and points the services at
 * its own members for as long as it lives. Code under test then gets its textures, shaders, words
 * and sounds through those services, and the test reads back what was recorded. FakeRenderer is
 * separate: a test creates it and passes it to whatever draws.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/EventDispatcher.h"
#include "engine/meta/Units.h"
#include "game/ui/SceneServices.h"
#include "platform/render/Renderer.h"
#include "platform/text/TextRenderer.h"
#include "support/TestSupport.h"

namespace Vesk::testing {

class FakeShader : public platform::ShaderProgram {
public:
    explicit FakeShader(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const override { return name_; }

private:
    std::string name_;
};

// Records what is drawn instead of drawing it.
class FakeRenderer : public platform::Renderer {
public:
    struct Drawn {
        std::string texture;
        platform::Quad quad;
        std::string shader;        // "" for the normal program
        std::vector<int> scissor;  // empty: none
    };
    // Emptied by BeginFrame, not EndFrame, so a finished frame can still be inspected.
    std::vector<Drawn> drawn;
    // Grows across frames; an empty entry marks a call that lifted the scissor.
    std::vector<std::vector<int>> scissorCalls;
    std::vector<int> scissor;
    int texturesCreated = 0;

    platform::TexturePtr LoadTexture(const std::string& path) override {
        return std::make_shared<FakeTexture>(path, 64, 64);
    }
    platform::TexturePtr CreateTexture(const std::string& name, int width, int height,
                                       const std::uint8_t*) override {
        // Only textures made from pixels count; LoadTexture leaves this number alone.
        ++texturesCreated;
        return std::make_shared<FakeTexture>(name, width, height);
    }
    platform::ShaderPtr CompileProgram(const std::string& name, const std::string&,
                                       const std::string&) override {
        return std::make_shared<FakeShader>(name);
    }
    int TargetWidth() const override { return 1000; }
    int TargetHeight() const override { return 750; }
    void BeginFrame(platform::Color) override { drawn.clear(); }
    void DrawQuad(const platform::TexturePtr& texture, const platform::Quad& quad, platform::BlendMode,
                  const platform::ShaderPtr& shader) override {
        // The scissor is copied into the record, so a later SetScissor doesn't change quads
        // already drawn. A null texture or shader is recorded as "".
        drawn.push_back({texture ? texture->Name() : "", quad, shader ? shader->Name() : "", scissor});
    }
    void SetScissor(int x, int y, int w, int h) override {
        // Only a negative width lifts the scissor; a width of 0 is kept as a rectangle.
        scissor = w < 0 ? std::vector<int>{} : std::vector<int>{x, y, w, h};
        scissorCalls.push_back(scissor);
    }
    void EndFrame() override {}
    bool ReadPixels(platform::Image&) override { return false; }
    platform::RenderStats LastFrameStats() const override { return {}; }
};

// Text pictures of 10 by size pixels per character, so sizes are known without fonts.
class FakeTextRenderer : public platform::TextRenderer {
public:
    std::vector<platform::TextStyle> styles;
    bool RenderText(const std::string& utf8, const platform::TextStyle& style,
                    platform::Image& out) override {
        styles.push_back(style);
        // Width goes by UTF-8 bytes: "abc" is 30 pixels wide, and so is a single three-byte kana.
        out.width = static_cast<int>(utf8.size()) * 10;
        out.height = style.pixelSize;
        out.rgba.assign(static_cast<std::size_t>(out.width * out.height * 4), 255);
        return true;
    }
};

// Units of a 1000-pixel-wide visible screen with the top at 0.5625; textures of known sizes
// (unknown names are 100 by 50); grey and normal shaders; a dispatcher; "ja" or "en".
class SceneEnvironment {
public:
    // The hooks capture this object's address, so it must stay where it was built and outlive
    // their use.
    explicit SceneEnvironment(double unit = 1000, double top = 0.5625, double coefficient = 1) {
        Units::Set(unit, top, coefficient);
        ResetServices();
        auto& s = Services();
        // Sizes are looked up on each call, so a test may change them after construction. Each
        // call returns a new texture, so compare names, not pointers.
        s.resolveTexture = [this](const std::string& name) -> platform::TexturePtr {
            auto it = sizes.find(name);
            if (it == sizes.end()) return std::make_shared<FakeTexture>(name, 100, 50);
            return std::make_shared<FakeTexture>(name, it->second.first, it->second.second);
        };
        s.grayShader = [this] { return grey; };
        s.normalShader = [this] { return normal; };
        s.playSound = [this](const std::string& f) { sounds.push_back(f); };
        s.language = [this] { return language; };
        s.translate = [this](const std::string& key) {
            auto it = translations.find(key);
            // A key without a translation comes back as itself.
            return it == translations.end() ? key : it->second;
        };
        s.textRenderer = &text;
        s.dispatcher = &dispatcher;
    }
    // This body runs before the members are destroyed, so the services are reset while what they
    // point to still exists. The units go to fixed values, not to those set before construction,
    // so environments shouldn't overlap.
    ~SceneEnvironment() {
        ResetServices();
        Units::Set(1920, 0.5625, 1);
    }

    std::map<std::string, std::pair<int, int>> sizes{
        {"panel.png", {200, 100}}, {"sheet.png", {512, 256}}, {"sun.png", {64, 64}}};
    std::map<std::string, std::string> translations;
    std::string language = "en";
    std::vector<std::string> sounds;
    platform::ShaderPtr grey = std::make_shared<FakeShader>("grey");
    platform::ShaderPtr normal = std::make_shared<FakeShader>("normal");
    FakeTextRenderer text;
    EventDispatcher dispatcher;
};

}  // namespace Vesk::testing
