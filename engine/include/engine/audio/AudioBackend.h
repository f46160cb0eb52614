#pragma once
// IAudioBackend: where sound sources' voices actually sound. The AudioSystem keeps every source's
// playback clock itself, the same for every backend; a backend only makes (or does not make) the
// noise. Two exist: the SDL_mixer device, and a silent one for headless runs and tests.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/audio/AudioClip.h"

namespace engine::audio {

using VoiceId = std::uint64_t;  // 0: no voice

class IAudioBackend {
  public:
    virtual ~IAudioBackend() = default;
    virtual std::string_view Name() const = 0;

    // Starts `clip` `offsetSeconds` into it, at `pitch` (a speed factor) and `volume` in [0, 1];
    // a looping voice goes round for ever from there. Returns 0 when it cannot sound (no free
    // channel); the caller's clock runs on regardless.
    virtual VoiceId Play(const std::shared_ptr<const AudioClip>& clip, float volume, float pitch, bool loop,
                         float offsetSeconds) = 0;
    // Unknown or finished voices are ignored.
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetPaused(VoiceId voice, bool paused) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    // Once per frame: lets the backend reclaim finished voices.
    virtual void Update() {}
};

// Makes no sound; hands out voice ids.
std::unique_ptr<IAudioBackend> CreateSilentBackend();
// The default audio device through SDL_mixer; std::runtime_error when it cannot be opened.
std::unique_ptr<IAudioBackend> CreateMixerBackend();
// The mixer device, or the silent backend (with a warning in the debug log) when it cannot open.
std::unique_ptr<IAudioBackend> CreateDefaultBackend();

}  // namespace engine::audio
