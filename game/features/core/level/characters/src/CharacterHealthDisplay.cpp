/*
 * Keeps a health bar, its number and the floating damage and heal numbers in step with a
 * CharacterHealth. Init draws the current state and subscribes; from then on each health change
 * redraws the bar and replays a floating number, and death sets the bar to zero. The health object
 * is held by plain pointer, so it must outlive the subscriptions.
 */
#include "core/level/characters/CharacterHealthDisplay.h"

#include <algorithm>
#include "engine/core/MainThread.h"

namespace game {

namespace {

// Stopping first makes a number that is still rising start over from the bottom.
void Replay(const engine::Handle<engine::render::ClipAnimation>& animation) {
    if (auto* a = animation.Get()) {
        a->Stop();
        a->Play();
    }
}

}  // namespace

void CharacterHealthDisplay::Init(CharacterHealth& characterHealth) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Dropping the old subscriptions first lets a second Init switch to another health object
    // without still hearing the former one.
    _changedSubscription.Dispose();
    _deadSubscription.Dispose();
    _characterHealth = &characterHealth;
    // A delta of 0 draws the bar without any floating number.
    OnHealthChanged(0);
    _changedSubscription = characterHealth.HealthChanged.Add([this](int delta) { OnHealthChanged(delta); });
    _deadSubscription = characterHealth.CharacterDead.Add([this] { OnCharacterDead(); });
}

void CharacterHealthDisplay::OnHealthChanged(int delta) {
    const int current = _characterHealth->CurrentHealth(), max = _characterHealth->MaxHealth();
    // A maximum of 0 would make 0/0: such a bar reads as full.
    const float fill =
        max > 0 ? std::clamp(static_cast<float>(current) / static_cast<float>(max), 0.f, 1.f) : 1.f;
    Show(std::to_string(current), fill);
    if (delta < 0) ShowDamageNumber(delta);
    if (delta > 0) ShowHealNumber(delta);
}

// A killing blow can leave the health negative: 3 health less 5 damage would read "-2". Death is
// raised after that change, so this "0" replaces it.
void CharacterHealthDisplay::OnCharacterDead() {
    Show("0", 0);
}

void CharacterHealthDisplay::Show(std::string health, float fill) {
    _shownHealth = std::move(health);
    _fillAmount = fill;
    if (auto* text = _healthText.Get()) text->SetText(_shownHealth);
    if (auto* bar = _fillImage.Get()) bar->SetFillAmount(_fillAmount);
}

// Takes the slots in turn, so with two of them quick blows use 0, 1, 0. The text keeps the minus
// sign of `delta`.
void CharacterHealthDisplay::ShowDamageNumber(int delta) {
    const int slots = static_cast<int>(std::min(_damageNumbersAnimations.size(), _damageNumbersTexts.size()));
    if (slots == 0) return;
    const auto slot = static_cast<std::size_t>(_currentDamageAnimation % slots);
    if (auto* text = _damageNumbersTexts[slot].Get()) text->SetText(std::to_string(delta));
    Replay(_damageNumbersAnimations[slot]);
    _currentDamageAnimation = (static_cast<int>(slot) + 1) % slots;
}

void CharacterHealthDisplay::ShowHealNumber(int delta) {
    if (auto* text = _healNumberText.Get()) text->SetText(std::to_string(delta));
    Replay(_healNumberAnimation);
}

void CharacterHealthDisplay::OnDestroy() {
    _changedSubscription.Dispose();
    _deadSubscription.Dispose();
}

}  // namespace game
