#pragma once
// Shortcuts that build interface objects the way object templates do: a scene object with a
// RectTransform (and the component asked for). They run the components' creation hooks at once
// (outside a template) or with the template's (inside one).
#include <string>

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::ui {

// An element centred in its parent, 100 x 100 units.
Handle<RectTransform> CreateElement(Scene& scene, std::string name, SceneObject* parent);
// A root canvas when `parent` is null or outside any canvas; a nested canvas otherwise.
Handle<Canvas> CreateCanvas(Scene& scene, std::string name, SceneObject* parent = nullptr);
Handle<Image> CreateImage(Scene& scene, std::string name, SceneObject* parent, Color color);
Handle<Text> CreateText(Scene& scene, std::string name, SceneObject* parent, std::string text, float fontSize,
                        Color color = Color::White());
// An image with a button and a centred label stretched over it ("Label" child).
Handle<Button> CreateButton(Scene& scene, std::string name, SceneObject* parent, std::string label,
                            Color background, Color labelColor, float fontSize = 56);

}  // namespace engine::ui
