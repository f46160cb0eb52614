/*
 * Turns the embedded board and layout JSON into plain structs and refuses geometry in which a ball
 * could get stuck. The Load functions fetch the text and pass it to the Parse functions, which
 * read it through small helpers that report a problem by throwing with the name of the source. The
 * board must be parsed first, because a layout is measured against its bounds, ball radius and
 * bucket row. A layout is checked as a whole after it has been read, so a caller receives either a
 * layout that passed or an exception.
 */
#include "core/level/BoardLayout.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/assets/EmbeddedFiles.h"

namespace game {
namespace {

using engine::Vec2;
using nlohmann::json;

// A ball must pass freely between any two obstacles (or an obstacle and a wall): a gap narrower than
// this many ball diameters could hold a ball still for good.
constexpr float kMinGapInDiameters = 1.15f;

// Being noreturn lets Get, GetOr and ParseJson end in a catch block without a return value.
[[noreturn]] void Fail(std::string_view source, const std::string& problem) {
    throw std::runtime_error("Board layout '" + std::string(source) + "': " + problem);
}

// A null value counts as missing. The result refers into `object`, so the parsed document must
// outlive it.
const json& Member(const json& object, const char* name, std::string_view source) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) Fail(source, std::string("missing \"") + name + "\"");
    return *it;
}

// Conversion errors are rethrown with the source and member name. The exception from Member is a
// runtime_error, not a json::exception, so it passes through the catch unchanged.
template <class T>
T Get(const json& object, const char* name, std::string_view source) {
    try {
        return Member(object, name, source).get<T>();
    } catch (const json::exception& e) {
        Fail(source, std::string("\"") + name + "\": " + e.what());
    }
}

// Only an absent or null member gives the fallback; a value of the wrong type still fails. The
// fallback's type picks the conversion when T is not spelled out: 1 reads an int, 1.0f a float.
template <class T>
T GetOr(const json& object, const char* name, T fallback, std::string_view source) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return fallback;
    try {
        return it->get<T>();
    } catch (const json::exception& e) {
        Fail(source, std::string("\"") + name + "\": " + e.what());
    }
}

Vec2 ReadPoint(const json& value, std::string_view source, const char* what) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
        Fail(source, std::string(what) + ": a point is [x, y]");
    }
    return {value[0].get<float>(), value[1].get<float>()};
}

std::vector<Vec2> ReadPoints(const json& value, std::string_view source, const char* what) {
    if (!value.is_array()) Fail(source, std::string(what) + ": expected a list of points");
    std::vector<Vec2> out;
    for (const auto& p : value) out.push_back(ReadPoint(p, source, what));
    return out;
}

// Friction and bounciness fall back separately: an entry with only "friction" keeps the fallback's
// bounciness.
engine::physics::PhysicsMaterial ReadMaterial(const json& object, const char* name,
                                              engine::physics::PhysicsMaterial fallback,
                                              std::string_view source) {
    auto it = object.find(name);
    if (it == object.end()) return fallback;
    return {GetOr(*it, "friction", fallback.friction, source),
            GetOr(*it, "bounciness", fallback.bounciness, source)};
}

json ParseJson(std::string_view text, std::string_view source) {
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        Fail(source, e.what());
    }
}

std::string LoadText(const std::string& path) {
    auto text = engine::assets::EmbeddedFiles::Find(path);
    if (!text) throw std::runtime_error("Missing board file: " + path);
    return std::string(*text);
}

// Projects p on the line through a and b, then clamps t to 0..1 so that the nearest point stays on
// the segment. For a (0, 0), b (4, 0) and p (7, 4), t is 28 / 16 = 1.75, clamped to 1, and the
// distance is 5. A segment of zero length is measured from a.
float DistanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float len2 = ab.SqrLength();
    float t = len2 > 0 ? std::clamp(Vec2::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return Vec2::Distance(p, a + ab * t);
}

// Pegs, breakable pegs and the bonus counter reduced to circles, so that one set of distance tests
// serves them all.
struct Round {
    Vec2 center;
    float radius;
    const char* what;
};

void CheckLayout(const BoardLayout& layout, const BoardSpec& board, std::string_view source) {
    // For a ball of radius 0.1 this is 2 x 0.1 x 1.15 = 0.23.
    const float minGap = 2 * board.ball.radius * kMinGapInDiameters;
    std::vector<Round> rounds;
    for (Vec2 p : layout.pegs) rounds.push_back({p, layout.pegRadius, "peg"});
    for (Vec2 p : layout.breakablePegs) rounds.push_back({p, layout.breakablePegRadius, "breakable peg"});
    rounds.push_back({layout.bonusCounter.position, layout.bonusCounter.radius, "bonus counter"});

    auto where = [](const Round& r) {
        return std::string(r.what) + " at (" + std::to_string(r.center.x) + ", " +
               std::to_string(r.center.y) + ")";
    };
    for (const Round& r : rounds) {
        if (!board.bounds.Contains(r.center, r.radius)) Fail(source, where(r) + " is outside the board");
        if (r.center.y - r.radius < board.bucketRow.top + minGap)
            Fail(source, where(r) + " is too close to the buckets");
        float side =
            std::min(r.center.x - r.radius - board.bounds.left, board.bounds.right - r.center.x - r.radius);
        if (side < minGap) Fail(source, where(r) + " leaves no room for a ball at the side");
    }
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        for (std::size_t j = i + 1; j < rounds.size(); ++j) {
            // Overlapping circles give a negative gap, so a duplicated peg is refused here too.
            float gap =
                Vec2::Distance(rounds[i].center, rounds[j].center) - rounds[i].radius - rounds[j].radius;
            if (gap < minGap) Fail(source, where(rounds[i]) + " and " + where(rounds[j]) + " are too close");
        }
        for (const auto& wall : layout.walls) {
            // Writing k + 1 keeps an empty wall from wrapping the unsigned size; a wall with one
            // point has no segment here and is refused further down.
            for (std::size_t k = 0; k + 1 < wall.size(); ++k) {
                float gap = DistanceToSegment(rounds[i].center, wall[k], wall[k + 1]) - rounds[i].radius;
                if (gap < minGap) Fail(source, where(rounds[i]) + " is too close to a wall");
            }
        }
    }
    // A ball launched straight down (the arrow starts at 0 degrees) must not land dead on top of the
    // first obstacle under the spawner, where it could balance for good.
    const Round* first = nullptr;
    // Finds the highest circle that a ball falling along x = 0 would touch. With peg and ball
    // radii of 0.1, a peg at x = 0.15 counts and one at x = 0.25 does not. Pegs below the one
    // found may stand at x = 0.
    for (const Round& r : rounds) {
        if (std::fabs(r.center.x) < r.radius + board.ball.radius && (!first || r.center.y > first->center.y))
            first = &r;
    }
    if (first && std::fabs(first->center.x) < 0.03f)
        Fail(source, where(*first) + " lies straight under the spawner");
    for (const auto& wall : layout.walls) {
        if (wall.size() < 2) Fail(source, "a wall needs at least 2 points");
        for (Vec2 p : wall) {
            if (!board.bounds.Contains(p)) Fail(source, "a wall point is outside the board");
        }
    }
    for (const GateSpec& g : layout.multiplierGates) {
        if (g.multiplier < 1) Fail(source, "a gate's multiplier must be at least 1");
        if (g.size.x <= 0 || g.size.y <= 0) Fail(source, "a gate needs a positive size");
        // A sweep distance of 0 means a gate that stands still, so its speed does not matter.
        if (g.sweepDistance != 0 && !(g.sweepSpeed > 0))
            Fail(source, "a sweeping gate needs a positive speed");
        // The area the gate ever covers, which must stay clear of pegs so it reads as a gate.
        float xMin = std::min(g.position.x, g.position.x + g.sweepDistance) - g.size.x / 2;
        // A negative distance sweeps to the left, hence min and max over both ends: position 1,
        // distance -2 and width 0.5 cover x from -1.25 to 1.25.
        float xMax = std::max(g.position.x, g.position.x + g.sweepDistance) + g.size.x / 2;
        float yMin = g.position.y - g.size.y / 2, yMax = g.position.y + g.size.y / 2;
        if (xMin < board.bounds.left || xMax > board.bounds.right) Fail(source, "a gate leaves the board");
        for (const Round& r : rounds) {
            // Distance from the centre to the swept rectangle: dx and dy are 0 while the centre is
            // within its span on that axis. A peg 0.3 to the side and 0.4 above is 0.5 away, so it
            // lies in the gate only if its radius is larger.
            float dx = std::max({xMin - r.center.x, 0.0f, r.center.x - xMax});
            float dy = std::max({yMin - r.center.y, 0.0f, r.center.y - yMax});
            if (std::hypot(dx, dy) < r.radius) Fail(source, where(r) + " lies in a gate");
        }
    }
}

}  // namespace

// The row is split evenly, and each inner edge gives up half a divider while the outermost edges
// reach the bounds. With bounds -2.5 to 2.5, five buckets and a divider of 0.1, bucket 1 runs from
// -1.45 to -0.55. The equipment list must not be empty, as its size is the divisor.
float BoardSpec::BucketLeft(std::size_t i) const {
    float width = (bounds.right - bounds.left) / static_cast<float>(bucketRow.equipment.size());
    return bounds.left + width * static_cast<float>(i) + (i == 0 ? 0 : bucketRow.dividerWidth / 2);
}

float BoardSpec::BucketRight(std::size_t i) const {
    float width = (bounds.right - bounds.left) / static_cast<float>(bucketRow.equipment.size());
    bool last = i + 1 == bucketRow.equipment.size();
    return bounds.left + width * static_cast<float>(i + 1) - (last ? 0 : bucketRow.dividerWidth / 2);
}

BoardSpec ParseBoardSpec(std::string_view text, std::string_view source) {
    json j = ParseJson(text, source);
    BoardSpec desc;
    const json& bounds = Member(j, "bounds", source);
    desc.bounds = {Get<float>(bounds, "left", source), Get<float>(bounds, "right", source),
                   Get<float>(bounds, "top", source), Get<float>(bounds, "bottom", source)};
    if (!(desc.bounds.left < desc.bounds.right && desc.bounds.bottom < desc.bounds.top))
        Fail(source, "empty bounds");
    desc.frame = ReadPoints(Member(j, "frame", source), source, "frame");
    if (desc.frame.size() < 2) Fail(source, "the frame needs at least 2 points");

    if (auto it = j.find("ball"); it != j.end()) {
        desc.ball.radius = GetOr(*it, "radius", desc.ball.radius, source);
        desc.ball.gravityScale = GetOr(*it, "gravityScale", desc.ball.gravityScale, source);
        desc.ball.material = ReadMaterial(*it, "material", desc.ball.material, source);
    }
    // The minimum gap in CheckLayout scales with this radius; at 0 it would let obstacles touch.
    if (!(desc.ball.radius > 0)) Fail(source, "the ball needs a positive radius");
    if (auto it = j.find("materials"); it != j.end()) {
        desc.pegMaterial = ReadMaterial(*it, "peg", desc.pegMaterial, source);
        desc.wallMaterial = ReadMaterial(*it, "wall", desc.wallMaterial, source);
        desc.floorMaterial = ReadMaterial(*it, "floor", desc.floorMaterial, source);
    }

    const json& row = Member(j, "bucketRow", source);
    desc.bucketRow.top = Get<float>(row, "top", source);
    desc.bucketRow.dividerWidth = GetOr(row, "dividerWidth", desc.bucketRow.dividerWidth, source);
    for (const auto& name : Member(row, "equipment", source)) {
        config::EquipmentType type{};
        // The string test comes first so that get cannot throw on another type; dump prints
        // whatever was there. The order of the names is the bucket order, left to right, and
        // repeated kinds are accepted.
        if (!name.is_string() || !config::TryParseEquipmentType(name.get<std::string>(), type) ||
            type == config::EquipmentType::None) {
            Fail(source, "unknown equipment " + name.dump());
        }
        desc.bucketRow.equipment.push_back(type);
    }
    if (desc.bucketRow.equipment.empty()) Fail(source, "the bucket row needs buckets");
    if (!(desc.bucketRow.top > desc.bounds.bottom && desc.bucketRow.top < desc.bounds.top)) {
        Fail(source, "the bucket row's top is outside the board");
    }

    desc.layouts = Get<std::vector<std::string>>(j, "layouts", source);
    if (desc.layouts.size() != 3) Fail(source, "\"layouts\" names exactly three layouts");
    desc.shownLayout = GetOr(j, "shownLayout", 1, source);
    if (desc.shownLayout < 1 || desc.shownLayout > 3) Fail(source, "\"shownLayout\" is 1, 2 or 3");
    return desc;
}

BoardLayout ParseBoardLayout(std::string_view text, std::string_view key, const BoardSpec& board) {
    json j = ParseJson(text, key);
    BoardLayout layout;
    layout.key = std::string(key);
    layout.name = GetOr<std::string>(j, "name", layout.key, key);
    layout.pegRadius = GetOr(j, "pegRadius", layout.pegRadius, key);
    layout.breakablePegRadius = GetOr(j, "breakablePegRadius", layout.breakablePegRadius, key);

    // "pegRows": evenly spaced pegs at one height: {"y", "x" (the first), "step", "count", "skip"
    // (indexes left out)}.
    for (const auto& row : j.value("pegRows", json::array())) {
        float y = Get<float>(row, "y", key), x = Get<float>(row, "x", key),
              step = Get<float>(row, "step", key);
        int count = Get<int>(row, "count", key);
        auto skip = GetOr<std::vector<int>>(row, "skip", {}, key);
        // Skipped indexes keep their place in the spacing: x -1, step 0.5, count 5 and skip [2]
        // give pegs at -1, -0.5, 0.5 and 1. A count of 0 or less adds none.
        for (int i = 0; i < count; ++i) {
            if (std::find(skip.begin(), skip.end(), i) != skip.end()) continue;
            layout.pegs.push_back({x + step * static_cast<float>(i), y});
        }
    }
    if (auto it = j.find("pegs"); it != j.end()) {
        for (Vec2 p : ReadPoints(*it, key, "pegs")) layout.pegs.push_back(p);
    }
    for (const auto& wall : j.value("walls", json::array()))
        layout.walls.push_back(ReadPoints(wall, key, "walls"));
    if (auto it = j.find("breakablePegs"); it != j.end())
        layout.breakablePegs = ReadPoints(*it, key, "breakablePegs");

    for (const auto& g : j.value("multiplierGates", json::array())) {
        GateSpec gate;
        gate.position = ReadPoint(Member(g, "position", key), key, "gate position");
        if (auto it = g.find("size"); it != g.end()) gate.size = ReadPoint(*it, key, "gate size");
        gate.multiplier = GetOr(g, "multiplier", gate.multiplier, key);
        if (auto it = g.find("sweep"); it != g.end()) {
            gate.sweepDistance = Get<float>(*it, "distance", key);
            gate.sweepSpeed = Get<float>(*it, "speed", key);
        }
        layout.multiplierGates.push_back(gate);
    }

    const json& counter = Member(j, "bonusCounter", key);
    layout.bonusCounter.position = ReadPoint(Member(counter, "position", key), key, "bonus counter");
    layout.bonusCounter.radius = GetOr(counter, "radius", layout.bonusCounter.radius, key);
    layout.bonusCounter.cameraZoomAmount = GetOr(counter, "cameraZoomAmount", 1.0f, key);
    layout.bonusCounter.cameraMovementYAmount = GetOr(counter, "cameraMovementYAmount", 1.0f, key);

    // Must come before CheckLayout, which subtracts the radii: a negative one would widen the gaps
    // and let a bad layout pass.
    if (!(layout.pegRadius > 0 && layout.breakablePegRadius > 0 && layout.bonusCounter.radius > 0)) {
        Fail(key, "radii must be positive");
    }
    CheckLayout(layout, board, key);
    return layout;
}

BoardSpec LoadBoardSpec() {
    // The temporary string lives until the parse returns, and the result holds its own copies, so
    // no view outlives its text.
    return ParseBoardSpec(LoadText("layouts/Board.json"), "Board");
}

BoardLayout LoadBoardLayout(std::string_view key, const BoardSpec& board) {
    return ParseBoardLayout(LoadText("layouts/" + std::string(key) + ".json"), key, board);
}

}  // namespace game
