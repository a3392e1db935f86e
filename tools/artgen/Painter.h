#pragma once

#include <cairo/cairo.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace Vesk::art {

struct Color {
    double r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB.
Color Hex(std::uint32_t rgb, double alpha = 1.0);
Color Mix(Color a, Color b, double t);
Color Darker(Color c, double amount = 0.35);
Color Lighter(Color c, double amount = 0.35);
Color WithAlpha(Color c, double alpha);

using Point = std::pair<double, double>;

// Thin helpers over a cairo context in design pixels of the 1080-line set; every shape gets the
// same cartoon treatment: a top-lit gradient fill, a soft highlight and a dark outline.
class Painter {
public:
    explicit Painter(cairo_t* cr) : cr_(cr) {}
    cairo_t* Cr() const { return cr_; }

    static constexpr double kOutline = 5.0;
    static Color Ink() { return Hex(0x2b1d14); }

    // Path builders (replace the current path).
    void Ellipse(double cx, double cy, double rx, double ry);
    void Circle(double cx, double cy, double r) { Ellipse(cx, cy, r, r); }
    void RoundRect(double x, double y, double w, double h, double r);
    void Polygon(const std::vector<Point>& points);
    // A closed smooth curve through the points (Catmull-Rom turned into Bezier segments).
    void Blob(const std::vector<Point>& points);
    // An open smooth curve through the points.
    void Curve(const std::vector<Point>& points);
    void Star(double cx, double cy, double outer, double inner, int spikes, double turn = -90.0);

    // Paints the current path: gradient fill from its top (lighter) to its bottom (darker), then
    // the outline (none when `outline` is 0).
    void Shade(Color base, double outline = kOutline);
    // Flat fill, no outline.
    void Fill(Color c);
    void FillKeep(Color c);
    void Stroke(Color c, double width);
    // Soft white gloss.
    void Gloss(double cx, double cy, double rx, double ry, double alpha = 0.45);
    void LinearFill(double x0, double y0, double x1, double y1, const std::vector<std::pair<double, Color>>& stops);
    void RadialFill(double cx, double cy, double r, const std::vector<std::pair<double, Color>>& stops);

    void Save() { cairo_save(cr_); }
    void Restore() { cairo_restore(cr_); }
    void Translate(double x, double y) { cairo_translate(cr_, x, y); }
    void Rotate(double degrees);
    void Scale(double sx, double sy) { cairo_scale(cr_, sx, sy); }

    // Cartoon eye looking right.
    void Eye(double cx, double cy, double r, double look = 0.3);
    void ClosedEye(double cx, double cy, double r);
    void Smile(double cx, double cy, double w, double h, double width = 4.0);

private:
    cairo_t* cr_;
};

}  // namespace Vesk::art
