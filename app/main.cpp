// peghero: the game's executable. Parses the options, makes the one environment (file system and
// data folder) and the stored player preferences over it, builds the frame loop with the display
// and the interface, and the main scene (the entry point), runs frames and shuts down cleanly:
// every quit (a closed window, SIGTERM or SIGINT, --frames reached, the screenshot taken) first
// pauses the application and waits for what the pause saves.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Options.h"
#include "ServiceStandIns.h"
#include "application_root/ApplicationEntryPoint.h"
#include "application_root/ApplicationEntryPointSettings.h"
#include "embedded_assets/EmbeddedAssets.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Random.h"
#include "engine/log/DebugLog.h"
#include "engine/loop/FrameLoop.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Environment.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/QuitSignals.h"
#include "engine/prefs/StoredPreferences.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/InputScript.h"
#include "engine/ui/UiSystem.h"
#include "palette/Palette.h"

namespace {

// Messages quote paths and file contents: shown with their control characters escaped.
void PrintError(const std::string& message) {
    std::fprintf(stderr, "peghero: %s\n", engine::log::EscapeControlCharacters(message).c_str());
}

// Loads the entry point's settings asset and from it the processors it lists, in the form the root
// context takes. The embedded assets must be installed before this runs. The cast gives null for
// an asset of another class, and the exception ends up in main's handler.
game::ProcessorList LoadProcessorList() {
    auto asset = engine::assets::SettingsRegistry::Instance().Load(game::ApplicationEntryPointSettings::Key);
    auto settings = std::dynamic_pointer_cast<game::ApplicationEntryPointSettings>(asset);
    if (!settings) throw std::runtime_error("the entry point's settings asset has the wrong class");
    return game::RootContext::LoadProcessors(settings->scriptableContextProcessors);
}

int Run(const app::Options& options) {
    if (options.seed) engine::Random::Seed(*options.seed);
    // Before any display or sound is opened, so that their library leaves the signals to the loop.
    engine::platform::QuitSignals::Install();
    // Every module reaches its files through this one environment, in a folder only its user can use.
    auto fileSystem = std::make_shared<engine::platform::PosixFileSystem>();
    auto environment = std::make_shared<engine::platform::Environment>(
        fileSystem, engine::platform::DataFolder::Prepare(
                        *fileSystem, options.dataDir.empty() ? engine::platform::DataFolder::DefaultPath()
                                                             : options.dataDir));
    engine::prefs::StoredPreferences::Install(std::make_shared<engine::prefs::StoredPreferences>(
        environment->FileSystem(), environment->PathOf("prefs.json")));

    app::ServiceStandIns standIns(environment->SharedFileSystem(), environment->DataFolder(),
                                  options.fixedStep);
    game::ProcessorList processors = LoadProcessorList();
    if (options.validateContext) {
        bool valid = game::ApplicationEntryPoint::ValidateRootContext(processors, standIns.Libraries());
        return valid ? 0 : 1;
    }

    std::unique_ptr<engine::loop::IClock> clock;
    if (options.fixedStep) {
        clock = std::make_unique<engine::loop::FixedStepClock>();
    } else {
        clock = std::make_unique<engine::loop::RealClock>();
    }
    engine::loop::FrameLoop loop(std::move(clock));

    // Headless runs draw only when a screenshot is asked for, offscreen with the software renderer.
    const bool screenshot = !options.screenshotFile.empty();
    engine::render::RenderOptions display;
    display.mode = !options.headless ? engine::render::DisplayMode::Window
                   : screenshot      ? engine::render::DisplayMode::Offscreen
                                     : engine::render::DisplayMode::Null;
    display.clearColor = game::palette::Night;
    if (options.windowWidth > 0) {
        display.width = options.windowWidth;
        display.height = options.windowHeight;
    }
    engine::render::RenderSystem renderer(display);
    engine::ui::UiSystem ui(&renderer);
    if (!options.inputFile.empty()) ui.SetInputScript(engine::ui::InputScript::Load(options.inputFile));
    loop.AddSystem(&renderer);
    loop.AddSystem(&ui);
    engine::tween::TweenManager tweens(loop);
    engine::audio::AudioSystem audio(loop, options.headless ? engine::audio::CreateSilentBackend()
                                                            : engine::audio::CreateDefaultBackend());
    engine::physics::PhysicsWorld physics(loop);

    bool shotTaken = false;
    std::string shotError;
    const long long shotFrame = std::max(1LL, options.screenshotFrame < 0 ? 1LL : options.screenshotFrame);
    if (screenshot) {
        renderer.ScheduleScreenshot(options.screenshotFile, shotFrame,
                                    [&](bool written, const std::string& error) {
                                        shotTaken = written;
                                        shotError = written ? "" : error;
                                        loop.RequestQuit();
                                    });
    }

    auto entry = loop.GetScene().CreateObject("ApplicationEntryPoint");
    auto* entryPoint = entry->AddComponent<game::ApplicationEntryPoint>().Get();
    entryPoint->scriptableContextProcessors = processors;
    entryPoint->environment = environment;
    entryPoint->libraries = standIns.Libraries();

    loop.Run(options.frames);  // ends with the application's pause and its writes
    loop.Shutdown();
    loop.RemoveSystem(&ui);
    loop.RemoveSystem(&renderer);
    engine::prefs::StoredPreferences::Instance().Save();
    engine::prefs::StoredPreferences::Install(nullptr);
    if (screenshot && !shotTaken) {
        PrintError(
            "no screenshot written: " +
            (shotError.empty() ? "the run ended before frame " + std::to_string(shotFrame) : shotError));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::ParseOptions(args);
    if (!parsed.error.empty()) {
        PrintError(parsed.error);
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
        PrintError(e.what());
        return 1;
    }
}
