/*
 * Turns gains into levels by moving through the configured table one row at a time.
 * ExperienceEarned adds to the running amount and, once the current row's need is met, asks
 * GetCurrentExperienceSettings for the next row; that lookup also sets the flag which makes later
 * gains return early.
 */
#include "core/services/experience/ExperienceService.h"

#include <limits>
#include "engine/core/MainThread.h"

namespace game {

ExperienceService::ExperienceService(std::shared_ptr<config::IConfigService> configService,
                                     PerksPopupRequest requestPerksPopup,
                                     qmodules::value_logger::Logger logger)
    : _configService(std::move(configService)),
      _requestPerksPopup(std::move(requestPerksPopup)),
      _logger(std::move(logger)) {
    ENGINE_ASSERT_MAIN_THREAD();
    _currentLevel = 1;
    _currentExperienceSettings = GetCurrentExperienceSettings(1);
}

float ExperienceService::GetNextLevelXpNeeded() const {
    return _currentExperienceSettings ? static_cast<float>(_currentExperienceSettings->neededXp) : 0.0f;
}

// Not a plain read: asking for a level the table lacks ends levelling for the rest of the run,
// whoever asks.
ExperienceService::Row ExperienceService::GetCurrentExperienceSettings(int level) {
    ENGINE_ASSERT_MAIN_THREAD();
    auto data = _configService ? _configService->ConfigData() : nullptr;
    Row last;
    if (data) {
        for (const auto& row : data->experienceSettings) {
            if (!row) continue;
            if (row->level == level) return row;
            // The fallback is the last non-null row in table order, which need not be the highest
            // level.
            last = row;
        }
    }
    _maxLevelReached = true;
    return last;
}

void ExperienceService::ExperienceEarned(int delta) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (_maxLevelReached || !_currentExperienceSettings) return;

    // Saturating, so that an absurd reward cannot wrap the count round.
    const long long sum = static_cast<long long>(_experienceAmount) + delta;
    _experienceAmount = sum > std::numeric_limits<int>::max()   ? std::numeric_limits<int>::max()
                        : sum < std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                                : static_cast<int>(sum);

    if (_experienceAmount >= _currentExperienceSettings->neededXp) {
        _experienceAmount -= _currentExperienceSettings->neededXp;
        // The level is taken from the returned row instead of being incremented, so at the end of
        // the table it stays put: with rows 1 and 2, looking up 3 returns row 2.
        _currentExperienceSettings = GetCurrentExperienceSettings(_currentLevel + 1);
        _currentLevel = _currentExperienceSettings->level;
        if (_requestPerksPopup) _requestPerksPopup();
    }
    ExperienceChanged.Invoke(_experienceAmount);
}

}  // namespace game
