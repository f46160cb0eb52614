/*
 * Ties the hero's health, animator, weapons and movement to the level's services. Init passes the
 * context on to the movement controller and the weapons, creates the health from the config and
 * subscribes to its death event. Damage and Heal go into that health object, and its death event
 * comes back to OnCharacterDead, which sets the death animation and asks for the lose popup. Until
 * Init has run, Damage and Heal give feedback only.
 */
#include "core/level/characters/Hero.h"

#include "config/IConfigService.h"
#include "core/audio/AudioManager.h"
#include "core/context/CoreGameplayContext.h"
#include "core/level/characters/CharacterHealthDisplay.h"
#include "core/level/characters/HeroEquipment.h"
#include "core/level/characters/HeroMovementController.h"
#include "core/popups/PopupManager.h"
#include "core/services/hero/HeroService.h"
#include "engine/core/MainThread.h"
#include "engine/log/DebugLog.h"

namespace game {

const int Hero::IsWalkingState = engine::render::Animator::StringToHash("IsWalking");
const int Hero::IsDeadState = engine::render::Animator::StringToHash("IsDead");
const int Hero::AttackTrigger = engine::render::Animator::StringToHash("Attack");
const int Hero::HurtTrigger = engine::render::Animator::StringToHash("Hurt");
const int Hero::DieTrigger = engine::render::Animator::StringToHash("Die");

namespace {

int ConfiguredHeroHealth(const CoreGameplayContext& context) {
    const auto& service = context.ConfigService();
    auto data = service ? service->ConfigData() : nullptr;
    // Only the first row counts. A missing service, missing data, an empty list or a null first
    // row all end in the logged fallback of 1, so the hero still gets a health object.
    if (data && !data->settings.empty() && data->settings.front()) return data->settings.front()->heroHealth;
    engine::log::DebugLog::Error("Config error, no settings row for the hero's health");
    return 1;
}

}  // namespace

void Hero::Init(const CoreGameplayContext& context) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (auto* movement = _heroMovementController.Get()) movement->Init(context);
    // The weapons keep this callback, so it holds a handle rather than a raw pointer and does
    // nothing once the hero is gone.
    auto self = Self<Hero>();
    for (auto& equipment : _heroEquipments) {
        if (auto* e = equipment.Get()) {
            e->Init(context, [self] {
                if (auto* hero = self.Get(); hero && hero->_animator)
                    hero->_animator->SetTrigger(AttackTrigger);
            });
        }
    }
    _heroService = context.HeroService();
    _popupManager = context.PopupManager();

    // Must come before the display and the death subscription, which both dereference the health
    // object.
    _characterHealth = std::make_unique<CharacterHealth>(ConfiguredHeroHealth(context));
    if (auto* display = _characterHealthDisplay.Get()) display->Init(*_characterHealth);

    _deadSubscription = _characterHealth->CharacterDead.Add([this] { OnCharacterDead(); });
    if (_heroService) {
        _speedSubscription = _heroService->HeroMovementSpeedChanged.Add(
            [this](bool moving) { OnHeroMovementSpeedChanged(moving); });
    }
    // The movement controller reports a speed only when its list of enemies changes, so the first
    // walk has to be started here.
    if (auto* animator = _animator.Get()) animator->SetBool(IsWalkingState, true);
}

void Hero::Damage(int damage) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (auto* flasher = _spriteFlasher.Get()) flasher->Flash(_damageColor, _damageDuration);
    if (auto* animator = _animator.Get()) animator->SetTrigger(HurtTrigger);
    if (_characterHealth) _characterHealth->ApplyDamage(damage);
}

void Hero::Heal(int healDelta) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (auto* audio = AudioManager::Instance()) audio->PlayEquipmentHitSound(HeroEquipmentType::Shuriken);
    if (_characterHealth) _characterHealth->Heal(healDelta);
}

void Hero::OnCharacterDead() {
    _dead = true;
    if (auto* animator = _animator.Get()) {
        animator->SetBool(IsDeadState, true);
        animator->SetTrigger(DieTrigger);
    }
    RequestLosePopup();
}

void Hero::RequestLosePopup() {
    ++_loseRequests;
    if (auto* popups = _popupManager.Get()) popups->SetPopupRequest(PopupRequest(PopupType::Lose, true));
}

void Hero::OnHeroMovementSpeedChanged(bool moving) {
    if (auto* animator = _animator.Get()) animator->SetBool(IsWalkingState, moving);
}

void Hero::OnDestroy() {
    // Both callbacks capture this, so they must be dropped before the hero goes away.
    _deadSubscription.Dispose();
    _speedSubscription.Dispose();
}

}  // namespace game
