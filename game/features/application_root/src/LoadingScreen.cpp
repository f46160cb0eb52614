/*
 * Fades the loading overlay in and out through the alpha of its canvas group, while the canvas is
 * switched on before the fade in and off after the fade out. Show and Hide set the starting alpha
 * themselves, so each fade runs its full range wherever the last one stopped. Both components are
 * reached through handles that are tested before use.
 */
#include "application_root/LoadingScreen.h"

#include "engine/core/SceneObject.h"
#include "engine/tween/Tweens.h"

namespace game {

void LoadingScreen::OnCreate() {
    if (auto* group = _canvasGroup.Get()) {
        group->SetAlpha(0);
        group->SetBlocksInput(true);
    }
    if (auto* canvas = _canvas.Get()) canvas->SetEnabled(false);
}

float LoadingScreen::Opacity() const {
    auto* group = _canvasGroup.Get();
    return group ? group->GetAlpha() : 0.f;
}

bool LoadingScreen::IsCanvasEnabled() const {
    auto* canvas = _canvas.Get();
    return canvas && canvas->Enabled();
}

engine::tasks::Task<void> LoadingScreen::Fade(float to, float duration,
                                              engine::tasks::CancellationToken token) {
    // The tween callbacks capture this copy and not the screen itself, so a late tween step never
    // touches a destroyed LoadingScreen.
    engine::Handle<engine::ui::CanvasGroup> group = _canvasGroup;
    engine::tween::Tween fade = engine::tween::To<float>([group] { return group ? group->GetAlpha() : 0.f; },
                                                         [group](float v) {
                                                             if (group) group->SetAlpha(v);
                                                         },
                                                         to, duration);
    // Real time keeps the fade moving when game time is slowed or stopped.
    fade.SetTimeMode(engine::tween::TimeMode::Realtime).SetOwner(OwnerHandle());
    co_await fade.AwaitCompletion(std::move(token));
}

engine::tasks::Task<void> LoadingScreen::Show(engine::tasks::CancellationToken cancellationToken) {
    if (auto* group = _canvasGroup.Get()) group->SetAlpha(0);
    if (auto* canvas = _canvas.Get()) canvas->SetEnabled(true);
    co_await Fade(1.f, showTime, std::move(cancellationToken));
}

engine::tasks::Task<void> LoadingScreen::Hide(engine::tasks::CancellationToken cancellationToken) {
    if (auto* group = _canvasGroup.Get()) group->SetAlpha(1);
    co_await Fade(0.f, hideTime, std::move(cancellationToken));
    // This has to follow the await: switched off earlier, the overlay would vanish at once and the
    // fade would not be seen.
    if (auto* canvas = _canvas.Get()) canvas->SetEnabled(false);
}

}  // namespace game
