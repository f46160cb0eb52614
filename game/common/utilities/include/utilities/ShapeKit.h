#pragma once
// ShapeKit: building the game's procedural pictures out of scene objects with sprite renderers (a
// node, a shape painted on an object, a shape on a new child, a rounded rectangle, a polygon), as
// the level's and the characters' templates draw them. Sizes and positions are local units of the
// parent. Main thread only.
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/SpriteRenderer.h"

namespace game::shape_kit {

// A child of `parent` (null: a root) at `position`.
engine::Handle<engine::SceneObject> Node(engine::Scene& scene, const std::string& name,
                                         engine::SceneObject* parent, engine::Vec2 position = {});
// A renderer of `shape` on `object`.
engine::Handle<engine::render::SpriteRenderer> Paint(engine::SceneObject& object,
                                                     engine::render::ShapeKind shape, engine::Vec2 size,
                                                     engine::Color color, int sortingOrder);
// A renderer of `shape` on a new child.
engine::Handle<engine::render::SpriteRenderer> Shape(engine::Scene& scene, const std::string& name,
                                                     engine::SceneObject* parent,
                                                     engine::render::ShapeKind shape, engine::Vec2 position,
                                                     engine::Vec2 size, engine::Color color,
                                                     int sortingOrder);
engine::Handle<engine::render::SpriteRenderer> Rounded(engine::Scene& scene, const std::string& name,
                                                       engine::SceneObject* parent, engine::Vec2 position,
                                                       engine::Vec2 size, float radius, engine::Color color,
                                                       int sortingOrder);
// A convex polygon (or one star-shaped around its first point) on a new child.
engine::Handle<engine::render::SpriteRenderer> Polygon(engine::Scene& scene, const std::string& name,
                                                       engine::SceneObject* parent, engine::Vec2 position,
                                                       std::vector<engine::Vec2> points, engine::Color color,
                                                       int sortingOrder);

}  // namespace game::shape_kit
