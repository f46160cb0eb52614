#pragma once
// CharacterHealthDisplay: a character's health bar, its health as a number, and floating damage and
// heal numbers. Init shows the health (text and bar, no number) and follows it: each change shows
// CurrentHealth in decimal and fills the bar to CurrentHealth / MaxHealth (full for a maximum of 0);
// a damage shows its negative delta ("-4") in the next damage slot, in turn, restarting that slot's
// clip; a heal shows its delta ("5") in the heal slot. The death shows "0" and an empty bar.
// Every field is optional; the damage slots pair `_damageNumbersAnimations[i]` with
// `_damageNumbersTexts[i]`. Main thread only.
#include <string>
#include <vector>

#include "core/level/characters/CharacterHealth.h"
#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/render/ClipAnimation.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"

namespace game {

class CharacterHealthDisplay final : public engine::Component {
  public:
    // Editor fields.
    engine::Handle<engine::render::SpriteRenderer> _fillImage;
    engine::Handle<engine::render::WorldText> _healthText;
    std::vector<engine::Handle<engine::render::ClipAnimation>> _damageNumbersAnimations;
    std::vector<engine::Handle<engine::render::WorldText>> _damageNumbersTexts;
    engine::Handle<engine::render::ClipAnimation> _healNumberAnimation;
    engine::Handle<engine::render::WorldText> _healNumberText;

    // `characterHealth` must outlive the display (it belongs to the same character).
    void Init(CharacterHealth& characterHealth);

    // What the display shows now.
    const std::string& HealthText() const { return _shownHealth; }
    float FillAmount() const { return _fillAmount; }
    // The slot the next damage number uses.
    int CurrentDamageAnimation() const { return _currentDamageAnimation; }

  protected:
    void OnDestroy() override;

  private:
    void OnHealthChanged(int delta);
    void OnCharacterDead();
    void Show(std::string health, float fill);
    void ShowDamageNumber(int delta);
    void ShowHealNumber(int delta);

    CharacterHealth* _characterHealth = nullptr;
    int _currentDamageAnimation = 0;
    std::string _shownHealth;
    float _fillAmount = 1;
    engine::events::Subscription _changedSubscription;
    engine::events::Subscription _deadSubscription;
};

}  // namespace game
