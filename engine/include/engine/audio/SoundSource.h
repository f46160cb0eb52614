#pragma once
// SoundSource: the component that plays one clip at a time, with its volume, pitch and loop flag.
// Its playback clock advances with real (unscaled) time times the pitch, kept by the running
// AudioSystem whatever the backend, so a silent run ends sounds exactly when an audible one does.
// A source does not play on its own: Play starts it from the beginning (again, when it already
// plays). It stops when the clip ends (unless looping), on Stop, when it is hidden (object made
// inactive or component disabled) and when destroyed. Paused sources keep their place and do not
// count as playing. Play without a running AudioSystem, without a clip, or while the source is not
// active logs a warning and does nothing. Main thread only.
#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine::audio {

class AudioSystem;

class SoundSource : public Component {
  public:
    static constexpr float kMinPitch = 0.05f;
    static constexpr float kMaxPitch = 4.f;

    SoundSource() = default;
    ~SoundSource() override;

    // A new clip stops the source.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    const std::shared_ptr<const AudioClip>& Clip() const { return _clip; }
    // In [0, 1]; the playing voice follows at once.
    float Volume() const { return _volume; }
    void SetVolume(float volume);
    // Speed factor, clamped to [kMinPitch, kMaxPitch]; a playing voice goes on from where it is.
    float Pitch() const { return _pitch; }
    void SetPitch(float pitch);
    bool Loop() const { return _loop; }
    void SetLoop(bool loop);

    void Play();
    void Stop();
    void Pause();
    void UnPause();

    bool IsPlaying() const { return _playing && !_paused; }
    bool IsPaused() const { return _playing && _paused; }
    // Seconds into the clip.
    float Time() const { return static_cast<float>(_time); }

  protected:
    void OnHide() override;
    void OnDestroy() override;

  private:
    friend class AudioSystem;
    // Called by the system with the frame's unscaled delta; runs nothing but its own Stop at the end
    // of a clip (the system walks its list in place, relying on it).
    void Advance(float seconds);
    void StartVoice();
    void StopVoice();
    float EffectiveVolume() const;

    std::shared_ptr<const AudioClip> _clip;
    float _volume = 1;
    float _pitch = 1;
    bool _loop = false;
    bool _playing = false;
    bool _paused = false;
    double _time = 0;
    AudioSystem* _system = nullptr;  // set while playing
    VoiceId _voice = 0;
};

}  // namespace engine::audio
