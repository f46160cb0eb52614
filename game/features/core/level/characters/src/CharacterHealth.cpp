#include "core/level/characters/CharacterHealth.h"

#include <algorithm>
#include "engine/core/MainThread.h"

namespace game {

void CharacterHealth::ApplyDamage(int damage) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (_isDead) return;
    _currentHealth -= damage;
    HealthChanged.Invoke(-damage);
    // A handler of the blow may have dealt another one meanwhile; the death is raised only once.
    if (_currentHealth <= 0 && !_isDead) {
        _isDead = true;
        CharacterDead.Invoke();
    }
}

void CharacterHealth::Heal(int healDelta) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (_isDead) return;
    _currentHealth = std::min(_maxHealth, _currentHealth + healDelta);
    HealthChanged.Invoke(healDelta);
}

}  // namespace game
