/*
 * Keeps a map from type to popup handle, filled at creation and consulted by each later call. Init
 * reaches only popups already in that map, so it has to follow the creation hook.
 */
#include "core/popups/PopupManager.h"

#include "engine/core/MainThread.h"
#include "engine/core/SceneObject.h"

namespace game {

void PopupManager::OnCreate() {
    for (auto& popup : Owner().GetComponentsInChildren<BasePopup>(/*includeInactive=*/true)) {
        m_popups[popup->PopupType()] = popup;
        // Hiding happens for a replaced popup too, which no request can reach afterwards.
        popup->SetActive(false);
    }
}

void PopupManager::Init(const CoreGameplayContext& context) {
    ENGINE_ASSERT_MAIN_THREAD();
    for (auto& [type, popup] : m_popups) {
        if (popup) popup->Init(context);
    }
}

void PopupManager::SetPopupRequest(const PopupRequest& request) {
    ENGINE_ASSERT_MAIN_THREAD();
    auto it = m_popups.find(request.PopupType());
    if (it == m_popups.end() || !it->second) return;
    BasePopup& popup = *it->second;
    // Read before SetActive, since afterwards a first show would look like a repeated one.
    const bool repeated = request.Activate() && popup.IsShown();
    // Set before activation so that the show hook already finds the new metadata.
    popup.SetMetadata(request.Metadata());
    popup.SetActive(request.Activate());
    if (repeated) popup.OnShowRequestedWhileShown();
}

engine::Handle<BasePopup> PopupManager::GetPopup(PopupType type) const {
    ENGINE_ASSERT_MAIN_THREAD();
    auto it = m_popups.find(type);
    return it == m_popups.end() ? engine::Handle<BasePopup>() : it->second;
}

bool PopupManager::IsShown(PopupType type) const {
    auto popup = GetPopup(type);
    return popup && popup->IsShown();
}

bool PopupManager::IsGamePausedByPopup(const BasePopup* except) const {
    for (const auto& [type, popup] : m_popups) {
        const BasePopup* p = popup.Get();
        // Handles can be empty, so each is checked before use.
        if (p && p != except && p->PausesGame() && p->IsShown()) return true;
    }
    return false;
}

}  // namespace game
