/*
 * Fills one perk card from a config row and reports a press on its button with the perk's id. Init
 * first clears the previous rarity background and click subscription, so a card can be filled
 * again for a new perk. OnHide drops the subscription, so a hidden card no longer reports presses.
 */
#include "core/ui/PerkDisplay.h"
#include "engine/core/MainThread.h"

namespace game {

std::string PerkDisplay::FormatDescription(const std::string& description, int value) {
    static constexpr std::string_view kPlaceholder = "{0}";
    const std::string number = std::to_string(value);
    std::string out;
    std::size_t from = 0;
    // Inserted numbers are not searched again: "+{0} now, {0} later" with 5 gives "+5 now, 5
    // later".
    for (std::size_t at; (at = description.find(kPlaceholder, from)) != std::string::npos;
         from = at + kPlaceholder.size()) {
        out.append(description, from, at - from).append(number);
    }
    return out.append(description, from, std::string::npos);
}

void PerkDisplay::Init(const config::PerkSettings& perkSettings, engine::render::SpritePtr sprite,
                       Selected selected) {
    ENGINE_ASSERT_MAIN_THREAD();
    for (auto& background : _rarityBackgrounds) {
        if (auto* b = background.Get()) b->SetActive(false);
    }
    SetupVisuals(perkSettings, std::move(sprite));
    _selectSubscription.Dispose();
    if (_selectButton && selected) {
        _selectSubscription = _selectButton->OnClick().Add(
            [selected = std::move(selected), id = perkSettings.id] { selected(id); });
    }
}

void PerkDisplay::SetupVisuals(const config::PerkSettings& perkSettings, engine::render::SpritePtr sprite) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (_description) _description->SetText(FormatDescription(perkSettings.description, perkSettings.value));
    // Config rarity counts from 1, so 3 selects index 2. Anything below 1 becomes a huge index
    // that fails both size checks.
    const std::size_t rarity =
        perkSettings.rarity >= 1 ? static_cast<std::size_t>(perkSettings.rarity - 1) : ~0u;
    if (_description && rarity < _rarityTextColors.size()) _description->SetColor(_rarityTextColors[rarity]);
    if (rarity < _rarityBackgrounds.size()) {
        if (auto* background = _rarityBackgrounds[rarity].Get()) background->SetActive(true);
    }
    if (_iconImage) {
        // Tested before the move below, which empties the pointer.
        _iconImage->Owner().SetActive(sprite != nullptr);
        _iconImage->SetSprite(std::move(sprite));
    }
}

void PerkDisplay::OnHide() {
    _selectSubscription.Dispose();
}

}  // namespace game
