/*
 * Stands in for a sound device: it hands out voice ids and plays nothing, so sources keep their
 * usual course without audio hardware.
 */
#include <string_view>

#include "engine/audio/AudioBackend.h"

namespace engine::audio {
namespace {

// Every voice "plays"; the AudioSystem's clocks say when it ends.
class SilentBackend final : public IAudioBackend {
  public:
    std::string_view Name() const override { return "silent"; }
    VoiceId Play(const std::shared_ptr<const AudioClip>& clip, float, float, bool, float) override {
        // The first id is 1, since 0 tells the caller that no voice started.
        return clip ? ++_lastVoice : 0;
    }
    void Stop(VoiceId) override {}
    void SetPaused(VoiceId, bool) override {}
    void SetVolume(VoiceId, float) override {}

  private:
    VoiceId _lastVoice = 0;
};

}  // namespace

std::unique_ptr<IAudioBackend> CreateSilentBackend() {
    return std::make_unique<SilentBackend>();
}

}  // namespace engine::audio
