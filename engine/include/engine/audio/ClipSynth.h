#pragma once
// ClipSynth: short synthesized clips for game sounds (blips, hits, sweeps, noise bursts), mono at
// AudioClip::kDefaultSampleRate. Deterministic: the same tone description always gives the same samples
// (noise comes from its own seed, not from the game's random source). Any thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine::audio {

enum class Waveform { Sine, Square, Triangle, Saw, Noise };

// Attack, decay and release in seconds, sustain as a level in [0, 1]. When attack + decay +
// release exceed the clip, the three are shortened in proportion.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.7f;
    float release = 0.05f;
};

struct ToneSpec {
    Waveform waveform = Waveform::Sine;
    float frequency = 440;   // Hz at the start
    float endFrequency = 0;  // Hz at the end, sliding linearly; 0: no slide
    float duration = 0.2f;   // seconds, at most kMaxDuration
    float volume = 0.5f;     // peak level in [0, 1]
    Envelope envelope{};
    float lowPass = 0;       // 0 (none) to 1 (heaviest): smooths noise into a thud
    std::uint32_t seed = 1;  // noise only
};

class ClipSynth {
  public:
    static constexpr float kMaxDuration = 30;

    // std::invalid_argument for a negative or too long duration, or a tone without a positive
    // frequency.
    static std::shared_ptr<AudioClip> Tone(std::string name, const ToneSpec& tone);
    static std::shared_ptr<AudioClip> Tone(std::string name, float frequency, float duration,
                                           Waveform waveform = Waveform::Sine, float volume = 0.5f);
    // White noise (optionally smoothed) under a short percussive envelope.
    static std::shared_ptr<AudioClip> NoiseBurst(std::string name, float duration, float volume = 0.5f,
                                                 float lowPass = 0, std::uint32_t seed = 1);
    // Layers summed (clipped to [-1, 1]) or parts one after another. All must share channels and
    // rate (std::invalid_argument otherwise); null entries are skipped.
    static std::shared_ptr<AudioClip> Mix(std::string name,
                                          const std::vector<std::shared_ptr<const AudioClip>>& layers);
    static std::shared_ptr<AudioClip> Concat(std::string name,
                                             const std::vector<std::shared_ptr<const AudioClip>>& parts);
};

}  // namespace engine::audio
