/*
 * Turns the inherited offsets into rectangle offsets. Prepare sets the anchors that give those
 * offsets their meaning, so it has to run before UpdateAnchors.
 */
#include "safe_area/api/SafeAreaContainer.h"

#include "engine/core/SceneObject.h"

namespace qmodules::safe_area {

void SafeAreaContainer::Prepare() {
    if (!m_rectTransform) m_rectTransform = GetComponent<engine::ui::RectTransform>();
    if (!m_rectTransform) return;
    m_rectTransform->SetAnchors({0, 0}, {1, 1});
}

void SafeAreaContainer::UpdateLayoutTracker() {
    // Cleared first, so that showing the element again does not pile up duplicate entries.
    m_tracker.Clear();
    if (!m_rectTransform) return;
    m_tracker.Add(m_rectTransform,
                  DrivenTransformProperties::SizeDelta | DrivenTransformProperties::AnchorMin |
                      DrivenTransformProperties::AnchorMax | DrivenTransformProperties::Rotation |
                      DrivenTransformProperties::AnchoredPosition | DrivenTransformProperties::Pivot);
}

void SafeAreaContainer::UpdateAnchors() {
    if (!m_rectTransform) return;
    m_rectTransform->SetOffsetMin({m_offset.left, m_offset.bottom});
    // The upper-right offset is measured from the parent's upper-right corner, so moving inwards
    // is negative: right 30 and top 50 give (-30, -50).
    m_rectTransform->SetOffsetMax({-m_offset.right, -m_offset.top});
    m_rectTransform->ForceLayout();
}

}  // namespace qmodules::safe_area
