/*
 * Plays effects and music through sources created as children of the manager's object. An effect
 * takes a slot from the idle queue, plays, and leaves a return record; due records are worked off
 * when the next effect asks for a slot. Music requests meet in StartTrack, which plays directly on
 * a silent current source or starts a crossfade, after which the two music sources swap roles. The
 * crossfade and the track watcher are coroutines, each with a cancellation source that the
 * component's destruction also triggers.
 */
#include "core/audio/AudioManager.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/MainThread.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/tasks/Awaiters.h"

namespace game {

using engine::Handle;
using engine::audio::SoundSource;
using engine::tasks::CancellationToken;
using engine::tasks::CancellationTokenSource;
using engine::tasks::Task;

namespace {

// The function-local static is built on first use, so it does not depend on the initialization
// order of other globals.
Handle<AudioManager>& RegisteredInstance() {
    static Handle<AudioManager> instance;
    return instance;
}

// Searches in table order, so a second entry with the same key is never reached. The result points
// into the vector and is valid only while the vector is not resized.
template <class Entry, class Key, class KeyOf>
Entry* FindFirst(std::vector<Entry>& entries, Key key, KeyOf keyOf) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return keyOf(e) == key; });
    return it == entries.end() ? nullptr : &*it;
}

}  // namespace

AudioManager* AudioManager::Instance() {
    ENGINE_ASSERT_MAIN_THREAD();
    return RegisteredInstance().Get();
}

// A routine that runs to its end empties its member, so this releases only the cancellation
// sources still held at destruction.
AudioManager::~AudioManager() {
    if (_crossfade) _crossfade->Dispose();
    if (musicTrackWatcher) musicTrackWatcher->Dispose();
}

void AudioManager::OnCreate() {
    // A duplicate leaves before it creates sources or sets _registered; OnStart and OnDestroy rely
    // on that flag to do nothing for it.
    if (AudioManager* existing = Instance(); existing && existing != this) {
        GetScene().Destroy(&Owner());
        return;
    }
    RegisteredInstance() = Self<AudioManager>();
    _registered = true;
    // The manager outlives the run that may have made it.
    if (Owner().Parent()) Owner().SetParent(nullptr);
    GetScene().MarkPersistent(&Owner());

    for (int i = 0; i < sfxPoolSize; ++i) {
        // The slot's index, the number in the child's name and the value queued in sfxPool are all
        // i. From here on, queued is true exactly while the index is in sfxPool.
        _sfxSlots.push_back({CreateSource("SFX_AudioSource_", i)});
        _sfxSlots.back().queued = true;
        sfxPool.push_back(i);
    }
    for (int i = 0; i < musicPoolSize; ++i) musicPool.push_back(CreateSource("Music_AudioSource_", i));
    if (!musicPool.empty()) {
        // With musicPoolSize 2 the first source becomes the current one and the second the
        // crossfade one. With 1 the crossfade source stays null, and StartCrossfade then returns
        // without touching the playing track.
        currentMusicSource = musicPool.front();
        musicPool.pop_front();
    }
    if (!musicPool.empty()) {
        crossfadeMusicSource = musicPool.front();
        musicPool.pop_front();
    }
}

void AudioManager::OnStart() {
    if (!_registered) return;
    if (autoStartMusic && musicEnabled && !musicTracks.empty()) PlayMusic();
}

// The comparison with this keeps a manager from clearing a registration that belongs to another
// one.
void AudioManager::OnDestroy() {
    // The routines end through the destroy token; only the registration is left to drop.
    if (_registered && RegisteredInstance().Weak().lock().get() == this) RegisteredInstance() = nullptr;
}

// Gives each source its own child object, named for example "SFX_AudioSource_0".
Handle<SoundSource> AudioManager::CreateSource(const char* prefix, int index) {
    auto object = GetScene().CreateObject(prefix + std::to_string(index), &Owner());
    return object->AddComponent<SoundSource>();
}

// Effects

void AudioManager::PlaySFXFromCollection(SoundCollection* collection) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Tested before GetNextClip, so a disabled effect does not use up the collection's turn. An
    // effect skipped later for lack of a source does.
    if (!collection || !sfxEnabled) return;
    const AudioClipPtr& clip = collection->GetNextClip();
    if (!clip) return;
    PlaySFX(clip, collection->volume, collection->pitch);
}

void AudioManager::PlaySFXFromCollectionWithVolume(SoundCollection* collection, float volumeMultiplier) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!collection || !sfxEnabled) return;
    const AudioClipPtr& clip = collection->GetNextClip();
    if (!clip) return;
    // The multiplier comes on top of the collection's volume: 0.5 with a multiplier of 0.5 passes
    // 0.25 to PlaySFX, which then applies the global volumes.
    PlaySFX(clip, collection->volume * volumeMultiplier, collection->pitch);
}

void AudioManager::PlayEquipmentLaunchSound(HeroEquipmentType type) {
    ENGINE_ASSERT_MAIN_THREAD();
    auto* entry =
        FindFirst(heroEquipmentSounds, type, [](const HeroEquipmentSounds& e) { return e.equipmentType; });
    // Passes the table's own collection, not a copy, so its clip turn carries over to the next
    // launch.
    if (entry) PlaySFXFromCollection(entry->launchSound);
}

void AudioManager::PlayEquipmentHitSound(HeroEquipmentType type) {
    ENGINE_ASSERT_MAIN_THREAD();
    auto* entry =
        FindFirst(heroEquipmentSounds, type, [](const HeroEquipmentSounds& e) { return e.equipmentType; });
    if (entry) PlaySFXFromCollection(entry->hitSound);
}

void AudioManager::PlayEnemyAttackSound(EnemyClass enemyClass) {
    ENGINE_ASSERT_MAIN_THREAD();
    auto* entry = FindFirst(enemySounds, enemyClass, [](const EnemySounds& e) { return e.enemyClass; });
    if (entry) PlaySFXFromCollection(entry->attackSound);
}

void AudioManager::PlayEnemyDyingSound(EnemyClass enemyClass) {
    ENGINE_ASSERT_MAIN_THREAD();
    auto* entry = FindFirst(enemySounds, enemyClass, [](const EnemySounds& e) { return e.enemyClass; });
    if (entry) PlaySFXFromCollection(entry->dyingSound);
}

void AudioManager::PlaySFX(const AudioClipPtr& clip, float volume, float pitch) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!sfxEnabled || !clip) return;
    const int slot = TakeSfxSlot();
    if (slot < 0) return;  // every source is busy: the effect is skipped
    SfxSlot& taken = _sfxSlots[static_cast<std::size_t>(slot)];
    SoundSource& source = *taken.source;
    source.SetClip(clip);
    // Computed once per play: sfxVolume 0.5, volume 0.8 and masterVolume 0.5 give 0.2. Later
    // volume changes reach only later effects.
    source.SetVolume(sfxVolume * volume * masterVolume);
    source.SetPitch(pitch);
    source.SetLoop(false);
    source.Play();
    // The new ticket makes any return record left from an earlier play of this slot outdated.
    const std::uint64_t ticket = ++taken.ticket;
    // A clip of 0.5 seconds started at game time 10 is due at 10.5.
    _sfxReturns.push_back(
        {slot, ticket, engine::Time::FrameCount(), engine::Time::GameTime() + clip->Length()});
}

// The frame must be strictly later, so even a clip of length zero keeps its source for the rest of
// the frame it started in.
bool AudioManager::SfxReturn::IsDue(std::int64_t nowFrame, double now) const {
    return nowFrame > frame && now >= dueTime;
}

// The same test as in ReturnSfxSlot, but without changing anything, so that the const count can
// use it.
bool AudioManager::Counts(const SfxReturn& r) const {
    const SfxSlot& s = _sfxSlots[static_cast<std::size_t>(r.slot)];
    return s.ticket == r.ticket && !s.queued;
}

void AudioManager::ReturnDueSlots() {
    if (_sfxReturns.empty()) return;
    const std::int64_t frame = engine::Time::FrameCount();
    const double now = engine::Time::GameTime();
    // A due record is erased even when ReturnSfxSlot ignores it as outdated, so stale records do
    // not pile up.
    std::erase_if(_sfxReturns, [&](const SfxReturn& r) {
        if (!r.IsDue(frame, now)) return false;
        ReturnSfxSlot(r.slot, r.ticket);
        return true;
    });
}

// Counts as if the due returns had already been made. With 7 slots queued and 2 records due, one
// of them outdated, the result is 8. Only the latest ticket of a slot counts, so no slot is added
// twice.
std::size_t AudioManager::IdleSfxSourceCount() const {
    const std::int64_t frame = engine::Time::FrameCount();
    const double now = engine::Time::GameTime();
    std::size_t n = sfxPool.size();
    for (const SfxReturn& r : _sfxReturns) n += r.IsDue(frame, now) && Counts(r) ? 1 : 0;
    return n;
}

// Makes the due returns first, then takes the slot that has waited longest, and only then looks
// for a source that has fallen silent early. Returns -1 when none is left.
int AudioManager::TakeSfxSlot() {
    ReturnDueSlots();
    while (!sfxPool.empty()) {
        const int slot = sfxPool.front();
        sfxPool.pop_front();
        SfxSlot& s = _sfxSlots[static_cast<std::size_t>(slot)];
        s.queued = false;
        // A slot whose source has been destroyed is already popped and is not queued again, so it
        // drops out of the pool for good.
        if (s.source) return slot;
    }
    // The queue is empty: look for a source that has finished while its return is still due
    // (clips end in real time, returns wait in game time).
    for (std::size_t i = 0; i < _sfxSlots.size(); ++i) {
        SoundSource* source = _sfxSlots[i].source.Get();
        // This slot's old return record is still pending; the ticket that PlaySFX raises next
        // keeps that record from queuing the slot during the new play.
        if (source && !source->IsPlaying()) return static_cast<int>(i);
    }
    return -1;
}

void AudioManager::ReturnSfxSlot(int slot, std::uint64_t ticket) {
    SfxSlot& s = _sfxSlots[static_cast<std::size_t>(slot)];
    // A later play took this source meanwhile: that play's return brings it back, once.
    if (s.ticket != ticket || s.queued) return;
    s.queued = true;
    sfxPool.push_back(slot);
}

// Music

void AudioManager::PlayMusic() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!musicEnabled || musicTracks.empty()) return;
    // The old watcher goes first so that it cannot advance the track by itself; StartTrack starts
    // a new one when there is more than one track.
    StopTrackWatcher();
    StartTrack(engine::Random::Range(0, static_cast<int>(musicTracks.size())));
}

void AudioManager::PlayNextTrack() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!musicEnabled || musicTracks.empty()) return;
    StopTrackWatcher();
    // Wraps around: with 3 tracks, index 2 leads to (2 + 1) % 3 = 0. The check for an empty list
    // above also rules out a division by zero.
    StartTrack((currentTrackIndex + 1) % static_cast<int>(musicTracks.size()));
}

// Expects an index inside musicTracks. The index is stored even when the track has no clip, so a
// following PlayNextTrack moves past that entry instead of meeting it again.
void AudioManager::StartTrack(int index) {
    currentTrackIndex = index;
    const MusicTrack& track = musicTracks[static_cast<std::size_t>(index)];
    if (!track.clip) return;
    if (SoundSource* current = currentMusicSource.Get(); current && current->IsPlaying()) {
        StartCrossfade(track);
    } else if (current) {
        PlayTrackOn(*current, track);
    }
    if (musicTracks.size() > 1) StartTrackWatcher();
}

// For example, a track volume of 0.8 with musicVolume 0.5 and masterVolume 1 gives 0.4.
float AudioManager::TrackVolume(const MusicTrack& track) const {
    return track.volume * musicVolume * masterVolume;
}

void AudioManager::PlayTrackOn(SoundSource& source, const MusicTrack& track) const {
    source.SetClip(track.clip);
    source.SetVolume(TrackVolume(track));
    source.SetLoop(track.loop);
    source.Play();
}

void AudioManager::StartCrossfade(const MusicTrack& track) {
    if (!crossfadeMusicSource) return;
    // A crossfade still running ends now, so that only one routine owns the two sources.
    if (_crossfade) FinishCrossfade();
    // Set before the routine starts, because the routine clears this member itself when it ends.
    _crossfade = LinkedToDestroy();
    engine::tasks::Forget(CrossfadeRoutine(track, _crossfade->Token()));
}

// Serves both the normal end, where _crossfade is already empty, and an early cut. Either way the
// outgoing source stops and the incoming one becomes current at the volume it has reached: cut at
// a quarter of a fade to 0.8, it stays at 0.2, and a following crossfade starts from there.
void AudioManager::FinishCrossfade() {
    if (_crossfade) {
        _crossfade->Cancel();
        _crossfade->Dispose();
        _crossfade.reset();
    }
    if (SoundSource* current = currentMusicSource.Get()) current->Stop();
    std::swap(currentMusicSource, crossfadeMusicSource);
}

// Takes the track by value, so the coroutine keeps its own copy across the waits even if
// musicTracks changes.
Task<void> AudioManager::CrossfadeRoutine(MusicTrack track, CancellationToken token) {
    SoundSource* next = crossfadeMusicSource.Get();
    SoundSource* current = currentMusicSource.Get();
    if (!next || !current) {
        _crossfade.reset();
        co_return;
    }
    PlayTrackOn(*next, track);
    float timer = 0;
    const float startVolume = current->Volume();
    const float targetVolume = TrackVolume(track);
    // With musicCrossfadeTime 0 the loop is skipped, which avoids the division below; the new
    // track keeps the full volume set by PlayTrackOn and the sources swap at once.
    while (timer < musicCrossfadeTime) {
        timer += engine::Time::DeltaTime();
        // With a fade time of 1, timer 0.25, startVolume 0.8 and targetVolume 0.4, the outgoing
        // source goes to 0.6 and the incoming one to 0.1. The clamp holds t at 1 when the last
        // frame overshoots.
        const float t = std::clamp(timer / musicCrossfadeTime, 0.f, 1.f);
        // Both handles are read again in each pass, since a source may have been destroyed during
        // the wait.
        if (SoundSource* c = currentMusicSource.Get()) c->SetVolume(startVolume * (1 - t));
        if (SoundSource* n = crossfadeMusicSource.Get()) n->SetVolume(targetVolume * t);
        auto frame = engine::tasks::NextFrame(token);
        co_await frame;
    }
    // Done: drop the routine's own source before the swap so the swap does not cancel it.
    if (_crossfade) {
        _crossfade->Dispose();
        _crossfade.reset();
    }
    FinishCrossfade();
}

void AudioManager::StartTrackWatcher() {
    StopTrackWatcher();
    musicTrackWatcher = LinkedToDestroy();
    engine::tasks::Forget(TrackWatcherRoutine(musicTrackWatcher->Token()));
}

void AudioManager::StopTrackWatcher() {
    if (!musicTrackWatcher) return;
    // The member is emptied before the cancel, so code that runs because of the cancel finds no
    // watcher registered.
    auto watcher = std::move(musicTrackWatcher);
    watcher->Cancel();
    watcher->Dispose();
}

Task<void> AudioManager::TrackWatcherRoutine(CancellationToken token) {
    while (currentMusicSource && musicEnabled) {
        // Checked every frame, and never within the frame the watch (re)starts, so a track that
        // cannot play does not spin the loop.
        do {
            auto frame = engine::tasks::NextFrame(token);
            co_await frame;
        } while (currentMusicSource && currentMusicSource->IsPlaying());
        if (musicEnabled && !musicTracks.empty()) {
            // Moves on before the clip is checked, so an entry without a clip is passed over and
            // the one after it gets its chance a frame later.
            currentTrackIndex = (currentTrackIndex + 1) % static_cast<int>(musicTracks.size());
            const MusicTrack& track = musicTracks[static_cast<std::size_t>(currentTrackIndex)];
            // Starts on the same source without a crossfade, as the previous track is no longer
            // playing.
            if (track.clip && currentMusicSource) PlayTrackOn(*currentMusicSource, track);
        }
    }
    // The token comparison keeps an ending routine from disposing a newer watcher that has taken
    // its place.
    if (musicTrackWatcher && musicTrackWatcher->Token() == token) {
        musicTrackWatcher->Dispose();
        musicTrackWatcher.reset();
    }
}

// Looks at the current source only, which during a crossfade is still the outgoing one.
bool AudioManager::IsMusicPlaying() const {
    const SoundSource* current = currentMusicSource.Get();
    return current && current->IsPlaying();
}

void AudioManager::StopMusic() {
    ENGINE_ASSERT_MAIN_THREAD();
    // A crossfade in progress would otherwise bring the incoming track back after the stop.
    if (_crossfade) FinishCrossfade();
    // After a finished crossfade this is the incoming source; FinishCrossfade has already stopped
    // the outgoing one.
    if (SoundSource* current = currentMusicSource.Get()) current->Stop();
    // Left running, the watcher would take the silence for the end of a track and start the next
    // one.
    StopTrackWatcher();
}

void AudioManager::PauseMusic() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (SoundSource* current = currentMusicSource.Get()) current->Pause();
}

void AudioManager::ResumeMusic() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (SoundSource* current = currentMusicSource.Get()) current->UnPause();
}

// Settings

void AudioManager::UpdatePlayingMusicVolume() {
    if (SoundSource* current = currentMusicSource.Get(); current && current->IsPlaying()) {
        current->SetVolume(masterVolume * musicVolume);
    }
}

void AudioManager::SetMasterVolume(float volume) {
    ENGINE_ASSERT_MAIN_THREAD();
    masterVolume = std::clamp(volume, 0.f, 1.f);
    // Called after the new value is stored, because it reads the volume from the members.
    UpdatePlayingMusicVolume();
}

void AudioManager::SetSFXVolume(float volume) {
    ENGINE_ASSERT_MAIN_THREAD();
    sfxVolume = std::clamp(volume, 0.f, 1.f);
}

void AudioManager::SetMusicVolume(float volume) {
    ENGINE_ASSERT_MAIN_THREAD();
    musicVolume = std::clamp(volume, 0.f, 1.f);
    UpdatePlayingMusicVolume();
}

void AudioManager::SetSFXEnabled(bool enabled) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Blocks new effects only; those already playing run to their end.
    sfxEnabled = enabled;
}

void AudioManager::SetMusicEnabled(bool enabled) {
    ENGINE_ASSERT_MAIN_THREAD();
    musicEnabled = enabled;
    if (enabled) {
        if (autoStartMusic && !IsMusicPlaying()) PlayMusic();
    } else {
        if (_crossfade) FinishCrossfade();
        // The watcher needs no stop here: at its next check it finds the source silent and
        // musicEnabled false, and leaves its loop. If music is enabled again before that,
        // PlayMusic replaces it.
        if (SoundSource* current = currentMusicSource.Get()) current->Stop();
    }
}

void AudioManager::SetAutoStartMusic(bool autoStart) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Starts nothing by itself; the flag is read in OnStart and when music is enabled.
    autoStartMusic = autoStart;
}

// The returned source is cancelled either by its own Cancel or by the component's destroy token,
// so a routine waiting on its token ends in both cases.
std::shared_ptr<CancellationTokenSource> AudioManager::LinkedToDestroy() {
    return CancellationTokenSource::CreateLinked({DestroyCancellationToken()});
}

}  // namespace game
