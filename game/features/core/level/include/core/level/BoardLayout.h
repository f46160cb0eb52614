#pragma once
// The board's design-time data, read from the embedded JSON files under assets/layouts/:
//
//   "layouts/Board.json"  what every layout shares: the board's bounds, the outer frame, the ball,
//                         the surface materials and the row of equipment buckets at the bottom, and
//                         the keys of the three layouts with the one shown at the start of a run;
//   "layouts/<key>.json"  one layout: plain pegs (single ones and evenly spaced rows), walls,
//                         breakable pegs, multiplier gates and the bonus counter.
//
// Points are [x, y] in world units; the camera shows x from -3 to 3 and y from -6.5 to 6.5. Every
// member is described where it is read (BoardLayout.cpp). Loading checks what would break a run (a
// missing member, a point outside the board, pegs so close that a ball could jam between them) and
// throws std::runtime_error naming the file and the problem.
#include <string>
#include <string_view>
#include <vector>

#include "config/generated/EquipmentType.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace game {

struct BoardBounds {
    float left = 0, right = 0, top = 0, bottom = 0;
    bool Contains(engine::Vec2 p, float margin = 0) const {
        return p.x >= left + margin && p.x <= right - margin && p.y >= bottom + margin && p.y <= top - margin;
    }
};

struct BallSpec {
    float radius = 0.11f;
    float gravityScale = 1;
    engine::physics::PhysicsMaterial material{0.05f, 0.4f};
};

struct BucketRowSpec {
    float top = 0;  // top of the buckets' triggers and of the dividers
    float dividerWidth = 0.06f;
    std::vector<config::EquipmentType> equipment;  // left to right, one bucket each
};

struct BoardSpec {
    BoardBounds bounds;
    std::vector<engine::Vec2> frame;  // the outer wall, one polyline
    BallSpec ball;
    engine::physics::PhysicsMaterial pegMaterial{0.1f, 0.5f};
    engine::physics::PhysicsMaterial wallMaterial{0.1f, 0.3f};
    engine::physics::PhysicsMaterial floorMaterial{0.6f, 0.0f};
    BucketRowSpec bucketRow;
    std::vector<std::string> layouts;  // three keys
    int shownLayout = 1;               // 1 to 3

    // The left and right x of bucket i (dividers included in neither).
    float BucketLeft(std::size_t i) const;
    float BucketRight(std::size_t i) const;
};

struct GateSpec {
    engine::Vec2 position;
    engine::Vec2 size{0.8f, 0.2f};
    int multiplier = 2;
    float sweepDistance = 0;  // 0: the gate stands still
    float sweepSpeed = 0;
};

struct BonusCounterSpec {
    engine::Vec2 position;
    float radius = 0.3f;
    float cameraZoomAmount = 1;
    float cameraMovementYAmount = 1;
};

struct BoardLayout {
    std::string key;
    std::string name;
    float pegRadius = 0.075f;
    float breakablePegRadius = 0.1f;
    std::vector<engine::Vec2> pegs;  // rows already expanded
    std::vector<std::vector<engine::Vec2>> walls;
    std::vector<engine::Vec2> breakablePegs;
    std::vector<GateSpec> multiplierGates;
    BonusCounterSpec bonusCounter;
};

// Loads "layouts/Board.json".
BoardSpec LoadBoardSpec();
// Loads "layouts/<key>.json" and checks it against the board.
BoardLayout LoadBoardLayout(std::string_view key, const BoardSpec& board);
// The same from JSON text (tools and tests); `source` names it in errors.
BoardSpec ParseBoardSpec(std::string_view json, std::string_view source);
BoardLayout ParseBoardLayout(std::string_view json, std::string_view key, const BoardSpec& board);

}  // namespace game
