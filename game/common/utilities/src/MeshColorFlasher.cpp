/*
 * Looks up the colour property once, at creation, and from then on sends a given colour to the
 * renderer's main colour or its flash colour, as the stored id says.
 */
#include "utilities/MeshColorFlasher.h"

#include "engine/core/MainThread.h"
#include "engine/core/SceneObject.h"
#include "engine/log/DebugLog.h"

namespace game {

// SetColor reads only the id, so a name changed after creation has no effect on it.
void MeshColorFlasher::OnCreate() {
    if (m_colorPropertyName == "_Color") {
        m_colorPropertyId = Property::Color;
    } else if (m_colorPropertyName == "_AddColor") {
        m_colorPropertyId = Property::AddColor;
    } else {
        m_colorPropertyId = Property::Unknown;
        engine::log::DebugLog::Warning("MeshColorFlasher on '" + Owner().Name() +
                                       "': a renderer has no colour named '" + m_colorPropertyName + "'");
    }
}

void MeshColorFlasher::OnHide() {
    m_tween.Kill(true);
}

// Does nothing when the renderer handle is empty or the property is Unknown.
void MeshColorFlasher::SetColor(engine::Color color) {
    ENGINE_ASSERT_MAIN_THREAD();
    auto* renderer = m_renderer.Get();
    if (!renderer) return;
    if (m_colorPropertyId == Property::Color) renderer->SetColor(color);
    if (m_colorPropertyId == Property::AddColor) renderer->SetFlashColor(color);
}

void MeshColorFlasher::Flash(engine::Color /*startColor*/, engine::Color /*endColor*/, float /*duration*/) {}

}  // namespace game
