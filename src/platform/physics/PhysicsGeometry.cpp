/*
 * Turns an outline of points into convex pieces bounded in corner count, edge length and area.
 * ConvexPieces cleans the outline, gives it a positive signed area and returns it whole if it
 * already fits; otherwise it cuts off triangles and fans out the rest. The corner tests rely on
 * that positive winding, so the turn has to come before the cutting.
 */
#include "platform/physics/PhysicsGeometry.h"

#include <algorithm>
#include <cmath>

namespace Vesk::platform {

namespace {

// Twice the signed area of the triangle o, a, b: positive when the turn from a to b about o has
// the winding SignedArea counts as positive, and zero when the three lie on a line.
double Cross(const PhysicsPoint& o, const PhysicsPoint& a, const PhysicsPoint& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Holds only for a, b, c of positive winding. Points on an edge count as inside.
bool InTriangle(const PhysicsPoint& p, const PhysicsPoint& a, const PhysicsPoint& b, const PhysicsPoint& c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

bool GoodPiece(const std::vector<PhysicsPoint>& piece, double minEdge, double minArea) {
    if (piece.size() < 3) return false;
    for (std::size_t i = 0; i < piece.size(); ++i) {
        const PhysicsPoint& a = piece[i];
        const PhysicsPoint& b = piece[(i + 1) % piece.size()];
        if (std::hypot(b.x - a.x, b.y - a.y) < minEdge) return false;
    }
    return PhysicsGeometry::SignedArea(piece) > minArea;
}

}  // namespace

// The shoelace sum, with the last point joined to the first. The square (0,0), (4,0), (4,4), (0,4)
// adds up to 32 and gives 16; in reverse order it gives -16. No points give 0.
double PhysicsGeometry::SignedArea(const std::vector<PhysicsPoint>& points) {
    double twice = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const PhysicsPoint& a = points[i];
        const PhysicsPoint& b = points[(i + 1) % points.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2.0;
}

bool PhysicsGeometry::IsConvex(const std::vector<PhysicsPoint>& points) {
    const std::size_t n = points.size();
    if (n < 3) return false;
    int sign = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double c = Cross(points[i], points[(i + 1) % n], points[(i + 2) % n]);
        // Straight corners do not decide the direction. If all of them are straight, sign stays 0
        // and the outline is rejected.
        if (c == 0.0) continue;
        const int s = c > 0 ? 1 : -1;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return false;
    }
    return sign != 0;
}

std::vector<PhysicsPoint> PhysicsGeometry::Clean(const std::vector<PhysicsPoint>& points, double minEdge) {
    std::vector<PhysicsPoint> out;
    for (const PhysicsPoint& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        // Distance is measured from the last point kept, not the last one seen: with minEdge 1,
        // points at x = 0, 0.4, 0.8 and 1.2 on a line leave 0 and 1.2.
        if (!out.empty() && std::hypot(p.x - out.back().x, p.y - out.back().y) < minEdge) continue;
        out.push_back(p);
    }
    // The outline is closed, so its end must not lie too near its start either.
    while (out.size() > 1 &&
           std::hypot(out.front().x - out.back().x, out.front().y - out.back().y) < minEdge) {
        out.pop_back();
    }
    return out;
}

std::vector<std::vector<PhysicsPoint>> PhysicsGeometry::ConvexPieces(const std::vector<PhysicsPoint>& points,
                                                                     double minEdge, double minArea,
                                                                     int maxCorners) {
    std::vector<PhysicsPoint> ring = Clean(points, minEdge);
    std::vector<std::vector<PhysicsPoint>> pieces;
    if (ring.size() < 3) return pieces;
    if (SignedArea(ring) < 0) std::reverse(ring.begin(), ring.end());
    // A convex ring with too many corners goes on to the clipping below, which yields only
    // triangles.
    if (static_cast<int>(ring.size()) <= maxCorners && IsConvex(ring)) {
        if (GoodPiece(ring, minEdge, minArea)) pieces.push_back(ring);
        return pieces;
    }
    // Ear clipping: cut off a convex corner that holds no other corner, until a triangle is left.
    std::vector<std::size_t> idx(ring.size());
    for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    std::size_t guard = 0;
    while (idx.size() > 3 && guard < ring.size() * ring.size()) {
        ++guard;
        bool clipped = false;
        const std::size_t n = idx.size();
        for (std::size_t i = 0; i < n; ++i) {
            const PhysicsPoint& a = ring[idx[(i + n - 1) % n]];
            const PhysicsPoint& b = ring[idx[i]];
            const PhysicsPoint& c = ring[idx[(i + 1) % n]];
            if (Cross(a, b, c) <= 0) continue;  // reflex or straight corner
            bool empty = true;
            for (std::size_t j = 0; j < n && empty; ++j) {
                const std::size_t k = idx[j];
                // The triangle's own corners lie on its edges and would count as inside, so they
                // are skipped.
                if (k == idx[(i + n - 1) % n] || k == idx[i] || k == idx[(i + 1) % n]) continue;
                if (InTriangle(ring[k], a, b, c)) empty = false;
            }
            if (!empty) continue;
            std::vector<PhysicsPoint> tri = {a, b, c};
            if (GoodPiece(tri, minEdge, minArea)) pieces.push_back(tri);
            // The corner goes even when its triangle was too small to keep; otherwise the same ear
            // would be found again on the next pass.
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // a crossing outline: the rest is fanned below
    }
    // What is left (a last triangle, or the remains of a self-crossing outline) as a fan.
    for (std::size_t i = 1; i + 1 < idx.size(); ++i) {
        // Four corners left give the triangles 0, 1, 2 and 0, 2, 3; three give just one.
        std::vector<PhysicsPoint> tri = {ring[idx[0]], ring[idx[i]], ring[idx[i + 1]]};
        // Remains of a crossing outline can wind the other way, and GoodPiece would refuse their
        // negative area.
        if (SignedArea(tri) < 0) std::reverse(tri.begin(), tri.end());
        if (GoodPiece(tri, minEdge, minArea)) pieces.push_back(tri);
    }
    return pieces;
}

}  // namespace Vesk::platform
