/*
 * Lets the player close the popup, switch the sound or change the pachinko layout while the run is
 * paused. The sound state is kept in the stored preferences, and the labels are read back from
 * there, so ChangeSoundState must run before UpdateMusicVisuals. Button subscriptions last from
 * OnShow to OnHide.
 */
#include "core/ui/SettingsPopup.h"

#include "core/level/CoreGameplayLevel.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/MainThread.h"
#include "engine/prefs/StoredPreferences.h"

namespace game {

namespace {
int StoredVolume() {
    // With nothing stored yet the sound counts as on.
    return engine::prefs::StoredPreferences::Instance().GetInt(SettingsPopup::GameVolume, 1);
}
}  // namespace

void SettingsPopup::ApplyStoredGameVolume() {
    ENGINE_ASSERT_MAIN_THREAD();
    // Acts on a stored 0 alone; otherwise the listener keeps the volume it has.
    if (StoredVolume() == 0) engine::audio::AudioListener::SetVolume(0);
}

void SettingsPopup::OnShow() {
    if (_closeButton) _closeSubscription = _closeButton->OnClick().Add([this] { OnCloseButtonClick(); });
    if (_musicButton) _musicSubscription = _musicButton->OnClick().Add([this] { OnMusicButtonClick(); });
    if (_changeLayoutButton) {
        _layoutSubscription = _changeLayoutButton->OnClick().Add([this] { OnChangeLayoutButtonClick(); });
    }
    UpdateMusicVisuals();
    PauseGame();
}

void SettingsPopup::OnHide() {
    _closeSubscription.Dispose();
    _musicSubscription.Dispose();
    _layoutSubscription.Dispose();
}

void SettingsPopup::OnCloseButtonClick() {
    ENGINE_ASSERT_MAIN_THREAD();
    ResumeGame();
    CloseThisPopup();
}

void SettingsPopup::OnMusicButtonClick() {
    ENGINE_ASSERT_MAIN_THREAD();
    ChangeSoundState();
    UpdateMusicVisuals();
}

void SettingsPopup::ChangeSoundState() {
    const int old = StoredVolume();
    // Toggles between two values: a stored 0 becomes 1 at full volume, and any other value becomes
    // 0 and mutes the listener at once.
    engine::prefs::StoredPreferences::Instance().SetInt(GameVolume, old == 0 ? 1 : 0);
    engine::audio::AudioListener::SetVolume(old == 0 ? 1.f : 0.f);
}

void SettingsPopup::UpdateMusicVisuals() {
    const int volume = StoredVolume();
    if (auto* on = _musicOnVisuals.Get()) on->SetActive(volume == 1);
    if (auto* off = _musicOffVisuals.Get()) off->SetActive(volume == 0);
}

void SettingsPopup::OnChangeLayoutButtonClick() {
    ENGINE_ASSERT_MAIN_THREAD();
    const auto* context = Context();
    if (auto* level = context ? context->CoreGameplayLevel().Get() : nullptr) level->ChangePachinkoLevel();
}

}  // namespace game
