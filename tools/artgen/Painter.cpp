/*
 * Draws vector shapes on a cairo context by splitting the work into path builders and painters
 * that meet in the context's current path. A builder such as RoundRect, Blob or Star discards the
 * old path and leaves a new one; a painter such as Shade, Fill or Stroke then paints that path and
 * clears it. FillKeep is the exception that leaves the path in place for a following Stroke. A
 * builder therefore has to run before each painter that clears the path. Eye, ClosedEye, Smile and
 * Gloss do both steps themselves.
 */
#include "Painter.h"

#include <algorithm>
#include <cmath>

namespace Vesk::art {

Color Hex(std::uint32_t rgb, double alpha) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
}

// t is not clamped: 0 gives a, 1 gives b, and values outside that range extrapolate. Alpha is
// blended like the colour channels.
Color Mix(Color a, Color b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The blend target takes c's own alpha, so only the colour moves. Red 1.0 darkened by 0.22 becomes
// 1 + (0.10 - 1) * 0.22 = 0.802.
Color Darker(Color c, double amount) { return Mix(c, Color{0.10, 0.06, 0.08, c.a}, amount); }
Color Lighter(Color c, double amount) { return Mix(c, Color{1, 1, 0.96, c.a}, amount); }
Color WithAlpha(Color c, double alpha) { return {c.r, c.g, c.b, alpha}; }

static void SetColor(cairo_t* cr, Color c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void Painter::Ellipse(double cx, double cy, double rx, double ry) {
    cairo_new_path(cr_);
    cairo_save(cr_);
    cairo_translate(cr_, cx, cy);
    // A zero scale would make the matrix non-invertible and put the context in an error state,
    // hence the 0.01 floor.
    cairo_scale(cr_, std::max(rx, 0.01), std::max(ry, 0.01));
    cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    // The path outlives the restore but the scale does not, so a later stroke has the same width
    // all around the ellipse.
    cairo_restore(cr_);
    cairo_close_path(cr_);
}

void Painter::RoundRect(double x, double y, double w, double h, double r) {
    // Keeps opposite corners from overlapping: a radius of 30 on a 40 by 20 box is cut to 10.
    r = std::min({r, w / 2, h / 2});
    cairo_new_path(cr_);
    cairo_arc(cr_, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr_, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr_, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr_, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr_);
}

void Painter::Polygon(const std::vector<Point>& points) {
    cairo_new_path(cr_);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0)
            cairo_move_to(cr_, points[i].first, points[i].second);
        else
            cairo_line_to(cr_, points[i].first, points[i].second);
    }
    cairo_close_path(cr_);
}

// Each segment runs from p1 to p2, with control points offset by a sixth of the distance between
// the neighbours on either side, so the curve passes through the points without a kink. Fewer than
// two points add nothing.
static void CatmullSegments(cairo_t* cr, const std::vector<Point>& p, bool closed) {
    const std::size_t n = p.size();
    if (n < 2) return;
    // Neighbours beyond the ends wrap on a closed curve and repeat the end point on an open one:
    // with four points, index -1 gives 3 or 0.
    auto at = [&](long i) -> const Point& {
        if (closed) return p[static_cast<std::size_t>((i % static_cast<long>(n) + static_cast<long>(n)) % static_cast<long>(n))];
        return p[static_cast<std::size_t>(std::clamp(i, 0L, static_cast<long>(n) - 1))];
    };
    cairo_move_to(cr, p[0].first, p[0].second);
    const long segments = closed ? static_cast<long>(n) : static_cast<long>(n) - 1;
    for (long i = 0; i < segments; ++i) {
        const Point& p0 = at(i - 1);
        const Point& p1 = at(i);
        const Point& p2 = at(i + 1);
        const Point& p3 = at(i + 2);
        cairo_curve_to(cr, p1.first + (p2.first - p0.first) / 6, p1.second + (p2.second - p0.second) / 6,
                       p2.first - (p3.first - p1.first) / 6, p2.second - (p3.second - p1.second) / 6, p2.first,
                       p2.second);
    }
}

void Painter::Blob(const std::vector<Point>& points) {
    cairo_new_path(cr_);
    CatmullSegments(cr_, points, true);
    cairo_close_path(cr_);
}

void Painter::Curve(const std::vector<Point>& points) {
    cairo_new_path(cr_);
    CatmullSegments(cr_, points, false);
}

void Painter::Star(double cx, double cy, double outer, double inner, int spikes, double turn) {
    std::vector<Point> pts;
    for (int i = 0; i < spikes * 2; ++i) {
        // Even vertices are tips and odd ones notches. Five spikes give ten vertices 36 degrees
        // apart.
        const double a = (turn + 180.0 * i / spikes) * M_PI / 180.0;
        const double r = (i % 2 == 0) ? outer : inner;
        pts.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    Polygon(pts);
}

void Painter::Shade(Color base, double outline) {
    double x0, y0, x1, y1;
    // The extents are in user space and must be read before painting clears the path; they fit the
    // gradient to the shape's own height.
    cairo_path_extents(cr_, &x0, &y0, &x1, &y1);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    const Color hi = Lighter(base, 0.28), lo = Darker(base, 0.22);
    cairo_pattern_add_color_stop_rgba(g, 0, hi.r, hi.g, hi.b, hi.a);
    cairo_pattern_add_color_stop_rgba(g, 0.45, base.r, base.g, base.b, base.a);
    cairo_pattern_add_color_stop_rgba(g, 1, lo.r, lo.g, lo.b, lo.a);
    cairo_set_source(cr_, g);
    cairo_fill_preserve(cr_);
    cairo_pattern_destroy(g);
    if (outline > 0) {
        const Color ink = Mix(Ink(), Darker(base, 0.7), 0.35);
        SetColor(cr_, WithAlpha(ink, base.a));
        cairo_set_line_width(cr_, outline);
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr_);
    } else {
        // The fill preserved the path, so it is dropped here just as the stroke would have done.
        cairo_new_path(cr_);
    }
}

void Painter::Fill(Color c) {
    SetColor(cr_, c);
    cairo_fill(cr_);
}

void Painter::FillKeep(Color c) {
    SetColor(cr_, c);
    cairo_fill_preserve(cr_);
}

void Painter::Stroke(Color c, double width) {
    SetColor(cr_, c);
    cairo_set_line_width(cr_, width);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr_);
}

void Painter::Gloss(double cx, double cy, double rx, double ry, double alpha) {
    Ellipse(cx, cy, rx, ry);
    // The fade reaches zero only at the longer radius. With radii 30 and 5, the short edge still
    // has 5/6 of alpha.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, std::max(rx, ry));
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, alpha);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(cr_, g);
    cairo_fill(cr_);
    cairo_pattern_destroy(g);
}

void Painter::LinearFill(double x0, double y0, double x1, double y1,
                         const std::vector<std::pair<double, Color>>& stops) {
    cairo_pattern_t* g = cairo_pattern_create_linear(x0, y0, x1, y1);
    for (const auto& [t, c] : stops) cairo_pattern_add_color_stop_rgba(g, t, c.r, c.g, c.b, c.a);
    cairo_set_source(cr_, g);
    cairo_fill(cr_);
    cairo_pattern_destroy(g);
}

void Painter::RadialFill(double cx, double cy, double r, const std::vector<std::pair<double, Color>>& stops) {
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    for (const auto& [t, c] : stops) cairo_pattern_add_color_stop_rgba(g, t, c.r, c.g, c.b, c.a);
    cairo_set_source(cr_, g);
    cairo_fill(cr_);
    cairo_pattern_destroy(g);
}

void Painter::Rotate(double degrees) { cairo_rotate(cr_, degrees * M_PI / 180.0); }

void Painter::Eye(double cx, double cy, double r, double look) {
    Ellipse(cx, cy, r * 0.85, r);
    FillKeep(Hex(0xffffff));
    Stroke(Ink(), kOutline * 0.7);
    // The pupil moves sideways by a fraction of r: for r 10 and look 0.3 it sits 3 to the right
    // with radius 5.2.
    Circle(cx + r * look, cy + r * 0.05, r * 0.52);
    Fill(Ink());
    Circle(cx + r * look + r * 0.18, cy - r * 0.2, r * 0.18);
    Fill(Hex(0xffffff));
}

void Painter::ClosedEye(double cx, double cy, double r) {
    cairo_new_path(cr_);
    // The angles run from 27 to 153 degrees, the lower part of the circle where y points down, so
    // the lid sags.
    cairo_arc(cr_, cx, cy - r * 0.2, r * 0.8, M_PI * 0.15, M_PI * 0.85);
    Stroke(Ink(), kOutline * 0.8);
}

void Painter::Smile(double cx, double cy, double w, double h, double width) {
    cairo_new_path(cr_);
    cairo_move_to(cr_, cx - w / 2, cy);
    // Both control points are h away, but the curve itself dips only 0.75 * h at its middle.
    cairo_curve_to(cr_, cx - w / 4, cy + h, cx + w / 4, cy + h, cx + w / 2, cy);
    Stroke(Ink(), width);
}

}  // namespace Vesk::art
