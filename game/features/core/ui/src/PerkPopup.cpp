#include "core/ui/PerkPopup.h"

#include <exception>

#include "asset_provider/IAssetProvider.h"
#include "core/popups/PopupManager.h"
#include "core/services/perks/PerksService.h"
#include "engine/core/MainThread.h"
#include "engine/log/DebugLog.h"
#include "engine/render/Sprite.h"
#include "engine/tasks/Awaiters.h"

namespace game {

void PerkPopup::OnShow() {
    ++_showing;
    const auto* context = Context();
    _drawnRows.clear();
    if (context && context->ConfigService()) _drawnRows = PerkDraw::DrawChoice(*context->ConfigService());

    engine::Handle<PerkDisplay> cards[] = {_perkDisplay1, _perkDisplay2, _perkDisplay3};
    auto self = Self<PerkPopup>();
    for (std::size_t i = 0; i < std::size(cards); ++i) {
        PerkDisplay* card = cards[i].Get();
        if (!card) continue;
        const bool hasRow = i < _drawnRows.size() && _drawnRows[i];
        card->Owner().SetActive(hasRow);
        if (hasRow) InitPerkDisplay(self, cards[i], _drawnRows[i], _showing).Forget();
    }
    PauseGame();
    if (_drawnRows.empty()) {
        // Nothing to choose from: the popup must not hold the run paused for good.
        engine::log::DebugLog::Warning("PerkPopup: the configuration has no perk to offer");
        CloseNextFrame(self, _showing).Forget();
    }
}

engine::tasks::Task<void> PerkPopup::InitPerkDisplay(engine::Handle<PerkPopup> self,
                                                     engine::Handle<PerkDisplay> display, PerkDraw::Row row,
                                                     std::uint64_t showing) {
    engine::render::SpritePtr sprite;
    try {
        sprite = co_await self->GetSprite(row->sprite);
    } catch (const engine::tasks::OperationCanceledException&) {
        co_return;  // shutting down
    } catch (const std::exception& e) {
        // Armed without its icon, so the popup can always be closed.
        engine::log::DebugLog::Warning("PerkPopup: no icon for perk '" + row->id + "': " + e.what());
    }
    // The popup, its showing and the card must all still be there; `this` is not touched before.
    PerkPopup* popup = self.Get();
    if (!popup || popup->_showing != showing || !popup->IsShown()) co_return;
    PerkDisplay* card = display.Get();
    if (!card || !card->Owner().ActiveInHierarchy()) co_return;
    card->Init(*row, std::move(sprite), [self, showing](const std::string& perkId) {
        PerkPopup* p = self.Get();
        if (p && p->_showing == showing) p->OnPerkSelected(perkId);
    });
}

engine::tasks::Task<engine::render::SpritePtr> PerkPopup::GetSprite(std::string spriteName) {
    ENGINE_ASSERT_MAIN_THREAD();
    const auto* context = Context();
    if (spriteName.empty() || !context || !context->AssetProvider()) co_return nullptr;
    // Copied before the wait: the popup may be gone when the load completes.
    auto provider = context->AssetProvider();
    auto token = context->CancellationToken();
    auto asset = co_await provider->LoadAsset<engine::render::SpriteAsset>(std::move(spriteName), token);
    co_return asset ? asset->GetSprite() : nullptr;
}

void PerkPopup::OnPerkSelected(const std::string& perkId) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!IsShown()) return;
    const auto* context = Context();
    if (context && context->PerksService()) context->PerksService()->PerkSelected(perkId);
    if (_pendingChoices > 0) {
        --_pendingChoices;
        Reopen();
        return;
    }
    ResumeGame();
    CloseThisPopup();
}

void PerkPopup::Reopen() {
    // Through the manager, as every showing goes; the run stays paused from one choice to the next.
    const auto* context = Context();
    auto* manager = context ? context->PopupManager().Get() : nullptr;
    if (!manager) {
        SetActive(false);
        SetActive(true);
        return;
    }
    manager->SetPopupRequest(PopupRequest(PopupType(), false));
    manager->SetPopupRequest(PopupRequest(PopupType(), true));
}

engine::tasks::Task<void> PerkPopup::CloseNextFrame(engine::Handle<PerkPopup> self, std::uint64_t showing) {
    co_await engine::tasks::NextFrame();
    PerkPopup* popup = self.Get();
    if (!popup || popup->_showing != showing || !popup->IsShown()) co_return;
    popup->ResumeGame();
    popup->CloseThisPopup();
}

}  // namespace game
