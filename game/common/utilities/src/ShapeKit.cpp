/*
 * Builds simple coloured shapes as scene objects with a sprite renderer. Node makes and places the
 * object, Paint adds and sets up the renderer, and Shape joins the two. Rounded and Polygon go
 * through Shape and then set the one property their kind needs in addition.
 */
#include "utilities/ShapeKit.h"

#include "engine/core/MainThread.h"
#include "engine/core/SceneObject.h"

namespace game::shape_kit {

using engine::Color;
using engine::Handle;
using engine::Scene;
using engine::SceneObject;
using engine::Vec2;
using engine::render::ShapeKind;
using engine::render::SpriteRenderer;

// The position is local, so it is relative to `parent`.
Handle<SceneObject> Node(Scene& scene, const std::string& name, SceneObject* parent, Vec2 position) {
    ENGINE_ASSERT_MAIN_THREAD();
    auto o = scene.CreateObject(name, parent);
    o->GetTransform().SetLocalPosition(position);
    return o;
}

// Adds a new renderer on each call, so call it once for an object that needs one sprite.
Handle<SpriteRenderer> Paint(SceneObject& object, ShapeKind shape, Vec2 size, Color color, int sortingOrder) {
    ENGINE_ASSERT_MAIN_THREAD();
    auto r = object.AddComponent<SpriteRenderer>();
    r->SetShape(shape);
    r->SetSize(size);
    r->SetColor(color);
    r->SetSortingOrder(sortingOrder);
    return r;
}

Handle<SpriteRenderer> Shape(Scene& scene, const std::string& name, SceneObject* parent, ShapeKind shape,
                             Vec2 position, Vec2 size, Color color, int sortingOrder) {
    ENGINE_ASSERT_MAIN_THREAD();
    auto o = Node(scene, name, parent, position);
    return Paint(*o, shape, size, color, sortingOrder);
}

// The radius is not a parameter of Shape, so it is set on the renderer Shape returns.
Handle<SpriteRenderer> Rounded(Scene& scene, const std::string& name, SceneObject* parent, Vec2 position,
                               Vec2 size, float radius, Color color, int sortingOrder) {
    ENGINE_ASSERT_MAIN_THREAD();
    auto r = Shape(scene, name, parent, ShapeKind::RoundedRectangle, position, size, color, sortingOrder);
    r->SetCornerRadius(radius);
    return r;
}

Handle<SpriteRenderer> Polygon(Scene& scene, const std::string& name, SceneObject* parent, Vec2 position,
                               std::vector<Vec2> points, Color color, int sortingOrder) {
    ENGINE_ASSERT_MAIN_THREAD();
    // There is no size parameter: the size is fixed at 1 by 1 and the points give the outline.
    auto r = Shape(scene, name, parent, ShapeKind::Polygon, position, {1, 1}, color, sortingOrder);
    r->SetPolygon(std::move(points));
    return r;
}

}  // namespace game::shape_kit
