#pragma once
// AudioClip: a sound held in memory as interleaved float samples in [-1, 1], mono or stereo, at its
// own sample rate. Clips are immutable once made and shared (std::shared_ptr<const AudioClip>)
// between the sources that play them. Made by loading a WAV file (any encoding SDL reads: PCM,
// float, ADPCM; more than two channels are mixed down to two) or by ClipSynth.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine::audio {

class AudioClip final : public assets::Asset {
  public:
    static constexpr int kDefaultSampleRate = 44100;

    // Throws std::invalid_argument for channels other than 1 or 2, a rate below 1, or a sample
    // count that is not a whole number of frames.
    AudioClip(std::string name, std::vector<float> samples, int channels = 1,
              int sampleRate = kDefaultSampleRate);

    // Decodes a WAV file's bytes; std::runtime_error naming the clip when they are not one.
    static std::shared_ptr<AudioClip> FromWav(std::string name, std::string_view bytes);
    // Reads and decodes a WAV file; std::runtime_error when it cannot be read or decoded.
    static std::shared_ptr<AudioClip> LoadWavFile(const std::string& path);

    const std::string& Name() const { return _name; }
    int Channels() const { return _channels; }
    int SampleRate() const { return _sampleRate; }
    std::size_t FrameCount() const { return _samples.size() / static_cast<std::size_t>(_channels); }
    // Seconds.
    float Length() const { return static_cast<float>(FrameCount()) / static_cast<float>(_sampleRate); }
    const std::vector<float>& Samples() const { return _samples; }

  private:
    std::string _name;
    std::vector<float> _samples;
    int _channels;
    int _sampleRate;
};

}  // namespace engine::audio
