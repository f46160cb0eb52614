#pragma once
// The whole game on the fixed-step clock, without a window or sound, in a fresh data folder (or over
// a file system and folder of the test's own): the frame loop with tweens, the interface and silent
// audio, and the main scene's entry point composed from the shipped processor list over one
// environment and the service stand-ins (following the fixed clock), as the executable does; Stop
// quits as it does too. With Display::Offscreen every frame is also drawn, at 450 x 975, through
// the offscreen renderer.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ServiceStandIns.h"
#include "application_root/ApplicationEntryPoint.h"
#include "application_root/ApplicationEntryPointSettings.h"
#include "application_root/RootGameController.h"
#include "core/audio/AudioManager.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Environment.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Gzip.h"
#include "engine/prefs/StoredPreferences.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TempFolder.h"
#include "engine/testing/TestLoop.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiSystem.h"

namespace apptest {

class GameHarness {
  public:
    enum class Display { None, Offscreen };

    explicit GameHarness(std::string dataDir = {}, Display display = Display::None,
                         std::shared_ptr<engine::platform::IFileSystem> fs = nullptr)
        : _environment(std::make_shared<engine::platform::Environment>(
              fs ? std::move(fs) : std::make_shared<engine::platform::PosixFileSystem>(),
              dataDir.empty() ? _temp.emplace().Path() : dataDir)) {
        _prefs = std::make_shared<engine::prefs::StoredPreferences>(_environment->FileSystem(),
                                                                    _environment->PathOf("prefs.json"));
        engine::prefs::StoredPreferences::Install(_prefs);
        _standIns = std::make_unique<app::ServiceStandIns>(_environment->SharedFileSystem(),
                                                           _environment->DataFolder(), true);
        _libraries = _standIns->Libraries();
        _loop = std::make_unique<engine::testkit::TestLoop>();
        _tweens = std::make_unique<engine::tween::TweenManager>(_loop->Loop());
        _audio =
            std::make_unique<engine::audio::AudioSystem>(_loop->Loop(), engine::audio::CreateSilentBackend());
        _physics = std::make_unique<engine::physics::PhysicsWorld>(_loop->Loop());
        if (display == Display::Offscreen) {
            engine::render::RenderOptions options;
            options.mode = engine::render::DisplayMode::Offscreen;
            options.width = 450;
            options.height = 975;
            _display = std::make_unique<engine::render::RenderSystem>(options);
            _loop->Loop().AddSystem(_display.get());
        }
        _ui = std::make_unique<engine::ui::UiSystem>(_display.get());
        _loop->Loop().AddSystem(_ui.get());
    }

    ~GameHarness() { Stop(); }

    // Quits as the executable does: the application's pause and what it saves, the shutdown, the
    // stored preferences saved last.
    void Stop() {
        if (!_loop) return;
        _loop->Loop().EndApplication();
        _loop->Loop().Shutdown();
        _loop->Loop().RemoveSystem(_ui.get());
        _ui.reset();
        if (_display) _loop->Loop().RemoveSystem(_display.get());
        _display.reset();
        _physics.reset();
        _audio.reset();
        _tweens.reset();
        _loop.reset();
        _standIns.reset();
        _prefs->Save();
        engine::prefs::StoredPreferences::Install(nullptr);
    }

    // Places the entry point with the shipped processor list; the next frame starts the program.
    void Start() { Start(ShippedProcessors()); }
    void Start(game::ProcessorList processors) {
        auto entry = Scene().CreateObject("ApplicationEntryPoint");
        _entry = entry->AddComponent<game::ApplicationEntryPoint>();
        _entry->scriptableContextProcessors = std::move(processors);
        _entry->environment = _environment;
        _entry->libraries = _libraries;
    }
    // The same with another list of settings assets.
    void Start(const std::vector<std::string>& processorKeys) {
        Start(game::RootContext::LoadProcessors(processorKeys));
    }
    static game::ProcessorList ShippedProcessors() {
        return game::RootContext::LoadProcessors(ShippedProcessorKeys());
    }
    static std::vector<std::string> ShippedProcessorKeys() {
        auto asset =
            engine::assets::SettingsRegistry::Instance().Load(game::ApplicationEntryPointSettings::Key);
        return std::dynamic_pointer_cast<game::ApplicationEntryPointSettings>(asset)
            ->scriptableContextProcessors;
    }

    engine::Scene& Scene() { return _loop->GetScene(); }
    engine::testkit::TestLoop& Loop() { return *_loop; }
    engine::ui::UiSystem& Ui() { return *_ui; }
    engine::render::RenderSystem* DisplaySystem() { return _display.get(); }
    app::ServiceStandIns& StandIns() { return *_standIns; }
    // The libraries the next Start hands the root: the stand-ins unless a test replaces one.
    game::ServiceLibraries& Libraries() { return _libraries; }
    game::ApplicationEntryPoint* Entry() { return _entry.Get(); }
    const std::string& DataDir() const { return _environment->DataFolder(); }
    engine::platform::Environment& Environment() { return *_environment; }
    engine::prefs::StoredPreferences& Prefs() { return *_prefs; }

    template <class T>
    std::shared_ptr<T> Service() {
        return _entry->Context() ? _entry->Context()->Get<T>() : nullptr;
    }
    game::RootGameController* Controller() { return _entry ? _entry->Controller().get() : nullptr; }

    // The state machine's current state as T, or null.
    template <class T>
    T* CurrentState() {
        auto* controller = Controller();
        if (!controller || !controller->StateMachine()) return nullptr;
        return dynamic_cast<T*>(controller->StateMachine()->CurrentState().Instance.get());
    }

    // The scene's objects apart from the process's audio manager, which outlives every run.
    std::size_t RunObjectCount() {
        std::size_t n = Scene().ObjectCount();
        if (auto* audio = game::AudioManager::Instance()) n -= CountSubtree(audio->Owner());
        return n;
    }

    bool RunUntil(const std::function<bool()>& done, int maxFrames = 600) {
        return _loop->RunUntil(done, maxFrames);
    }
    void RunFrames(int n) { _loop->RunFrames(n); }

    // The application pauses and comes back, with frames for the store's thread to write meanwhile.
    void PauseAndResume() {
        _loop->Loop().SetApplicationPaused(true);
        RunFrames(30);
        _loop->Loop().SetApplicationPaused(false);
        RunFrames(2);
    }
    // The decompressed persistent record `key` in a data folder, or "<none>".
    static std::string StoredRecord(const std::string& folder, const std::string& key) {
        engine::platform::PosixFileSystem fs;
        const std::string path = folder + "/" + key;
        return fs.Exists(path) ? engine::platform::GzipDecompress(fs.ReadAll(path)) : "<none>";
    }

    // Presses the centre of the active object `name` in the next input phase.
    bool Press(const std::string& name) {
        engine::ui::ScriptedPress press;
        press.objectName = name;
        auto point = _ui->Resolve(press);
        if (!point) return false;
        _ui->InjectPress(*point);
        return true;
    }

  private:
    static std::size_t CountSubtree(const engine::SceneObject& object) {
        std::size_t n = 1;
        for (const auto& child : object.Children()) n += CountSubtree(*child);
        return n;
    }

    // Made only when no data folder is given: a process that dies never removes it.
    std::optional<engine::testkit::TempFolder> _temp;
    std::shared_ptr<engine::platform::Environment> _environment;
    std::shared_ptr<engine::prefs::StoredPreferences> _prefs;
    std::unique_ptr<app::ServiceStandIns> _standIns;
    game::ServiceLibraries _libraries;
    std::unique_ptr<engine::testkit::TestLoop> _loop;
    std::unique_ptr<engine::tween::TweenManager> _tweens;
    std::unique_ptr<engine::audio::AudioSystem> _audio;
    std::unique_ptr<engine::physics::PhysicsWorld> _physics;
    std::unique_ptr<engine::render::RenderSystem> _display;
    std::unique_ptr<engine::ui::UiSystem> _ui;
    engine::Handle<game::ApplicationEntryPoint> _entry;
};

}  // namespace apptest
