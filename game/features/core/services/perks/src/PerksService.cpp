/*
 * Adds up the chosen perks' values in one map keyed by perk type. The constructor creates the
 * keys, PerkSelected adds to them, and the two getters only read. Because PerkSelected never
 * inserts a key, the set fixed at construction also decides which types count at all.
 */
#include "core/services/perks/PerksService.h"
#include "engine/core/MainThread.h"

namespace game {

using config::EquipmentType;
using config::PerkType;

PerksService::PerksService(std::shared_ptr<config::IConfigService> configService,
                           qmodules::value_logger::Logger logger)
    : _configService(std::move(configService)), _logger(std::move(logger)) {
    ENGINE_ASSERT_MAIN_THREAD();
    for (const auto& [type, name] : config::PerkTypeNames) {
        if (type != PerkType::None) _currentPerkValues.emplace(type, 0);
    }
}

void PerksService::PerkSelected(const std::string& perkId) {
    ENGINE_ASSERT_MAIN_THREAD();
    auto data = _configService ? _configService->ConfigData() : nullptr;
    if (!data) return;
    // Table order, not the id map: with duplicate ids the first row is the one that counts.
    for (const auto& row : data->perkSettings) {
        if (!row || row->id != perkId) continue;
        // Uses find rather than operator[], which would insert an entry for an untracked type and
        // start counting it.
        auto it = _currentPerkValues.find(row->perkType);
        if (it == _currentPerkValues.end()) return;  // None, or a number that is no perk type
        it->second += row->value;
        PerkUpdated.Invoke(row->perkType);
        return;
    }
}

int PerksService::GetPerkValue(PerkType type) const {
    ENGINE_ASSERT_MAIN_THREAD();
    auto it = _currentPerkValues.find(type);
    return it == _currentPerkValues.end() ? 0 : it->second;
}

int PerksService::GetEquipmentExtraDamage(EquipmentType type) const {
    ENGINE_ASSERT_MAIN_THREAD();
    PerkType own;
    switch (type) {
        case EquipmentType::MagicWand:
            own = PerkType::MoreDamageMagicWand;
            break;
        case EquipmentType::HealPotion:
            own = PerkType::MoreDamageHealPotion;
            break;
        case EquipmentType::Javelin:
            own = PerkType::MoreDamageJavelin;
            break;
        case EquipmentType::Sword:
            own = PerkType::MoreDamageSword;
            break;
        case EquipmentType::PoisonVial:
            own = PerkType::MoreDamagePoisonVial;
            break;
        // Covers None and numbers that match no case, and returns before the shared perk is added,
        // so MoreDamageAll gives them nothing.
        default:
            return 0;
    }
    // With MoreDamageSword at 3 and MoreDamageAll at 2, Sword gets 5; a perk not chosen yet adds
    // 0.
    return GetPerkValue(own) + GetPerkValue(PerkType::MoreDamageAll);
}

}  // namespace game
