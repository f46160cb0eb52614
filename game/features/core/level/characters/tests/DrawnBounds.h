#pragma once
// Where a picture is drawn: the world rectangle that the shown, not fully transparent sprite
// renderers of an object and its descendants cover (each renderer's shape with its world rotation
// and scale; particle bursts and texts left out), and the camera's view. For tests that check what
// covers what on screen.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Painter.h"
#include "engine/render/SpriteRenderer.h"

namespace drawn {

struct Box {
    float left = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::max();
    float right = std::numeric_limits<float>::lowest(), top = std::numeric_limits<float>::lowest();

    bool Empty() const { return left > right || bottom > top; }
    void Add(engine::Vec2 p) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    void Include(const Box& other) {
        if (other.Empty()) return;
        Add(engine::Vec2{other.left, other.bottom});
        Add(engine::Vec2{other.right, other.top});
    }
    bool Overlaps(const Box& o) const {
        return !Empty() && !o.Empty() && left < o.right && o.left < right && bottom < o.top && o.bottom < top;
    }
    bool Inside(const Box& o) const {
        return !Empty() && left >= o.left && right <= o.right && bottom >= o.bottom && top <= o.top;
    }
    std::string Describe() const {
        return "[" + std::to_string(left) + ", " + std::to_string(right) + "] x [" + std::to_string(bottom) +
               ", " + std::to_string(top) + "]";
    }
};

inline Box OfRenderer(const engine::render::SpriteRenderer& r) {
    Box box;
    const engine::Transform& t = r.GetTransform();
    if (r.GetShape() == engine::render::ShapeKind::Polygon) {
        for (engine::Vec2 p : r.GetPolygon()) box.Add(t.TransformPoint(p));
        return box;
    }
    const engine::Vec2 half = r.GetSize() * 0.5f;
    for (engine::Vec2 corner : {engine::Vec2{-half.x, -half.y}, engine::Vec2{half.x, -half.y},
                                engine::Vec2{half.x, half.y}, engine::Vec2{-half.x, half.y}})
        box.Add(t.TransformPoint(corner));
    return box;
}

// What `object` draws now; empty when nothing of it shows.
inline Box Of(const engine::SceneObject& object) {
    Box box;
    if (!object.ActiveInHierarchy()) return box;
    for (const auto& r : object.GetComponentsInChildren<engine::render::SpriteRenderer>()) {
        if (r->IsActiveAndEnabled() && r->GetColor().a > 0.02f) box.Include(OfRenderer(*r));
    }
    return box;
}

// The world rectangle a camera shows on a frame of `aspect` (width / height).
inline Box View(const engine::render::Camera& camera, float aspect) {
    const engine::Vec2 at = camera.GetTransform().Position().xy();
    const float half = camera.GetOrthographicSize();
    Box box;
    box.Add(engine::Vec2{at.x - half * aspect, at.y - half});
    box.Add(engine::Vec2{at.x + half * aspect, at.y + half});
    return box;
}

}  // namespace drawn
