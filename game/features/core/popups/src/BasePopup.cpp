/*
 * Routes a popup's closing through the manager and writes the global time scale, where resuming
 * first asks the manager about other pausing popups.
 */
#include "core/popups/BasePopup.h"

#include "core/popups/PopupManager.h"
#include "engine/core/MainThread.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace game {

void BasePopup::Init(const CoreGameplayContext& context) {
    ENGINE_ASSERT_MAIN_THREAD();
    _context.emplace(context);
}

void BasePopup::SetActive(bool isActive) {
    ENGINE_ASSERT_MAIN_THREAD();
    Owner().SetActive(isActive);
}

bool BasePopup::IsShown() const {
    return Owner().ActiveInHierarchy();
}

void BasePopup::CloseThisPopup() {
    if (!_context) return;
    // The request carries no metadata, so closing also clears what the popup held.
    if (auto manager = _context->PopupManager()) manager->SetPopupRequest(PopupRequest(_type, false));
}

void BasePopup::PauseGame() {
    engine::Time::SetTimeScale(0);
}

void BasePopup::ResumeGame() {
    auto* manager = _context ? _context->PopupManager().Get() : nullptr;
    // Passing this popup as the exception keeps its own still-active object from blocking the
    // resume.
    if (manager && manager->IsGamePausedByPopup(this)) return;
    engine::Time::SetTimeScale(1);
}

}  // namespace game
