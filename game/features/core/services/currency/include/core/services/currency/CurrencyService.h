#pragma once
// CurrencyService: the run's balances. A balance is never negative: a withdrawal larger than the
// balance is refused with an error log and no event; a sum beyond the 64-bit range is clamped to the
// largest value. Every accepted change (a change of 0 included) raises CurrencyChanged with the new
// balance. The starting coins come from the device data when its first-session flag is set, else
// from the settings' InitialCoins; nothing is written back. One per run; main thread only.
#include <cstdint>
#include <map>
#include <memory>

#include "core/services/currency/Currency.h"
#include "engine/events/Event.h"
#include "value_logger/api/Logger.h"

namespace game {

class DeviceDataProvider;
class GameplayConfigScriptable;

class CurrencyService final {
  public:
    // A null device data provider counts as one without the first-session flag.
    CurrencyService(const GameplayConfigScriptable& config,
                    std::shared_ptr<DeviceDataProvider> deviceDataProvider,
                    qmodules::value_logger::Logger logger);

    // The balance; 0 for a currency that has none yet.
    std::int64_t GetCurrencyAmount(Currency currency) const;
    void ChangeCurrencyAmount(Currency currency, std::int64_t delta);

    // (currency, new balance)
    engine::events::Event<Currency, std::int64_t> CurrencyChanged;

  private:
    std::map<Currency, std::int64_t> m_currencyAmounts;
    std::shared_ptr<DeviceDataProvider> _deviceDataProvider;
    qmodules::value_logger::Logger _logger;
};

}  // namespace game
