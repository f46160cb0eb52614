#pragma once
// PerksService: the sum of the values of the perks chosen in one run, per perk type, and the
// answers the run asks of it (extra rewards, balls, multiplier, equipment damage). Every type but
// None starts at 0; values change only through PerkSelected. A configuration service with no
// configuration counts as an empty perk table. One per run; main thread only.
#include <map>
#include <memory>
#include <string>

#include "config/IConfigService.h"
#include "config/generated/EquipmentType.h"
#include "config/generated/PerkType.h"
#include "engine/events/Event.h"
#include "value_logger/api/Logger.h"

namespace game {

class PerksService final {
  public:
    PerksService(std::shared_ptr<config::IConfigService> configService,
                 qmodules::value_logger::Logger logger);

    // Adds the value of the first perk row (in table order) with this id to its type's sum and
    // raises PerkUpdated with the type. An id that no row has changes nothing and raises nothing.
    void PerkSelected(const std::string& perkId);

    // The accumulated value of a type; 0 for a type that is not kept (None).
    int GetPerkValue(config::PerkType type) const;

    // The kind's own damage perk plus MoreDamageAll; 0 for None or any other value.
    int GetEquipmentExtraDamage(config::EquipmentType type) const;

    // (the type of the chosen perk) raised after its value was added.
    engine::events::Event<config::PerkType> PerkUpdated;

  private:
    std::shared_ptr<config::IConfigService> _configService;
    qmodules::value_logger::Logger _logger;
    std::map<config::PerkType, int> _currentPerkValues;
};

}  // namespace game
