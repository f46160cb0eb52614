#pragma once
// ExperienceService: experience points towards the next player level of the configuration's
// experience table. The player starts at level 1 with 0 collected; a gain that reaches the current
// row's need moves one level up (at most one per call, the excess carries over) and asks for the
// perk popup. Once the table has no row for the next level the service stays on its last row and
// ignores every further gain. Every counted gain raises ExperienceChanged with the experience
// collected within the current level. An empty table (or no configuration) counts as the maximum
// level from the start: no row, nothing needed, gains ignored. One per run; main thread only.
#include <functional>
#include <memory>

#include "config/IConfigService.h"
#include "config/generated/ExperienceSettings.h"
#include "engine/events/Event.h"
#include "value_logger/api/Logger.h"

namespace game {

class ExperienceService final {
  public:
    using Row = std::shared_ptr<const config::ExperienceSettings>;
    // Shows the perk popup; the run binds it to its popup manager. May be empty.
    using PerksPopupRequest = std::function<void()>;

    ExperienceService(std::shared_ptr<config::IConfigService> configService,
                      PerksPopupRequest requestPerksPopup, qmodules::value_logger::Logger logger);

    void ExperienceEarned(int delta);
    int GetCurrentLevel() const { return _currentLevel; }
    // The current row's neededXp; 0 without a row.
    float GetNextLevelXpNeeded() const;
    // The first row of `level`; without one, marks the maximum level reached and returns the last row
    // (null for an empty table).
    Row GetCurrentExperienceSettings(int level);

    // (experience collected within the current level)
    engine::events::Event<int> ExperienceChanged;

  private:
    std::shared_ptr<config::IConfigService> _configService;
    PerksPopupRequest _requestPerksPopup;
    qmodules::value_logger::Logger _logger;
    Row _currentExperienceSettings;
    int _currentLevel = 1;
    int _experienceAmount = 0;
    bool _maxLevelReached = false;
};

}  // namespace game
