/*
 * Turns a track's "Gameplay" layer into a flat course of ground heights by tile column, plus
 * obstacles and pick-ups sorted by x, and answers questions about it. FromTrack has to collect all
 * the nodes first, because the tile size is worked out from the spacing of the ground tiles, and
 * columns and object sizes depend on it. NextDanger uses GroundAt to find gaps, and relies on the
 * obstacle order that FromTrack leaves.
 */
#include "game/race/RaceCourse.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "game/tracks/Layer.h"
#include "game/tracks/Track.h"

namespace Vesk {

// ---------------------------------------------------------------------------------------------
// RaceCourse

std::optional<double> RaceCourse::GroundAt(double x) const {
    // The small addition keeps an x that rounding left just under a tile edge in the column that
    // starts there.
    const double column = std::floor((x - originX) / tileWidth + 1e-9);
    if (column < 0 || column >= static_cast<double>(ground.size())) return std::nullopt;
    return ground[static_cast<std::size_t>(column)];
}

std::optional<double> RaceCourse::NextDanger(double x, double range) const {
    std::optional<double> best;
    for (const Thing& o : obstacles) {
        // An obstacle counts until its right edge is behind x, so one that x is already inside
        // gives distance 0 through the max below.
        if (o.x + o.width < x) continue;
        // Stopping here is right only because obstacles are sorted by x: all later ones are at
        // least as far away.
        if (o.x - x > range) break;
        best = std::max(0.0, o.x - x);
        break;
    }
    // Gaps are probed every 0.25 layer units, and only nearer than the obstacle found. With x 10,
    // an obstacle at 13 and a gap from 12, the probe at 2.0 wins over 3.0. The ends of the course
    // count as gaps too.
    for (double d = 0; d <= range && (!best || d < *best); d += 0.25) {
        if (!GroundAt(x + d)) {
            best = d;
            break;
        }
    }
    return best;
}

RaceCourse RaceCourse::FromTrack(const Track& track) {
    RaceCourse course;
    auto gameplay = track.GetLayer("Gameplay");
    if (!gameplay) return course;
    std::map<long, double> tops;
    std::vector<std::pair<double, double>> tiles;
    // Child positions are relative to their group: a group at 10 with scale 0.5 puts a child at 4
    // on 12.
    auto place = [](const Node& group, const Node& child) {
        return std::pair<double, double>{group.GetX() + group.GetScale() * child.GetX(),
                                         group.GetY() + group.GetScale() * child.GetY()};
    };
    for (const NodePtr& group : gameplay->GetChildren()) {
        const std::string& id = group->GetId();
        for (const NodePtr& child : group->GetChildren()) {
            const auto [x, y] = place(*group, *child);
            if (id == "ground") {
                tiles.emplace_back(x, y);
            } else if (id == "obstacles") {
                course.obstacles.push_back({x, y, 1.4, 1.0, false});  // sized once the tile size is known
            } else if (id == "ingredients") {
                course.pickUps.push_back({x, y, 0.75, 0.75, false});
            } else if (id == "basket") {
                course.pickUps.push_back({x, y, 1.25, 1.1, true});
            }
        }
    }
    // The tile size in layer units: the smallest step between tiles (maps may be scaled).
    double w = 0, h = 0;
    {
        std::vector<double> xs, ys;
        for (const auto& [x, y] : tiles) {
            xs.push_back(x);
            ys.push_back(y);
        }
        // Equal coordinates are skipped, as tiles in one row or column share them: 0, 0, 2, 6
        // gives 2. A result of 0 means no two values differ, and the caller then takes a tile size
        // of 1.
        auto smallestStep = [](std::vector<double>& v) {
            std::sort(v.begin(), v.end());
            double best = 0;
            for (std::size_t i = 1; i < v.size(); ++i)
                if (v[i] - v[i - 1] > 1e-6 && (best == 0 || v[i] - v[i - 1] < best)) best = v[i] - v[i - 1];
            return best;
        };
        w = smallestStep(xs);
        h = smallestStep(ys);
    }
    course.tileWidth = w > 0 ? w : 1;
    course.tileHeight = h > 0 ? h : 1;
    for (const auto& [x, y] : tiles) {
        const long column = static_cast<long>(std::floor(x / course.tileWidth + 1e-6));
        auto it = tops.find(column);
        // Tiles may be stacked in a column, so the highest top edge is kept: tiles at y 0 and 1
        // with height 1 give ground at 2.
        if (it == tops.end() || it->second < y + course.tileHeight) tops[column] = y + course.tileHeight;
    }
    if (!tops.empty()) {
        course.originX = static_cast<double>(tops.begin()->first) * course.tileWidth;
        const long last = tops.rbegin()->first;
        // Walks every column number, not just the map's entries, so that a missing column becomes
        // an empty entry and vector indices match GroundAt's: columns 3, 4 and 6 give four
        // entries, the third empty.
        for (long c = tops.begin()->first; c <= last; ++c) {
            auto it = tops.find(c);
            course.ground.push_back(it == tops.end() ? std::optional<double>()
                                                     : std::optional<double>(it->second));
        }
    }
    // Obstacles, ingredients and baskets measured in tiles.
    for (Thing& t : course.obstacles) {
        t.width *= course.tileWidth;
        t.height *= course.tileHeight;
    }
    for (Thing& t : course.pickUps) {
        t.width *= course.tileWidth;
        t.height *= course.tileHeight;
    }
    auto byX = [](const Thing& a, const Thing& b) { return a.x < b.x; };
    std::sort(course.obstacles.begin(), course.obstacles.end(), byX);
    std::sort(course.pickUps.begin(), course.pickUps.end(), byX);
    return course;
}

}  // namespace Vesk
