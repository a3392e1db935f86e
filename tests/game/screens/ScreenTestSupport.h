#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Value.h"
#include "engine/input/EventDispatcher.h"
#include "engine/localizer/Localizer.h"
#include "engine/meta/Units.h"
#include "engine/system/ShaderCache.h"
#include "engine/view/View.h"
#include "game/ui/Interface.h"
#include "game/ui/SceneServices.h"
#include "platform/files/FileUtils.h"
#include "platform/render/GlRenderer.h"
#include "platform/text/TextRenderer.h"
#include "platform/window/Window.h"
#include "support/TestSupport.h"

namespace Vesk::testing {

// Solid colours of the test textures, bright and far apart so a pixel tells which one it is.
namespace colors {
inline constexpr platform::Color kClear{20, 20, 20, 255};
inline constexpr platform::Color kPanelTop{255, 128, 0, 255};
inline constexpr platform::Color kPanelBottom{0, 64, 255, 255};
inline constexpr platform::Color kButton{255, 230, 0, 255};
inline constexpr platform::Color kIcon{0, 255, 0, 255};
inline constexpr platform::Color kStripeTop{0, 255, 255, 255};
inline constexpr platform::Color kStripeMiddle{255, 0, 255, 255};
inline constexpr platform::Color kStripeBottom{128, 0, 255, 255};
}  // namespace colors

// Pixel (x, y) of a frame read back from the renderer, with y counted up from the bottom as the
// scene places things.
inline platform::Color PixelUp(const platform::Image& frame, int x, int yUp) {
    return frame.At(x, frame.height - 1 - yUp);
}

inline int ColorDistance(platform::Color a, platform::Color b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// A box of target pixels, y up, [x0, x1) by [y0, y1).
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int Width() const { return x1 - x0; }
    int Height() const { return y1 - y0; }
};

// Everything a screen needs to be drawn for real, headless: an offscreen window with its GL
// renderer, the view that defines the units (the 720-line set on a 1024 x 768 display, as on the
// development machines), textures written as PNG files, the shader programs of the game data, the
// platform's text renderer and a localizer reading translation files written here.
class GlScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        {
            LogCapture why;
            platform::WindowDef def;
            def.title = "screens";
            def.width = 1024;
            def.height = 768;
            window_ = platform::Window::Create(def);
            if (!window_) {
                std::string reason;
                for (const auto& line : why.Lines()) reason += line + "; ";
                GTEST_SKIP() << "no GL context can be created here: " << reason;
            }
        }
        renderer_ = platform::GlRenderer::Create(*window_);
        ASSERT_NE(renderer_, nullptr) << "a GL context exists, so the renderer must start";
        ASSERT_EQ(renderer_->TargetWidth(), 1024);
        ASSERT_EQ(renderer_->TargetHeight(), 768);

        WriteTextures();
        namespace fs = std::filesystem;
        // The view chooses a texture set only where its marker file is.
        fs::create_directories(dir_.Path() / "root/data/game/textures/720");
        std::ofstream(dir_.Path() / "root/data/game/textures/720/_") << "";
        {
            LogCapture quiet;
            View::Def def;
            def.window = window_;
            def.textureRoot = (dir_.Path() / "root").string();
            view_ = std::make_unique<View>(def);
        }
        Units::UseView(view_.get());
        // Design 1280 x 720 covers the frame at 16/15: 960 x 720 visible, so one normalized unit
        // is 1024 target pixels and the top of the screen is 0.75.
        ASSERT_DOUBLE_EQ(view_->Visible().width, 960);
        ASSERT_DOUBLE_EQ(view_->GetTop(), 0.75);

        platform::ClearSearchPaths();
        platform::AddDefaultSearchRoots();  // fonts are generated into the build folder
        fs::create_directories(dir_.Path() / "save");
        platform::SetWritablePath((dir_.Path() / "save").string());

        WriteTranslations();
        data_ = Table::Make({{"selectedLanguage", "en"}});
        {
            LogCapture quiet;
            Localizer::Def def;
            def.languages = Table::Make({{"en", (dir_.Path() / "en.xml").string()},
                                         {"fi", (dir_.Path() / "fi.xml").string()},
                                         {"ja", (dir_.Path() / "ja.xml").string()}});
            def.data = data_;
            def.resourcePaths = view_->GetResourcePaths();
            def.developmentVersion = true;
            def.deviceLanguage = "en";
            localizer_ = std::make_unique<Localizer>(def);
        }

        shaders_ = std::make_unique<ShaderCache>(*renderer_,
                                                 [](const std::string& path) { return SourcePath(path); });

        ResetServices();
        SceneServices& s = Services();
        s.resolveTexture = [this](const std::string& name) -> platform::TexturePtr {
            // Loaded once per name and kept, as the game keeps its textures.
            auto it = textures_.find(name);
            if (it != textures_.end()) return it->second;
            auto path = dir_.Path() / name;
            platform::TexturePtr t =
                std::filesystem::exists(path) ? renderer_->LoadTexture(path.string()) : nullptr;
            textures_[name] = t;
            return t;
        };
        s.translate = [this](const std::string& key) { return localizer_->GetString(key); };
        s.language = [this] { return data_->GetText("selectedLanguage", "en"); };
        s.textRenderer = &platform::GetTextRenderer();
        s.grayShader = [this] { return shaders_->GetGrayShader(); };
        s.normalShader = [this] { return shaders_->GetNormalShader(); };
        s.dispatcher = &dispatcher_;

        scene_ = Node::Create();
        scene_->SetSceneRoot(true);
        // Point (0, 0) of the scene is the bottom-left corner of the visible screen.
        scene_->SetPixelPosition(view_->Visible().x, view_->Visible().y);
    }

    void TearDown() override {
        scene_.reset();
        ResetServices();
        Units::Set(1920, 0.5625, 1);
        localizer_.reset();
        platform::ClearSearchPaths();
        platform::SetWritablePath("");
        textures_.clear();
        shaders_.reset();
        renderer_.reset();
        view_.reset();
        window_.reset();
    }

    // Draws the scene as the game's frame does and reads the frame back.
    platform::Image Render() {
        renderer_->BeginFrame(colors::kClear);
        scene_->Visit(*renderer_, ToTarget());
        renderer_->EndFrame();
        platform::Image frame;
        EXPECT_TRUE(renderer_->ReadPixels(frame));
        return frame;
    }

    // Design pixels of the scene to target pixels.
    Affine ToTarget() const {
        const ViewRect& v = view_->Visible();
        double s = renderer_->TargetWidth() / v.width;
        return Affine::Scale(s, s) * Affine::Translate(-v.x, -v.y);
    }

    // Where a node's content box lands on the target (rounded to whole pixels).
    PixelBox TargetBox(const Node& node) const {
        Affine m = ToTarget() * node.NodeToSceneTransform();
        Vec2 size = node.GetContentSize();
        Vec2 a = m.Apply({0, 0}), b = m.Apply({size.x, size.y});
        auto r = [](double v) { return static_cast<int>(std::lround(v)); };
        return {r(std::min(a.x, b.x)), r(std::min(a.y, b.y)), r(std::max(a.x, b.x)), r(std::max(a.y, b.y))};
    }

    std::shared_ptr<pugi::xml_document> Description(const std::string& name) {
        auto doc = Interface::LoadDescription(SourcePath("data/game/res/test-screens/" + name));
        EXPECT_TRUE(doc) << name;
        return doc;
    }

    void WriteFile(const std::string& name, const std::string& text) {
        std::ofstream out(dir_.Path() / name, std::ios::binary);
        out << text;
    }

    TempDir dir_;
    std::shared_ptr<platform::Window> window_;
    std::unique_ptr<platform::GlRenderer> renderer_;
    std::unique_ptr<View> view_;
    std::unique_ptr<ShaderCache> shaders_;
    std::unique_ptr<Localizer> localizer_;
    TablePtr data_;
    EventDispatcher dispatcher_;
    std::map<std::string, platform::TexturePtr> textures_;
    NodePtr scene_;

private:
    template <typename F>
    void WritePng(const std::string& name, int w, int h, F colorAt) {
        platform::Image img;
        img.width = w;
        img.height = h;
        img.rgba.resize(static_cast<std::size_t>(w * h * 4));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                platform::Color c = colorAt(x, y);
                std::size_t i = static_cast<std::size_t>((y * w + x) * 4);
                img.rgba[i] = c.r;
                img.rgba[i + 1] = c.g;
                img.rgba[i + 2] = c.b;
                img.rgba[i + 3] = c.a;
            }
        ASSERT_TRUE(img.SavePng((dir_.Path() / name).string())) << name;
    }

    void WriteTextures() {
        using namespace colors;
        // Rows run from the top of the picture: the panel's top half is orange, its bottom blue, so
        // a panel drawn upside down shows.
        WritePng("panel.png", 240, 120, [](int, int y) { return y < 60 ? kPanelTop : kPanelBottom; });
        WritePng("button.png", 60, 30, [](int, int) { return kButton; });
        WritePng("icon.png", 30, 30, [](int, int) { return kIcon; });
        WritePng("tall.png", 240, 360, [](int, int y) {
            return y < 120 ? kStripeTop : y < 240 ? kStripeMiddle : kStripeBottom;
        });
    }

    void WriteTranslations() {
        auto file = [](const std::map<std::string, std::string>& entries) {
            std::string xml = "<?xml version=\"1.0\"?>\n<translations format_version=\"1\">\n";
            for (const auto& [key, text] : entries)
                xml += "  <guid_" + key + "><translation type=\"string\">" + text + "</translation></guid_" +
                       key + ">\n";
            return xml + "</translations>\n";
        };
        WriteFile("en.xml", file({{"title_key", "Start race"}, {"hint_key", "Press play"}}));
        WriteFile("fi.xml", file({{"title_key", "Aloita kisa"}, {"hint_key", "Paina pelaa"}}));
        WriteFile("ja.xml", file({{"title_key", "出発進行"}, {"hint_key", "押してね"}}));
    }
};

}  // namespace Vesk::testing
