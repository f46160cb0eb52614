#pragma once
// ASafeArea: keeps an interface element inside the screen's safe area. Per side it may follow the
// safe area, with a minimum inset and an extra margin on top: inset = extra + max(the safe-area
// distance in the element's units, minimum); a side that does not follow gets 0. It recomputes
// (at most once a frame, in its per-frame hook) after creation and whenever its root canvas's
// CanvasChangeDetector reports a change. Created outside any canvas, it waits, checking every frame,
// until a root canvas exists above it. Insets that cannot be computed (NaN, or a zero canvas scale)
// leave the previous ones in place. Subclasses apply the insets. Main thread only.
#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "safe_area/api/CanvasChangeDetector.h"
#include "safe_area/data/SafeAreaOffsets.h"
#include "safe_area/implementation/DrivenRectTransformTracker.h"

namespace qmodules::safe_area {

class ASafeArea : public engine::Component {
  public:
    // Serialized per side: follows the safe area, minimum inset, extra margin (element units).
    bool m_hasLeftSafeArea = true;
    float m_minLeftMargin = 0;
    float m_addLeftMargin = 0;
    bool m_hasRightSafeArea = true;
    float m_minRightMargin = 0;
    float m_addRightMargin = 0;
    bool m_hasBottomSafeArea = true;
    float m_minBottomMargin = 0;
    float m_addBottomMargin = 0;
    bool m_hasTopSafeArea = true;
    float m_minTopMargin = 0;
    float m_addTopMargin = 0;

    void SetDirty() { m_isDirty = true; }
    bool IsDirty() const { return m_isDirty; }
    // Recomputes and applies the insets now, when the component is active and enabled.
    void UpdateLayout();

    const SafeAreaOffsets& Offset() const { return m_offset; }
    const DrivenRectTransformTracker& Tracker() const { return m_tracker; }

  protected:
    void OnCreate() override;
    void OnShow() override;
    void OnHide() override;
    void OnUpdate() override;

    virtual void Prepare() = 0;
    virtual void UpdateLayoutTracker() = 0;
    virtual void UpdateAnchors() = 0;

    engine::Handle<engine::ui::RectTransform> m_rectTransform;
    engine::Handle<engine::ui::Canvas> m_rootCanvas;
    SafeAreaOffsets m_offset;
    DrivenRectTransformTracker m_tracker;
    engine::Handle<CanvasChangeDetector> changeDetector;
    bool m_isDirty = false;

  private:
    bool FindRootCanvas();
    void Enable();
    void CalculateOffsets();

    engine::events::Subscription _changed;
};

}  // namespace qmodules::safe_area
