#pragma once
// CanvasChangeDetector: lives on a root canvas object and tells the safe-area components below it
// when to recompute. Each frame it compares the screen orientation and the canvas rectangle's size,
// local scale and local position with what it saw at the last change; a difference of at least 1
// in any component, or another orientation (or none seen yet), raises OnChanged and is then
// stored. It therefore fires in its first frame. Main thread only.
#include <optional>

#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace qmodules::safe_area {

class CanvasChangeDetector : public engine::Component {
  public:
    engine::events::Event<> OnChanged;

    // The canvas object's detector; adds one when it has none.
    static engine::Handle<CanvasChangeDetector> GetDetector(engine::ui::Canvas& canvas);

  protected:
    void OnCreate() override;
    void OnUpdate() override;

  private:
    engine::Handle<engine::ui::RectTransform> m_rectTransform;
    engine::Vec2 m_previousCanvasSize{};
    engine::Vec3 m_previousCanvasScale{};
    engine::Vec3 m_previousCanvasPosition{};
    std::optional<engine::ui::ScreenOrientation> m_previousScreenOrientation;
};

}  // namespace qmodules::safe_area
