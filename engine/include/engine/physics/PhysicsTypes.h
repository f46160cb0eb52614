#pragma once
// Plain value types of the physics layer: ids, body and collider descriptions, materials, settings.
// No simulation library type appears here or in any other public physics header.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class Component;
class Transform;
}  // namespace engine

namespace engine::physics {

// Layers 0..31 (the scene object's layer); the world's collision matrix says which pairs collide.
constexpr int kLayerCount = 32;

enum class BodyType : int { Static = 0, Kinematic = 1, Dynamic = 2 };
std::string_view EnumName(BodyType type);

// A body or collider of one world, by slot index plus generation. A destroyed body's id turns stale
// at once and stays stale when its slot is reused, so holding an id across frames is safe: the world
// reports it through IsValid and refuses it everywhere else. Null ids have index 0.
struct BodyId {
    std::uint32_t index = 0;  // slot + 1
    std::uint16_t world = 0;
    std::uint16_t generation = 0;
    constexpr bool IsNull() const { return index == 0; }
    constexpr bool operator==(const BodyId&) const = default;
};

struct ColliderId {
    std::uint32_t index = 0;  // slot + 1
    std::uint16_t world = 0;
    std::uint16_t generation = 0;
    constexpr bool IsNull() const { return index == 0; }
    constexpr bool operator==(const ColliderId&) const = default;
};

// Surface behaviour of a collider. Two colliders in contact use the larger bounciness and the
// geometric mean of their frictions.
struct PhysicsMaterial {
    float friction = 0.4f;
    float bounciness = 0.0f;  // 0: no bounce, 1: keeps the normal speed
};

struct BodyDef {
    BodyType type = BodyType::Dynamic;
    Vec2 position{};
    float rotation = 0;  // degrees
    Vec2 velocity{};
    float angularVelocity = 0;  // degrees per second
    float gravityScale = 1;
    float linearDamping = 0;
    float angularDamping = 0.05f;
    bool bullet = false;  // continuous collision against other dynamic bodies too
    bool fixedRotation = false;
    bool enabled = true;
    // The transform the body keeps in step with, or null. Static and kinematic bodies follow it when
    // game code moves it; dynamic bodies write their pose to it after each step and are teleported
    // when game code sets its local position or rotation. Must outlive the body.
    Transform* transform = nullptr;
    // The body component, told about contacts of its colliders on other objects; may be empty.
    std::weak_ptr<Component> component;
};

enum class ShapeType : int { Circle = 0, Polygon = 1, Edges = 2 };

// A shape in the local space of the body it is attached to.
struct ShapeDef {
    ShapeType type = ShapeType::Circle;
    Vec2 center{};        // circle
    float radius = 0.5f;  // circle
    // Polygon: 3 to 8 points, of which the convex hull is used. Edges: a polyline of 2 or more
    // points, one two-sided segment between each neighbouring pair.
    std::vector<Vec2> points;

    static ShapeDef Circle(float radius, Vec2 center = {});
    static ShapeDef Box(Vec2 size, Vec2 center = {}, float rotation = 0);
    static ShapeDef Polygon(std::vector<Vec2> points);
    static ShapeDef Edges(std::vector<Vec2> points);
};

struct ColliderDef {
    ShapeDef shape;
    PhysicsMaterial material;
    float density = 1;
    bool isTrigger = false;  // reports enter and exit, pushes nothing
    int layer = 0;
    // The collider component whose object receives the contacts; empty: contacts go unreported.
    std::weak_ptr<Component> component;
};

struct PhysicsSettings {
    // The board is about 10 units wide; earth gravity in those units makes a ball cross it in a
    // couple of seconds, which reads well on a phone.
    Vec2 gravity{0, -9.81f};
    int velocityIterations = 8;
    int positionIterations = 3;
    float bounceThreshold = 1.0f;  // units per second: slower impacts do not bounce
    bool allowSleep = true;
};

}  // namespace engine::physics
