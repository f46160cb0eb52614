#pragma once
// AudioManager: the one component through which every sound effect and the music play. The first
// manager created in the process registers itself as Instance() (at its creation hook) and moves
// its object to the scene root, kept across runs; any later one destroys its own object at once
// and never plays. Gameplay code asks the instance to play a collection and does nothing without
// one:
//
//   if (auto* audio = AudioManager::Instance()) audio->PlaySFXFromCollection(audio->ballLaunchSound);
//
// Effects play on a fixed pool of sfxPoolSize sources made at creation; an effect that finds no
// idle source is skipped. A source comes back to the pool the clip's length of game time after it
// started (held while the time scale is 0), and is in the pool at most once. Music plays on two
// sources, crossfading over musicCrossfadeTime seconds of game time. The listener volume (the
// settings popup's sound switch) is applied by the audio system on top of these volumes.
// Routines stop when the component is destroyed. Main thread only.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "core/audio/AudioRecords.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Component.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Task.h"

namespace game {

class AudioManager : public engine::Component {
  public:
    // The object template of the game's manager with its synthesized sounds and music.
    static constexpr const char* TemplateKey = "AudioManager";

    // The registered manager; null when none exists or its object has been destroyed.
    static AudioManager* Instance();

    // Editor values (set by the template before creation).
    int sfxPoolSize = 10;
    int musicPoolSize = 2;
    std::vector<HeroEquipmentSounds> heroEquipmentSounds;
    std::vector<EnemySounds> enemySounds;
    SoundCollection victorySound;
    SoundCollection defeatSound;
    SoundCollection ballLaunchSound;
    SoundCollection ballCollisionSound;
    SoundCollection equipmentBallEnterSound;
    SoundCollection equipmentLevelUpSound;
    SoundCollection pachinkoBreakableHitSound;
    SoundCollection pachinkoBreakableBreakSound;
    SoundCollection pachinkoBonusHitSound;
    SoundCollection pachinkoBonusBreakSound;
    SoundCollection pachinkoBonusRewardSound;
    SoundCollection pachinkoMultiplierSound;
    std::vector<MusicTrack> musicTracks;
    float musicCrossfadeTime = 1;
    bool autoStartMusic = true;
    float masterVolume = 1;
    float sfxVolume = 1;
    float musicVolume = 1;

    ~AudioManager() override;

    // Effects; each does nothing for a null collection, a collection without clips or while
    // effects are disabled.
    void PlaySFXFromCollection(SoundCollection* collection);
    void PlaySFXFromCollection(SoundCollection& collection) { PlaySFXFromCollection(&collection); }
    void PlaySFXFromCollectionWithVolume(SoundCollection* collection, float volumeMultiplier);
    void PlaySFXFromCollectionWithVolume(SoundCollection& collection, float volumeMultiplier) {
        PlaySFXFromCollectionWithVolume(&collection, volumeMultiplier);
    }
    // The first table entry of that type or class; nothing without one.
    void PlayEquipmentLaunchSound(HeroEquipmentType type);
    void PlayEquipmentHitSound(HeroEquipmentType type);
    void PlayEnemyAttackSound(EnemyClass enemyClass);
    void PlayEnemyDyingSound(EnemyClass enemyClass);
    void PlayVictorySound() { PlaySFXFromCollection(victorySound); }
    void PlayDefeatSound() { PlaySFXFromCollection(defeatSound); }
    void PlayBallLaunchSound() { PlaySFXFromCollection(ballLaunchSound); }
    void PlayBallCollisionSound(float volume) { PlaySFXFromCollectionWithVolume(ballCollisionSound, volume); }
    void PlayEquipmentBallEnterSound() { PlaySFXFromCollection(equipmentBallEnterSound); }
    void PlayEquipmentLevelUpSound() { PlaySFXFromCollection(equipmentLevelUpSound); }
    void PlayPachinkoBreakableHitSound() { PlaySFXFromCollection(pachinkoBreakableHitSound); }
    void PlayPachinkoBreakableBreakSound() { PlaySFXFromCollection(pachinkoBreakableBreakSound); }
    void PlayPachinkoBonusHitSound() { PlaySFXFromCollection(pachinkoBonusHitSound); }
    void PlayPachinkoBonusBreakSound() { PlaySFXFromCollection(pachinkoBonusBreakSound); }
    void PlayPachinkoBonusRewardSound() { PlaySFXFromCollection(pachinkoBonusRewardSound); }
    void PlayPachinkoMultiplierSound() { PlaySFXFromCollection(pachinkoMultiplierSound); }
    // The step under every effect: volume is scaled by sfxVolume and masterVolume.
    void PlaySFX(const AudioClipPtr& clip, float volume, float pitch);

    // Music. PlayMusic picks a random track (PlayNextTrack the next one) and crossfades to it when
    // music is playing; with two tracks or more a watcher moves on when a track ends.
    void PlayMusic();
    void PlayNextTrack();
    bool IsMusicPlaying() const;
    void StopMusic();
    void PauseMusic();
    void ResumeMusic();

    // Volumes are clamped to [0, 1].
    void SetMasterVolume(float volume);
    void SetSFXVolume(float volume);
    void SetMusicVolume(float volume);
    void SetSFXEnabled(bool enabled);
    void SetMusicEnabled(bool enabled);
    void SetAutoStartMusic(bool autoStart);

    // Read-only views for tests and diagnostics.
    std::size_t IdleSfxSourceCount() const;
    engine::audio::SoundSource* CurrentMusicSource() const { return currentMusicSource.Get(); }
    engine::audio::SoundSource* CrossfadeMusicSource() const { return crossfadeMusicSource.Get(); }
    bool IsCrossfading() const { return _crossfade != nullptr; }
    bool IsTrackWatcherRunning() const { return musicTrackWatcher != nullptr; }
    int CurrentTrackIndex() const { return currentTrackIndex; }
    bool SfxEnabled() const { return sfxEnabled; }
    bool MusicEnabled() const { return musicEnabled; }

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

  private:
    struct SfxSlot {
        engine::Handle<engine::audio::SoundSource> source;
        std::uint64_t ticket = 0;  // bumped at every play: only the latest play's return counts
        bool queued = false;
    };
    // A played source's way back to the pool: due in a later frame, once game time reaches dueTime.
    struct SfxReturn {
        int slot = 0;
        std::uint64_t ticket = 0;
        std::int64_t frame = 0;
        double dueTime = 0;
        bool IsDue(std::int64_t nowFrame, double now) const;
    };

    engine::Handle<engine::audio::SoundSource> CreateSource(const char* format, int index);
    int TakeSfxSlot();
    void ReturnSfxSlot(int slot, std::uint64_t ticket);
    bool Counts(const SfxReturn& r) const;
    void ReturnDueSlots();
    void StartTrack(int index);
    void PlayTrackOn(engine::audio::SoundSource& source, const MusicTrack& track) const;
    float TrackVolume(const MusicTrack& track) const;
    void StartCrossfade(const MusicTrack& track);
    void FinishCrossfade();
    engine::tasks::Task<void> CrossfadeRoutine(MusicTrack track, engine::tasks::CancellationToken token);
    void StartTrackWatcher();
    void StopTrackWatcher();
    engine::tasks::Task<void> TrackWatcherRoutine(engine::tasks::CancellationToken token);
    void UpdatePlayingMusicVolume();
    std::shared_ptr<engine::tasks::CancellationTokenSource> LinkedToDestroy();

    std::vector<SfxSlot> _sfxSlots;  // the effect sources, in child order
    std::deque<int> sfxPool;         // idle effect sources (slot indexes)
    // Returns not yet made, in play order. They are made when the pool is next read rather than by
    // a routine per effect, which cost an allocation and a wait per sound.
    std::vector<SfxReturn> _sfxReturns;
    std::deque<engine::Handle<engine::audio::SoundSource>> musicPool;
    engine::Handle<engine::audio::SoundSource> currentMusicSource;
    engine::Handle<engine::audio::SoundSource> crossfadeMusicSource;
    std::shared_ptr<engine::tasks::CancellationTokenSource> musicTrackWatcher;
    int currentTrackIndex = 0;
    bool sfxEnabled = true;
    bool musicEnabled = true;

    std::shared_ptr<engine::tasks::CancellationTokenSource> _crossfade;  // the running crossfade
    bool _registered = false;                                            // this one is the Instance
};

}  // namespace game
