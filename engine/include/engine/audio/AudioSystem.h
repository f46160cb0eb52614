#pragma once
// AudioSystem: the frame-loop system behind sound sources. It owns the backend, advances the
// clocks of playing sources by each frame's unscaled delta at the start of the frame (before any
// hook looks at them), and applies the listener volume. It adds itself to the loop on construction
// and leaves it on destruction; the newest live system is the one sources play through.
//
//   audio::AudioSystem audio(loop, options.headless ? audio::CreateSilentBackend()
//                                                   : audio::CreateDefaultBackend());
//
// At the loop's shutdown, or when destroyed, it stops every source. Main thread only.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/loop/FrameLoop.h"

namespace engine::audio {

class SoundSource;

class AudioSystem final : public loop::IFrameSystem {
  public:
    AudioSystem(loop::FrameLoop& loop, std::unique_ptr<IAudioBackend> backend);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    static AudioSystem* Current();

    IAudioBackend& Backend() { return *_backend; }
    std::size_t PlayingCount() const { return _sources.size(); }

    void OnPlatformEvents() override;
    void OnShutdown() override;
    // Advances every playing source by `seconds` (what each frame does with its unscaled delta).
    void Advance(float seconds);

  private:
    friend class SoundSource;
    void Register(SoundSource* source);
    void Unregister(SoundSource* source);
    void StopAll();
    void Detach();
    void ApplyListenerVolume();
    friend class AudioListener;

    loop::FrameLoop* _loop;
    std::unique_ptr<IAudioBackend> _backend;
    std::vector<SoundSource*> _sources;  // the playing and paused ones
    AudioSystem* _previous = nullptr;
};

}  // namespace engine::audio
