/*
 * Builds ready-made interface elements by stacking components on one new scene object. The helpers
 * go through CreateElement, so the RectTransform is there before the canvas, graphic or button is
 * added. They return a handle to the added component, from which the caller reaches the object
 * through Owner().
 */
#include "engine/ui/UiFactory.h"

namespace engine::ui {

Handle<RectTransform> CreateElement(Scene& scene, std::string name, SceneObject* parent) {
    auto object = scene.CreateObject(std::move(name), parent);
    return object->AddComponent<RectTransform>();
}

Handle<Canvas> CreateCanvas(Scene& scene, std::string name, SceneObject* parent) {
    auto rect = CreateElement(scene, std::move(name), parent);
    auto canvas = rect->Owner().AddComponent<Canvas>();
    // Asked after the component is attached. A nested canvas is stretched over its parent, while a
    // root canvas keeps its rectangle as created.
    if (!canvas->IsRootCanvas()) rect->Stretch();
    return canvas;
}

Handle<Image> CreateImage(Scene& scene, std::string name, SceneObject* parent, Color color) {
    auto rect = CreateElement(scene, std::move(name), parent);
    auto image = rect->Owner().AddComponent<Image>();
    image->SetColor(color);
    return image;
}

Handle<Text> CreateText(Scene& scene, std::string name, SceneObject* parent, std::string text, float fontSize,
                        Color color) {
    auto rect = CreateElement(scene, std::move(name), parent);
    auto label = rect->Owner().AddComponent<Text>();
    label->SetText(std::move(text));
    label->SetFontSize(fontSize);
    label->SetColor(color);
    return label;
}

Handle<Button> CreateButton(Scene& scene, std::string name, SceneObject* parent, std::string label,
                            Color background, Color labelColor, float fontSize) {
    auto image = CreateImage(scene, std::move(name), parent, background);
    image->SetShape(render::ShapeKind::RoundedRectangle);
    // Image and button share this object; the label becomes a child stretched over it, so it
    // follows the button's size.
    SceneObject& object = image->Owner();
    auto button = object.AddComponent<Button>();
    auto text = CreateText(scene, "Label", &object, std::move(label), fontSize, labelColor);
    text->SetBold(true);
    text->Rect()->Stretch();
    return button;
}

}  // namespace engine::ui
