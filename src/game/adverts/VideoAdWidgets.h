#pragma once

#include <string>

namespace Vesk {

// What the video task turns while it waits; a screen adapts its spinner node to it.
class VideoAdSpinner {
public:
    virtual ~VideoAdSpinner() = default;
    virtual void SetVisible(bool visible) = 0;
    virtual double Rotation() const = 0;  // degrees
    virtual void SetRotation(double degrees) = 0;
};

// Where the video task shows its failure text; a screen adapts its label node to it.
class VideoAdLabel {
public:
    virtual ~VideoAdLabel() = default;
    virtual void SetText(const std::string& text) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual double Opacity() const = 0;  // 0 to 255
    virtual void SetOpacity(double opacity) = 0;
};

}  // namespace Vesk
