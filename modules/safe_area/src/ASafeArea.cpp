/*
 * Runs the layout from the component hooks: finding a canvas also yields its change detector,
 * whose event only sets a dirty flag, and the per-frame hook turns that flag into a recompute. The
 * canvas lookup must come before the subscription, which needs the detector. Subclasses supply the
 * steps that touch the element.
 */
#include "safe_area/api/ASafeArea.h"

#include <algorithm>
#include <cmath>

#include "engine/core/MainThread.h"
#include "engine/core/SceneObject.h"
#include "safe_area/api/Utils.h"

namespace qmodules::safe_area {

bool ASafeArea::FindRootCanvas() {
    auto nearest = Owner().GetComponentInParent<engine::ui::Canvas>();
    if (!nearest) return false;
    m_rootCanvas = nearest->RootCanvas()->Self<engine::ui::Canvas>();
    changeDetector = CanvasChangeDetector::GetDetector(*m_rootCanvas);
    SetDirty();
    return true;
}

void ASafeArea::OnCreate() {
    m_rectTransform = GetComponent<engine::ui::RectTransform>();
    FindRootCanvas();
}

void ASafeArea::Enable() {
    _changed = changeDetector ? changeDetector->OnChanged.Add([this] { SetDirty(); })
                              : engine::events::Subscription{};
    Prepare();
    UpdateLayoutTracker();
    UpdateLayout();
}

void ASafeArea::OnShow() {
    if (m_rootCanvas) Enable();
}

void ASafeArea::OnHide() {
    if (!m_rootCanvas) return;
    _changed.Dispose();
    m_tracker.Clear();
}

void ASafeArea::OnUpdate() {
    if (m_isDirty) {
        UpdateLayout();
        m_isDirty = false;
    }
    // A canvas found late gets its subscription and first layout here, since OnShow skipped them.
    // The flag set by the lookup outlives this call, so the next frame lays out once more.
    if (!m_rootCanvas && FindRootCanvas()) Enable();
}

void ASafeArea::UpdateLayout() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!IsActiveAndEnabled()) return;
    if (!m_rectTransform) m_rectTransform = GetComponent<engine::ui::RectTransform>();
    CalculateOffsets();
    UpdateAnchors();
}

void ASafeArea::CalculateOffsets() {
    if (!m_rootCanvas) return;
    SafeAreaOffsets scaled = Utils::GetScaledSafeAreaOffsets(*m_rootCanvas, GetTransform());
    auto inset = [](bool follows, float add, float offset, float min) {
        // Argument order matters: std::max returns its first argument when NaN makes the
        // comparison false, so an uncomputable offset stays NaN and is caught below; swapped, the
        // minimum would hide it. With offset 10, minimum 20 and extra 8, the inset is 28.
        return follows ? add + std::max(offset, min) : 0.0f;
    };
    SafeAreaOffsets next{inset(m_hasLeftSafeArea, m_addLeftMargin, scaled.left, m_minLeftMargin),
                         inset(m_hasRightSafeArea, m_addRightMargin, scaled.right, m_minRightMargin),
                         inset(m_hasBottomSafeArea, m_addBottomMargin, scaled.bottom, m_minBottomMargin),
                         inset(m_hasTopSafeArea, m_addTopMargin, scaled.top, m_minTopMargin)};
    // NaN (or infinite) insets keep the previous ones: the element does not jump or vanish.
    if (!std::isfinite(next.left) || !std::isfinite(next.right) || !std::isfinite(next.bottom) ||
        !std::isfinite(next.top)) {
        return;
    }
    m_offset = next;
}

}  // namespace qmodules::safe_area
