#pragma once
// MeshColorFlasher: sets one colour property of a renderer. The property is named as on a
// material: "_Color" is the renderer's colour and "_AddColor" its additive flash colour; another
// name is reported once at creation and SetColor then changes nothing. Its Flash does nothing.
// Main thread only.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"

namespace game {

class MeshColorFlasher : public engine::Component {
  public:
    engine::Handle<engine::render::SpriteRenderer> m_renderer;
    std::string m_colorPropertyName = "_Color";

    void SetColor(engine::Color color);
    void Flash(engine::Color startColor, engine::Color endColor, float duration);

  protected:
    void OnCreate() override;
    void OnHide() override;

  private:
    enum class Property { Unknown, Color, AddColor };
    Property m_colorPropertyId = Property::Unknown;
    engine::tween::Tween m_tween;
};

}  // namespace game
