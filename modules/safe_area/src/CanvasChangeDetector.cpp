/*
 * Polls the canvas once a frame against a stored snapshot and raises an event when they differ
 * enough. The snapshot moves only when the event fires, so slow drift adds up instead of being
 * lost: a width growing by 0.4 a frame fires on the third frame, at 1.2.
 */
#include "safe_area/api/CanvasChangeDetector.h"

#include <cmath>

#include "engine/core/MainThread.h"
#include "engine/core/SceneObject.h"

namespace qmodules::safe_area {
namespace {
bool Differs(float a, float b) {
    return std::fabs(a - b) >= 1.0f;
}
}  // namespace

engine::Handle<CanvasChangeDetector> CanvasChangeDetector::GetDetector(engine::ui::Canvas& canvas) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (auto detector = canvas.Owner().GetComponent<CanvasChangeDetector>()) return detector;
    return canvas.Owner().AddComponent<CanvasChangeDetector>();
}

void CanvasChangeDetector::OnCreate() {
    m_rectTransform = GetComponent<engine::ui::RectTransform>();
}

void CanvasChangeDetector::OnUpdate() {
    if (!m_rectTransform) m_rectTransform = GetComponent<engine::ui::RectTransform>();
    auto orientation = engine::ui::Screen::Orientation();
    engine::Vec2 size = m_rectTransform ? m_rectTransform->GetSize() : engine::Vec2{};
    engine::Vec3 scale = GetTransform().LocalScale();
    engine::Vec3 position = GetTransform().LocalPosition();
    // The empty check comes first so that the short-circuit keeps the next test from reading an
    // unset orientation.
    bool changed =
        !m_previousScreenOrientation || *m_previousScreenOrientation != orientation ||
        Differs(size.x, m_previousCanvasSize.x) || Differs(size.y, m_previousCanvasSize.y) ||
        Differs(scale.x, m_previousCanvasScale.x) || Differs(scale.y, m_previousCanvasScale.y) ||
        Differs(scale.z, m_previousCanvasScale.z) || Differs(position.x, m_previousCanvasPosition.x) ||
        Differs(position.y, m_previousCanvasPosition.y) || Differs(position.z, m_previousCanvasPosition.z);
    if (!changed) return;
    // Listeners run before the snapshot is stored, but the stored values were read before the
    // call. A canvas change made by a listener is therefore compared on the next frame, not
    // absorbed here.
    OnChanged.Invoke();
    m_previousCanvasSize = size;
    m_previousCanvasScale = scale;
    m_previousCanvasPosition = position;
    m_previousScreenOrientation = orientation;
}

}  // namespace qmodules::safe_area
