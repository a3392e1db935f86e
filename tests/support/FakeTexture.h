#pragma once

#include <string>
#include <utility>

#include "platform/render/Renderer.h"

namespace Vesk::testing {

// A texture of a given size that nothing draws (renderer and scene doubles, benchmarks).
class FakeTexture : public platform::Texture {
public:
    FakeTexture(std::string name, int w, int h) : name_(std::move(name)), w_(w), h_(h) {}
    int Width() const override { return w_; }
    int Height() const override { return h_; }
    const std::string& Name() const override { return name_; }

private:
    std::string name_;
    int w_, h_;
};

}  // namespace Vesk::testing
