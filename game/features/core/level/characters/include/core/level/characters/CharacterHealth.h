#pragma once
// CharacterHealth: the health of the hero or of one enemy. Damage lowers CurrentHealth without a
// floor (the killing blow may take it below 0) and raises HealthChanged with the negative amount;
// the first time it reaches 0 or less the character is dead for good and CharacterDead is raised,
// once. Heals are capped at MaxHealth but report the amount asked for. Once dead, damage and heals
// are ignored. Events are raised synchronously; main thread only.
#include "engine/events/Event.h"

namespace game {

class CharacterHealth final {
  public:
    explicit CharacterHealth(int maxHealth) : _maxHealth(maxHealth), _currentHealth(maxHealth) {}
    CharacterHealth(const CharacterHealth&) = delete;
    CharacterHealth& operator=(const CharacterHealth&) = delete;

    int MaxHealth() const { return _maxHealth; }
    int CurrentHealth() const { return _currentHealth; }
    bool IsDead() const { return _isDead; }

    void ApplyDamage(int damage);
    void Heal(int healDelta);

    // (delta: -damage or +heal asked for)
    engine::events::Event<int> HealthChanged;
    engine::events::Event<> CharacterDead;

  private:
    int _maxHealth;
    int _currentHealth;
    bool _isDead = false;
};

}  // namespace game
