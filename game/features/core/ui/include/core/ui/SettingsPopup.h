#pragma once
// SettingsPopup: pauses the run while shown. Close resumes and hides it; the music button switches
// the stored "GameVolume" between 1 (sound on) and 0 (off) and sets the engine's listener volume to
// match; the layout button shows the level's next board layout (the popup stays open, the run
// paused). The on and off visuals show what is stored: on for 1, off for 0, neither for any other
// value. Main thread only.
#include "core/popups/BasePopup.h"
#include "engine/core/SceneObject.h"
#include "engine/events/Event.h"
#include "engine/ui/Button.h"

namespace game {

class SettingsPopup final : public BasePopup {
  public:
    static constexpr const char* GameVolume = "GameVolume";

    // Editor fields.
    engine::Handle<engine::ui::Button> _closeButton;
    engine::Handle<engine::ui::Button> _musicButton;
    engine::Handle<engine::ui::Button> _changeLayoutButton;
    engine::Handle<engine::SceneObject> _musicOnVisuals;
    engine::Handle<engine::SceneObject> _musicOffVisuals;

    bool PausesGame() const override { return true; }

    // Mutes the listener when the stored "GameVolume" is 0, so that what plays agrees with what the
    // popup shows from the first frame on. Called once when the game starts.
    static void ApplyStoredGameVolume();

    void OnCloseButtonClick();
    void OnMusicButtonClick();
    void OnChangeLayoutButtonClick();

  protected:
    void OnShow() override;
    void OnHide() override;

  private:
    static void ChangeSoundState();
    void UpdateMusicVisuals();

    engine::events::Subscription _closeSubscription;
    engine::events::Subscription _musicSubscription;
    engine::events::Subscription _layoutSubscription;
};

}  // namespace game
