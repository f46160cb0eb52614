// peghero: the game's executable. Parses the options, prepares the data folder and the stored
// player preferences, builds the frame loop and the main scene (the entry point), runs frames and
// shuts down cleanly.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Options.h"
#include "application_root/ApplicationEntryPoint.h"
#include "application_root/ApplicationEntryPointSettings.h"
#include "embedded_assets/EmbeddedAssets.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/core/Random.h"
#include "engine/log/DebugLog.h"
#include "engine/loop/FrameLoop.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FileSystem.h"
#include "engine/prefs/StoredPreferences.h"

namespace {

game::ProcessorList LoadProcessorList() {
    auto asset = engine::assets::SettingsRegistry::Instance().Load(game::ApplicationEntryPointSettings::Key);
    auto settings = std::dynamic_pointer_cast<game::ApplicationEntryPointSettings>(asset);
    if (!settings) throw std::runtime_error("the entry point's settings asset has the wrong class");
    return game::RootContext::LoadProcessors(settings->scriptableContextProcessors);
}

int Run(const app::Options& options) {
    engine::platform::PosixFileSystem fileSystem;
    if (options.seed) engine::Random::Seed(*options.seed);
    engine::platform::DataFolder::SetPath(
        options.dataDir.empty() ? engine::platform::DataFolder::DefaultPath() : options.dataDir);
    fileSystem.CreateDirectories(engine::platform::DataFolder::Path());
    engine::prefs::StoredPreferences::Install(std::make_shared<engine::prefs::StoredPreferences>(
        fileSystem, engine::platform::DataFolder::Path() + "/prefs.json"));

    game::ProcessorList processors = LoadProcessorList();
    if (options.validateContext) {
        bool valid = game::ApplicationEntryPoint::ValidateRootContext(processors);
        return valid ? 0 : 1;
    }

    std::unique_ptr<engine::loop::IClock> clock;
    if (options.fixedStep) {
        clock = std::make_unique<engine::loop::FixedStepClock>();
    } else {
        clock = std::make_unique<engine::loop::RealClock>();
    }
    engine::loop::FrameLoop loop(std::move(clock));

    auto entry = loop.GetScene().CreateObject("ApplicationEntryPoint");
    entry->AddComponent<game::ApplicationEntryPoint>()->scriptableContextProcessors = processors;

    loop.Run(options.frames);
    loop.Shutdown();
    engine::prefs::StoredPreferences::Instance().Save();
    engine::prefs::StoredPreferences::Install(nullptr);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::ParseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "peghero: %s\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(app::UsageText(), stdout);
        return 0;
    }
    peghero_assets::InstallEmbeddedAssets();
    try {
        return Run(parsed.options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "peghero: %s\n", e.what());
        return 1;
    }
}
