/*
 * Tests the balance rules through the service's public methods: where the starting coins come
 * from, which changes are refused, and which are clamped yet still raised. The fixture builds each
 * service from settings and an optional device provider, while an observer on the logger collects
 * error lines. Tests then compare three things: the balance, the events recorded by a subscriber,
 * and the collected errors. Subscribers are added after construction, so the starting balance
 * never shows up among the recorded changes.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/data/GameplaySettingsAssets.h"
#include "core/services/currency/CurrencyService.h"
#include "device/DeviceDataProvider.h"
#include "engine/platform/FaultInjectingFileSystem.h"
#include "value_logger/implementation/LoggerManager.h"

using namespace game;
using qmodules::value_logger::LoggerManager;
using Change = std::pair<Currency, std::int64_t>;

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr const char* kBelowZero = "Invalid delta, currency can't go below zero";

// Builds services over settings with the given initial coins (the asset default when none) and
// records the error lines they log.
class CurrencyServiceTest : public ::testing::Test {
  protected:
    // The observer is set through a static call and captures this fixture, so it has to be in
    // place before a test builds a service: a refused starting balance is logged inside the
    // constructor.
    void SetUp() override {
        LoggerManager::SetEntryObserver(
            [this](qmodules::value_logger::LogLevel level, const qmodules::value_logger::LogEntry& entry) {
                if (level == qmodules::value_logger::LogLevel::ERROR) errors.push_back(entry.Log);
            });
    }
    // Clears the observer before the fixture is destroyed; otherwise a later log entry would call
    // a lambda whose this is gone.
    void TearDown() override { LoggerManager::SetEntryObserver(nullptr); }

    // Replaces the settings in the shared scriptable on each call. The service reads them only
    // while it is constructed, so services built earlier in the same test keep their balances.
    std::unique_ptr<CurrencyService> Make(std::optional<int> initialCoins = std::nullopt,
                                          std::shared_ptr<DeviceDataProvider> device = nullptr) {
        auto settings = std::make_shared<GameSettings>();
        if (initialCoins) settings->Deserialize({{"initialCoins", *initialCoins}});
        scriptable.SetGameSettings(settings);
        return std::make_unique<CurrencyService>(
            scriptable, std::move(device), qmodules::value_logger::Logger("CoreGameplayController", true));
    }

    // Builds a provider over a storage on a test file system and puts the flag and coins in
    // directly with SetData, so a case needs no prepared file.
    std::shared_ptr<DeviceDataProvider> Device(bool firstSessionInitialized, int coins) {
        auto store = std::make_shared<qmodules::persistent_storage::PersistentStorage>(
            std::make_shared<engine::platform::FaultInjectingFileSystem>(), false, "/data");
        auto device = std::make_shared<DeviceDataProvider>(store, false);
        DeviceData data;
        data.MergeGameplayFirstSessionInitialized = firstSessionInitialized;
        data.CoinsAmount = coins;
        device->SetData(data);
        return device;
    }

    GameplayConfigScriptable scriptable;
    std::vector<std::string> errors;
};

}  // namespace

TEST_F(CurrencyServiceTest, Hello) {
    auto service = Make();  // the settings' default: 100 coins
    std::vector<Change> changes;
    auto sub = service->CurrencyChanged.Add(
        [&](Currency c, std::int64_t amount) { changes.emplace_back(c, amount); });

    service->ChangeCurrencyAmount(Currency::Coins, -1);  // one ball launched

    EXPECT_EQ(service->GetCurrencyAmount(Currency::Coins), 99);
    EXPECT_EQ(changes, (std::vector<Change>{{Currency::Coins, 99}}));
}

TEST_F(CurrencyServiceTest, StartingBalanceComesFromDeviceDataOnlyWhenItsFlagIsSet) {
    struct Case {
        const char* name;
        bool flag;
        int deviceCoins;
        std::int64_t expected;
    };
    // Both cases hold 40 coins on the device and 7 in the settings, so the balance alone tells
    // which source was used.
    for (const Case& c : {Case{"flag set", true, 40, 40}, Case{"flag clear", false, 40, 7}}) {
        SCOPED_TRACE(c.name);
        auto service = Make(7, Device(c.flag, c.deviceCoins));
        EXPECT_EQ(service->GetCurrencyAmount(Currency::Coins), c.expected);
    }
    // The error list spans both passes of the loop, so one check covers both services.
    EXPECT_TRUE(errors.empty());
}

TEST_F(CurrencyServiceTest, NegativeStartingBalanceIsRefusedAndTheRunStartsAtZero) {
    EXPECT_EQ(Make(-5)->GetCurrencyAmount(Currency::Coins), 0);
    // The device's -12 is refused and the result is 0, not 3: the settings are no fallback once
    // the flag has chosen the device.
    EXPECT_EQ(Make(3, Device(true, -12))->GetCurrencyAmount(Currency::Coins), 0);
    // One line from each of the two constructors above.
    EXPECT_EQ(errors.size(), 2u);
    for (const auto& line : errors) {
        EXPECT_NE(line.find(kBelowZero), std::string::npos) << line;
        EXPECT_NE(line.find("CoreGameplayController"), std::string::npos) << line;
    }
}

TEST_F(CurrencyServiceTest, WithdrawalBeyondTheBalanceIsRefusedWithoutAnEvent) {
    auto service = Make(0);
    int raised = 0;
    auto sub = service->CurrencyChanged.Add([&](Currency, std::int64_t) { ++raised; });

    service->ChangeCurrencyAmount(Currency::Coins, -1);
    // The smallest 64-bit value has no positive counterpart, so this catches a check that negates
    // delta; added to a balance of 0 it stays in range and is refused.
    service->ChangeCurrencyAmount(Currency::Coins, std::numeric_limits<std::int64_t>::min());

    EXPECT_EQ(service->GetCurrencyAmount(Currency::Coins), 0);
    EXPECT_EQ(raised, 0);
    ASSERT_EQ(errors.size(), 2u);
    // Matched with find, not equality, since the logged line may carry more than the message; the
    // starting balance test also looks for the logger's name in it.
    EXPECT_NE(errors[0].find(kBelowZero), std::string::npos);
}

TEST_F(CurrencyServiceTest, ExactWithdrawalAndZeroChangeAreAcceptedAndRaised) {
    auto service = Make(5);
    std::vector<Change> changes;
    auto sub = service->CurrencyChanged.Add(
        [&](Currency c, std::int64_t amount) { changes.emplace_back(c, amount); });

    // Takes the balance to exactly 0, the lowest accepted result.
    service->ChangeCurrencyAmount(Currency::Coins, -5);
    service->ChangeCurrencyAmount(Currency::Coins, 0);

    // Two equal entries: the change of 0 raises its own event although the balance stays the same.
    EXPECT_EQ(changes, (std::vector<Change>{{Currency::Coins, 0}, {Currency::Coins, 0}}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(CurrencyServiceTest, OverflowIsClampedAndStillRaised) {
    auto service = Make(0);
    // Fills the balance before subscribing, so the list below holds just the two clamped changes.
    service->ChangeCurrencyAmount(Currency::Coins, kMax);
    std::vector<Change> changes;
    auto sub = service->CurrencyChanged.Add(
        [&](Currency c, std::int64_t amount) { changes.emplace_back(c, amount); });

    service->ChangeCurrencyAmount(Currency::Coins, 1);
    // The largest delta on the largest balance: max - delta is 0, below the balance, so the sum is
    // never computed.
    service->ChangeCurrencyAmount(Currency::Coins, kMax);

    EXPECT_EQ(service->GetCurrencyAmount(Currency::Coins), kMax);
    // Clamping leaves the balance as it was, yet each call is reported and no error is logged,
    // unlike a refused withdrawal.
    EXPECT_EQ(changes, (std::vector<Change>{{Currency::Coins, kMax}, {Currency::Coins, kMax}}));
    EXPECT_TRUE(errors.empty());
}
