/*
 * Plays one clip for a scene object and keeps its own clock. Play registers with the current
 * AudioSystem and starts a backend voice; the system then calls Advance, which wraps or stops the
 * source at the clip's end. The clock does not need a voice, so a source that got none still ends
 * on time. A set _system means the source is registered, and StopVoice undoes both together.
 */
#include "engine/audio/SoundSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/MainThread.h"
#include "engine/core/SceneObject.h"
#include "engine/log/DebugLog.h"

namespace engine::audio {

SoundSource::~SoundSource() {
    StopVoice();
}

void SoundSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (clip == _clip) return;
    // Stopped while the old clip is still set; the new one waits for a call to Play.
    Stop();
    _clip = std::move(clip);
}

void SoundSource::SetVolume(float volume) {
    ENGINE_ASSERT_MAIN_THREAD();
    _volume = std::isfinite(volume) ? std::clamp(volume, 0.f, 1.f) : 0.f;
    if (_system && _voice) _system->Backend().SetVolume(_voice, EffectiveVolume());
}

void SoundSource::SetPitch(float pitch) {
    float clamped = std::isfinite(pitch) ? std::clamp(pitch, kMinPitch, kMaxPitch) : 1.f;
    if (clamped == _pitch) return;
    _pitch = clamped;
    if (_playing) StartVoice();  // the voice goes on from where it is, at the new speed
}

void SoundSource::SetLoop(bool loop) {
    if (loop == _loop) return;
    _loop = loop;
    // The backend takes the loop flag only when a voice starts, so a playing one is replaced at
    // the current time.
    if (_playing) StartVoice();
}

void SoundSource::Play() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!_clip) {
        log::DebugLog::Warning("A sound source on '" + Owner().Name() + "' has no clip to play");
        return;
    }
    if (!IsActiveAndEnabled()) {
        log::DebugLog::Warning("A sound source on '" + Owner().Name() + "' is not active and cannot play");
        return;
    }
    AudioSystem* system = AudioSystem::Current();
    if (!system) {
        log::DebugLog::Warning("No audio system is running; the sound '" + _clip->Name() + "' is not played");
        return;
    }
    // A voice id means something only to the backend that gave it, so the old system is left
    // before joining the new one.
    if (_system && _system != system) StopVoice();
    if (!_system) {
        _system = system;
        _system->Register(this);
    }
    _playing = true;
    _paused = false;
    _time = 0;
    StartVoice();
}

void SoundSource::Stop() {
    ENGINE_ASSERT_MAIN_THREAD();
    _playing = false;
    _paused = false;
    _time = 0;
    StopVoice();
}

void SoundSource::Pause() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!_playing || _paused) return;
    _paused = true;
    if (_system && _voice) _system->Backend().SetPaused(_voice, true);
}

void SoundSource::UnPause() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!_playing || !_paused) return;
    _paused = false;
    if (_system && _voice) _system->Backend().SetPaused(_voice, false);
}

void SoundSource::OnHide() {
    Stop();
}

void SoundSource::OnDestroy() {
    Stop();
}

void SoundSource::Advance(float seconds) {
    if (!_playing || _paused || !_clip) return;
    // Counts in seconds of the clip: 0.1 s at pitch 2 moves it by 0.2.
    _time += static_cast<double>(seconds) * _pitch;
    double length = _clip->Length();
    if (_time < length) return;
    if (_loop && length > 0) {
        // Keeps the overshoot, so 1.25 s in a clip of 1 s goes on at 0.25. The length check above
        // avoids a remainder by zero.
        _time = std::fmod(_time, length);
    } else {
        Stop();
    }
}

void SoundSource::StartVoice() {
    if (!_system) return;
    IAudioBackend& backend = _system->Backend();
    if (_voice) backend.Stop(_voice);
    _voice = backend.Play(_clip, EffectiveVolume(), _pitch, _loop, static_cast<float>(_time));
    // A new voice starts out running, so a pitch or loop change during a pause must pause it
    // again.
    if (_voice && _paused) backend.SetPaused(_voice, true);
}

// Also leaves the system. A second call returns at once, so the destructor may follow OnDestroy.
void SoundSource::StopVoice() {
    if (!_system) return;
    if (_voice) _system->Backend().Stop(_voice);
    _voice = 0;
    _system->Unregister(this);
    _system = nullptr;
}

float SoundSource::EffectiveVolume() const {
    return _volume * AudioListener::Volume();
}

}  // namespace engine::audio
