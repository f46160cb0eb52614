#pragma once
// LoadingScreen: the full-screen overlay on the root of the "LoadingScreen" template. It starts
// transparent with its canvas off. Show fades it in over `showTime`, Hide fades it out over
// `hideTime` and then turns the canvas off. The fades run on real time, so a paused run does not
// hold a transition. While its canvas is on, the overlay takes every press, so nothing beneath it
// (a Play button fading in) can start a second transition. A cancelled token stops a fade where it
// stands and ends the call with OperationCanceledException.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Task.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

namespace game {

class LoadingScreen final : public engine::Component {
  public:
    engine::Handle<engine::ui::CanvasGroup> _canvasGroup;
    engine::Handle<engine::ui::Canvas> _canvas;
    float showTime = 0.3f;
    float hideTime = 0.3f;

    engine::tasks::Task<void> Show(engine::tasks::CancellationToken cancellationToken);
    engine::tasks::Task<void> Hide(engine::tasks::CancellationToken cancellationToken);

    float Opacity() const;
    bool IsCanvasEnabled() const;

  protected:
    void OnCreate() override;

  private:
    engine::tasks::Task<void> Fade(float to, float duration, engine::tasks::CancellationToken token);
};

}  // namespace game
