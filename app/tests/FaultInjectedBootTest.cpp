// The whole game booted to the main menu over the fault-injecting file system, with a failure (or
// a stop of the world followed by a power loss) at each of its mutating file-system calls in turn:
// the menu is reached every time, and nothing that could be read before is lost.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "GameHarness.h"
#include "device/DeviceData.h"
#include "device/DeviceDataProvider.h"
#include "engine/platform/FaultInjectingFileSystem.h"
#include "engine/platform/Gzip.h"
#include "engine/platform/Md5.h"
#include "installation_token/api/InstallationTokenProvider.h"
#include "main_menu/MainMenuState.h"
#include "user_properties/api/UserPropertiesService.h"

using apptest::GameHarness;
using engine::platform::FaultInjectingFileSystem;
using Fs = FaultInjectingFileSystem;

namespace {

const std::string kFolder = "/home/player/.local/share/peghero";
const std::string kToken = "0190a1b2c3d47e5f8a9b0c1d2e3f4a5b";

game::DeviceData Record(int highScore) {
    return game::DeviceData{3, true, 12.5f, 1710408413750, 1710408500000, highScore, 40, true};
}

// What a returning player's folder holds: a record, a newer one left by a write that was cut off
// before its rename, the token in its older hyphenated form, and the stored preferences.
void ReturningPlayer(Fs& fs) {
    using engine::platform::GzipCompress;
    fs.PutDurable(kFolder + "/DeviceData", GzipCompress(game::ToStoredForm(Record(120))));
    const std::string newer = game::ToStoredForm(Record(150));
    fs.PutDurable(kFolder + "/DeviceData.pertmp", GzipCompress(newer));
    fs.PutDurable(kFolder + "/DeviceData.per", "contentHash:" + engine::platform::Md5Hex(newer) + "\n");
    fs.PutDurable(
        kFolder + "/shared_prefs/SecureStorage.xml",
        "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n<map>\n"
        "    <string name=\"InstallationToken\">0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b</string>\n</map>\n");
    fs.PutDurable(kFolder + "/prefs.json", R"({"BackgroundNum": {"type": "int", "value": 2},
        "QModules.GameConfiguration.ConfigData_Variant": {"type": "string", "value": "B"}})");
}

// The record's game fields: what no run or session changes, so that every boot must read them back.
struct GameFields {
    std::int32_t highScore = 0;
    std::int32_t coins = 0;
    bool firstSessionInitialized = false;
    bool operator==(const GameFields&) const = default;
};
GameFields FieldsOf(int highScore) {
    const game::DeviceData record = Record(highScore);
    return {record.HighScore, record.CoinsAmount, record.MergeGameplayFirstSessionInitialized};
}

struct Boot {
    bool menu = false;
    std::string token;
    GameFields record;
    std::string variant;
    int background = -1;
};

// Boots the game over `fs` until the main menu shows, then shuts it down as the executable does.
Boot BootToMenu(const std::shared_ptr<Fs>& fs) {
    Boot boot;
    GameHarness h(kFolder, GameHarness::Display::None, fs);
    h.Start();
    boot.menu = h.RunUntil([&] {
        auto* menu = h.CurrentState<game::MainMenuState>();
        return menu && menu->Screen();
    });
    if (auto tokens = h.Service<qmodules::installation_token::InstallationTokenProvider>();
        tokens && tokens->IsInitialized()) {
        boot.token = tokens->GetToken().Token();
    }
    if (auto device = h.Service<game::DeviceDataProvider>()) {
        boot.record = {device->GetHighScore(), device->GetCoinsAmount(),
                       device->GetMergeGameplayFirstSessionInitialized()};
    }
    boot.variant = h.Prefs().GetString("QModules.GameConfiguration.ConfigData_Variant");
    boot.background = h.Prefs().GetInt("BackgroundNum", -1);
    h.Stop();
    return boot;
}

struct Scenario {
    const char* name;
    std::function<void(Fs&)> prepare;
};

}  // namespace

TEST(FaultInjectedBoot, Hello) {
    auto fs = std::make_shared<Fs>();
    ReturningPlayer(*fs);
    const Boot boot = BootToMenu(fs);
    EXPECT_TRUE(boot.menu);
    EXPECT_EQ(boot.token, kToken);
    EXPECT_EQ(boot.record, FieldsOf(150));  // the cut-off write was complete: recovered
    EXPECT_EQ(boot.variant, "B");
}

TEST(FaultInjectedBoot, EveryMutatingCallCanFailAndTheMenuIsStillReachedWithNothingReadableLost) {
    const Scenario scenarios[] = {{"first launch", [](Fs&) {}}, {"returning player", ReturningPlayer}};
    for (const auto& scenario : scenarios) {
        auto clean = std::make_shared<Fs>();
        scenario.prepare(*clean);
        const Boot reference = BootToMenu(clean);
        ASSERT_TRUE(reference.menu) << scenario.name;
        const std::uint64_t calls = clean->MutatingCallCount();
        ASSERT_GT(calls, 5u) << scenario.name;
        RecordProperty(std::string(scenario.name) + " mutating calls", static_cast<int>(calls));
        for (Fs::FaultKind kind : {Fs::FaultKind::Fail, Fs::FaultKind::Crash}) {
            for (std::uint64_t n = 1; n <= calls; ++n) {
                SCOPED_TRACE(std::string(scenario.name) +
                             (kind == Fs::FaultKind::Fail ? ", failed" : ", crashed") + " at call " +
                             std::to_string(n));
                auto fs = std::make_shared<Fs>();
                scenario.prepare(*fs);
                fs->InjectFault(n, kind);
                const Boot faulted = BootToMenu(fs);
                EXPECT_TRUE(faulted.menu);
                EXPECT_EQ(faulted.variant, reference.variant.empty() ? faulted.variant : reference.variant);
                // A crash stops the world; what comes back after a power loss is what was synced.
                fs->Reboot(kind == Fs::FaultKind::Crash ? Fs::RebootKind::PowerLoss
                                                        : Fs::RebootKind::ProcessKill);
                fs->ClearFaults();
                const Boot next = BootToMenu(fs);
                EXPECT_TRUE(next.menu);
                if (std::string(scenario.name) == "returning player") {
                    EXPECT_EQ(next.token, kToken);
                    EXPECT_TRUE(next.record == FieldsOf(120) || next.record == FieldsOf(150))
                        << "high score " << next.record.highScore;
                    // A record the faulted boot read (rather than starting fresh) is the one the
                    // next boot reads: no later recovery overturns it.
                    if (faulted.record != GameFields{}) {
                        EXPECT_EQ(next.record, faulted.record) << "high score " << faulted.record.highScore;
                    }
                    EXPECT_EQ(next.variant, "B");
                    EXPECT_EQ(next.background, 2);
                } else {
                    EXPECT_EQ(next.token.size(), 32u);
                }
                // What the second boot read, a third one reads too: nothing is lost afterwards.
                const Boot third = BootToMenu(fs);
                EXPECT_EQ(third.token, next.token);
                EXPECT_EQ(third.record, next.record);
                EXPECT_EQ(third.variant, next.variant);
            }
        }
    }
}

TEST(FaultInjectedBoot, ARecoveryRefusedAtBootLeavesEveryRecordAsItWasForTheNextLaunch) {
    using engine::platform::GzipCompress;
    using engine::platform::Md5Hex;
    auto fs = std::make_shared<Fs>();
    ReturningPlayer(*fs);
    // Each of the store's records with a newer value that a cut-off write left complete.
    const std::pair<std::string, std::string> others[] = {
        {"deferred_events",
         "[{\"EventData\":{\"EventName\":\"LAUNCH_SESSION_COMPLETED\",\"Parameters\":{}},"
         "\"TargetProxies\":1}]"},
        {"user_properties_data", "Session:{}\n"},
    };
    for (const auto& [key, newer] : others) {
        fs->PutDurable(kFolder + "/" + key, GzipCompress("[]"));
        fs->PutDurable(kFolder + "/" + key + ".pertmp", GzipCompress(newer));
        fs->PutDurable(kFolder + "/" + key + ".per", "contentHash:" + Md5Hex(newer) + "\n");
    }
    std::map<std::string, std::string> before;
    for (const auto& name : fs->List(kFolder)) before[name] = fs->ReadAll(kFolder + "/" + name);

    // The disk refuses the first rename of every temporary file: the reads that would recover
    // them fail; their owners then leave the records alone and save nothing over them.
    auto refused = std::make_shared<std::set<std::string>>();
    auto mutex = std::make_shared<std::mutex>();
    fs->SetHook([refused, mutex](const Fs::Call& call) {
        if ((call.op != "Replace" && call.op != "Move") || !call.path.ends_with(".pertmp")) return;
        std::lock_guard lock(*mutex);
        if (refused->insert(call.path).second) throw engine::platform::FileSystemError("I/O error");
    });
    {
        GameHarness h(kFolder, GameHarness::Display::None, fs);
        h.Start();
        ASSERT_TRUE(h.RunUntil([&] {
            auto* menu = h.CurrentState<game::MainMenuState>();
            auto properties = h.Entry() && h.Entry()->Context()
                                  ? h.Service<qmodules::user_properties::UserPropertiesService>()
                                  : nullptr;
            return menu && menu->Screen() && properties && properties->IsInitialized();
        }));
        h.PauseAndResume();  // every owner saves what it holds
        h.Stop();
    }
    fs->SetHook(nullptr);
    EXPECT_EQ(refused->size(), 3u);
    for (const auto& [name, bytes] : before) {
        if (name.starts_with("DeviceData") || name.starts_with("deferred_events") ||
            name.starts_with("user_properties_data")) {
            ASSERT_TRUE(fs->Exists(kFolder + "/" + name)) << name;
            EXPECT_EQ(fs->ReadAll(kFolder + "/" + name), bytes) << name;
        }
    }

    fs->Reboot(Fs::RebootKind::ProcessKill);
    const Boot next = BootToMenu(fs);
    EXPECT_EQ(next.record, FieldsOf(150));  // recovered once the disk is back
}
