/*
 * Computes clips from waveforms and joins existing ones. The full Tone does the synthesis: each
 * sample is a waveform value, low-pass filtered, then scaled by the volume and the envelope. The
 * short Tone and NoiseBurst only fill in a ToneSpec for it. Mix and Concat both go through
 * Combine, which lays clips over each other or end to end.
 */
#include "engine/audio/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine::audio {
namespace {
constexpr double kTwoPi = 6.283185307179586;

// Level of the envelope at time t of a clip `duration` long.
float EnvelopeLevel(const Envelope& e, float t, float duration) {
    float attack = std::max(e.attack, 0.f), decay = std::max(e.decay, 0.f),
          release = std::max(e.release, 0.f);
    float sustain = std::clamp(e.sustain, 0.f, 1.f);
    float sum = attack + decay + release;
    // Phases too long for the clip shrink in proportion. With 0.1, 0.1 and 0.2 s in a clip of 0.2
    // s, k is 0.5 and they become 0.05, 0.05 and 0.1 s.
    if (sum > duration && sum > 0) {
        float k = duration / sum;
        attack *= k;
        decay *= k;
        release *= k;
    }
    // The strict comparisons also guard the divisions: a phase of zero length is never entered.
    if (t < attack) return t / attack;
    // Falls in a line from 1 to the sustain level; with a sustain of 0.5, half-way through the
    // decay gives 0.75.
    if (t < attack + decay) return 1.f - (1.f - sustain) * (t - attack) / decay;
    if (t < duration - release) return sustain;
    return release > 0 ? sustain * std::max(0.f, duration - t) / release : 0.f;
}

// xorshift32: small, fast and the same everywhere.
float NextNoise(std::uint32_t& state) {
    // A state of zero would stay zero for good, so callers must start from another value.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Maps the 32-bit range to -1 to 1; a state of 2147483648 gives 0.
    return static_cast<float>(state) / 2147483648.f - 1.f;
}

std::shared_ptr<AudioClip> Combine(std::string name,
                                   const std::vector<std::shared_ptr<const AudioClip>>& clips, bool layered) {
    int channels = 0, rate = 0;
    std::size_t frames = 0;
    for (const auto& clip : clips) {
        if (!clip) continue;
        // The first clip that is not null sets the format. Nothing is resampled here, so the
        // others must match it.
        if (channels == 0) {
            channels = clip->Channels();
            rate = clip->SampleRate();
        } else if (clip->Channels() != channels || clip->SampleRate() != rate) {
            throw std::invalid_argument("Clips combined into '" + name +
                                        "' must share channels and sample rate");
        }
        // Clips of 100 and 300 frames need 300 when layered and 400 end to end.
        frames = layered ? std::max(frames, clip->FrameCount()) : frames + clip->FrameCount();
    }
    // With no clip to take a format from, the result is an empty clip in the constructor's default
    // one.
    if (channels == 0) return std::make_shared<AudioClip>(std::move(name), std::vector<float>{});
    std::vector<float> out(frames * static_cast<std::size_t>(channels), 0.f);
    std::size_t at = 0;
    for (const auto& clip : clips) {
        if (!clip) continue;
        const auto& samples = clip->Samples();
        // When layered, the write position stays at 0 and the clips add up; otherwise it moves on
        // past each clip.
        for (std::size_t i = 0; i < samples.size(); ++i) out[at + i] += samples[i];
        if (!layered) at += samples.size();
    }
    // Layers can add up beyond full scale: 0.8 + 0.7 = 1.5 is cut to 1.
    for (float& s : out) s = std::clamp(s, -1.f, 1.f);
    return std::make_shared<AudioClip>(std::move(name), std::move(out), channels, rate);
}
}  // namespace

std::shared_ptr<AudioClip> ClipSynth::Tone(std::string name, const ToneSpec& tone) {
    // Written as a negation so that a NaN is refused as well.
    if (!(tone.duration >= 0) || tone.duration > kMaxDuration) {
        throw std::invalid_argument("The synthesized clip '" + name + "' needs a duration between 0 and " +
                                    std::to_string(static_cast<int>(kMaxDuration)) + " s");
    }
    if (tone.waveform != Waveform::Noise && !(tone.frequency > 0)) {
        throw std::invalid_argument("The synthesized tone '" + name + "' needs a positive frequency");
    }
    const int rate = AudioClip::kDefaultSampleRate;
    const auto count = static_cast<std::size_t>(std::lround(static_cast<double>(tone.duration) * rate));
    // Without a positive end frequency the pitch stays constant.
    const double endFrequency = tone.endFrequency > 0 ? tone.endFrequency : tone.frequency;
    const float volume = std::clamp(tone.volume, 0.f, 1.f);
    // Kept below 1, where the filter would never leave its starting value of 0.
    const float smoothing = std::clamp(tone.lowPass, 0.f, 0.999f);
    // NextNoise cannot work from zero, so a seed of 0 gives the same noise as 1.
    std::uint32_t noise = tone.seed != 0 ? tone.seed : 1;
    float filtered = 0;
    double phase = 0;

    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Runs from 0 at the first sample to exactly 1 at the last, so a sweep from 440 to 880 is
        // at 660 half-way. A single sample would divide by zero.
        const double progress = count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0.0;
        const double frequency = tone.frequency + (endFrequency - tone.frequency) * progress;
        float wave = 0;
        switch (tone.waveform) {
            case Waveform::Sine:
                wave = static_cast<float>(std::sin(kTwoPi * phase));
                break;
            case Waveform::Square:
                wave = phase < 0.5 ? 1.f : -1.f;
                break;
            case Waveform::Triangle:
                // Starts at 1, reaches -1 at phase 0.5 and climbs back.
                wave = static_cast<float>(4.0 * std::abs(phase - 0.5) - 1.0);
                break;
            case Waveform::Saw:
                wave = static_cast<float>(2.0 * phase - 1.0);
                break;
            case Waveform::Noise:
                wave = NextNoise(noise);
                break;
        }
        // Moves part of the way to the new value: a smoothing of 0.9 covers a tenth of the
        // distance per sample, which dulls the high frequencies.
        filtered = smoothing > 0 ? filtered + (wave - filtered) * (1.f - smoothing) : wave;
        // The phase counts cycles and is summed step by step, so a changing frequency bends the
        // wave without jumps. Only its fraction is kept, as the waveforms expect 0 to 1.
        phase += frequency / rate;
        phase -= std::floor(phase);
        samples[i] = filtered * volume * EnvelopeLevel(tone.envelope, static_cast<float>(t), tone.duration);
    }
    return std::make_shared<AudioClip>(std::move(name), std::move(samples));
}

std::shared_ptr<AudioClip> ClipSynth::Tone(std::string name, float frequency, float duration,
                                           Waveform waveform, float volume) {
    ToneSpec tone;
    tone.waveform = waveform;
    tone.frequency = frequency;
    tone.duration = duration;
    tone.volume = volume;
    return Tone(std::move(name), tone);
}

std::shared_ptr<AudioClip> ClipSynth::NoiseBurst(std::string name, float duration, float volume,
                                                 float lowPass, std::uint32_t seed) {
    ToneSpec tone;
    tone.waveform = Waveform::Noise;
    tone.duration = duration;
    tone.volume = volume;
    tone.lowPass = lowPass;
    tone.seed = seed;
    // Decay and release scale with the duration and take nine tenths of it. Below 0.02 s the fixed
    // attack no longer fits, and EnvelopeLevel squeezes all three.
    tone.envelope = Envelope{0.002f, duration * 0.3f, 0.3f, duration * 0.6f};
    return Tone(std::move(name), tone);
}

std::shared_ptr<AudioClip> ClipSynth::Mix(std::string name,
                                          const std::vector<std::shared_ptr<const AudioClip>>& layers) {
    return Combine(std::move(name), layers, true);
}

std::shared_ptr<AudioClip> ClipSynth::Concat(std::string name,
                                             const std::vector<std::shared_ptr<const AudioClip>>& parts) {
    return Combine(std::move(name), parts, false);
}

}  // namespace engine::audio
