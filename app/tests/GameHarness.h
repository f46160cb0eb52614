#pragma once
// The whole game on the fixed-step clock, without a window or sound, in a fresh data folder: the
// frame loop with tweens, the interface and silent audio, and the main scene's entry point composed
// from the shipped processor list.
#include <memory>
#include <string>
#include <vector>

#include "ServiceStandIns.h"
#include "application_root/ApplicationEntryPoint.h"
#include "application_root/ApplicationEntryPointSettings.h"
#include "application_root/RootGameController.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FileSystem.h"
#include "engine/prefs/StoredPreferences.h"
#include "engine/testing/TempFolder.h"
#include "engine/testing/TestLoop.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiSystem.h"

namespace apptest {

class GameHarness {
  public:
    explicit GameHarness(std::string dataDir = {}) {
        engine::platform::DataFolder::SetPath(dataDir.empty() ? _temp.Path() : dataDir);
        _prefs = std::make_shared<engine::prefs::StoredPreferences>(
            _fs, engine::platform::DataFolder::Path() + "/prefs.json");
        engine::prefs::StoredPreferences::Install(_prefs);
        _standIns = std::make_unique<app::ServiceStandIns>(
            std::make_shared<engine::platform::PosixFileSystem>(), engine::platform::DataFolder::Path());
        _loop = std::make_unique<engine::testkit::TestLoop>();
        _tweens = std::make_unique<engine::tween::TweenManager>(_loop->Loop());
        _audio =
            std::make_unique<engine::audio::AudioSystem>(_loop->Loop(), engine::audio::CreateSilentBackend());
        _physics = std::make_unique<engine::physics::PhysicsWorld>(_loop->Loop());
        _ui = std::make_unique<engine::ui::UiSystem>(nullptr);
        _loop->Loop().AddSystem(_ui.get());
    }

    ~GameHarness() {
        _loop->Loop().Shutdown();
        _loop->Loop().RemoveSystem(_ui.get());
        _ui.reset();
        _physics.reset();
        _audio.reset();
        _tweens.reset();
        _loop.reset();
        _standIns.reset();
        engine::prefs::StoredPreferences::Install(nullptr);
    }

    // Places the entry point; the next frame starts the program.
    void Start() {
        auto asset =
            engine::assets::SettingsRegistry::Instance().Load(game::ApplicationEntryPointSettings::Key);
        auto settings = std::dynamic_pointer_cast<game::ApplicationEntryPointSettings>(asset);
        Start(settings->scriptableContextProcessors);
    }
    // The same with another list of settings assets.
    void Start(const std::vector<std::string>& processorKeys) {
        auto entry = Scene().CreateObject("ApplicationEntryPoint");
        _entry = entry->AddComponent<game::ApplicationEntryPoint>();
        _entry->scriptableContextProcessors = game::RootContext::LoadProcessors(processorKeys);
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
    app::ServiceStandIns& StandIns() { return *_standIns; }
    game::ApplicationEntryPoint* Entry() { return _entry.Get(); }
    const std::string& DataDir() const { return engine::platform::DataFolder::Path(); }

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

    bool RunUntil(const std::function<bool()>& done, int maxFrames = 600) {
        return _loop->RunUntil(done, maxFrames);
    }
    void RunFrames(int n) { _loop->RunFrames(n); }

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
    engine::testkit::TempFolder _temp;
    engine::platform::PosixFileSystem _fs;
    std::shared_ptr<engine::prefs::StoredPreferences> _prefs;
    std::unique_ptr<app::ServiceStandIns> _standIns;
    std::unique_ptr<engine::testkit::TestLoop> _loop;
    std::unique_ptr<engine::tween::TweenManager> _tweens;
    std::unique_ptr<engine::audio::AudioSystem> _audio;
    std::unique_ptr<engine::physics::PhysicsWorld> _physics;
    std::unique_ptr<engine::ui::UiSystem> _ui;
    engine::Handle<game::ApplicationEntryPoint> _entry;
};

}  // namespace apptest
