/*
 * Keeps the balances in a map that is written only by ChangeCurrencyAmount, the constructor's
 * starting coins included, so one method enforces both limits. Reads use find, so asking for a
 * currency adds no entry.
 */
#include "core/services/currency/CurrencyService.h"

#include <limits>

#include "core/data/GameplaySettingsAssets.h"
#include "device/DeviceDataProvider.h"
#include "engine/core/MainThread.h"

namespace game {

// The starting coins raise their event before anyone can have subscribed, so a listener has to
// read the first balance itself.
CurrencyService::CurrencyService(const GameplayConfigScriptable& config,
                                 std::shared_ptr<DeviceDataProvider> deviceDataProvider,
                                 qmodules::value_logger::Logger logger)
    : _deviceDataProvider(std::move(deviceDataProvider)), _logger(std::move(logger)) {
    ENGINE_ASSERT_MAIN_THREAD();
    const bool fromDevice =
        _deviceDataProvider && _deviceDataProvider->GetMergeGameplayFirstSessionInitialized();
    const std::int64_t start =
        fromDevice ? _deviceDataProvider->GetCoinsAmount() : config.GameSettings().InitialCoins();
    // A negative start is refused like any withdrawal, so the run starts with 0.
    ChangeCurrencyAmount(Currency::Coins, start);
}

std::int64_t CurrencyService::GetCurrencyAmount(Currency currency) const {
    ENGINE_ASSERT_MAIN_THREAD();
    auto it = m_currencyAmounts.find(currency);
    return it == m_currencyAmounts.end() ? 0 : it->second;
}

void CurrencyService::ChangeCurrencyAmount(Currency currency, std::int64_t delta) {
    ENGINE_ASSERT_MAIN_THREAD();
    const std::int64_t current = GetCurrencyAmount(currency);
    // current >= 0, so current + delta cannot underflow; comparing with -delta could, for the minimum.
    if (delta < 0 && current + delta < 0) {
        _logger.LogError("Invalid delta, currency can't go below zero");
        return;
    }
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    // Compares with max - delta because current + delta could overflow: at current = max and delta
    // = 1, max - 1 is smaller than current, so the result is max.
    const std::int64_t updated = delta > 0 && current > max - delta ? max : current + delta;
    // Stored before the event, so a handler that asks for the balance gets the new one.
    m_currencyAmounts[currency] = updated;
    CurrencyChanged.Invoke(currency, updated);
}

}  // namespace game
