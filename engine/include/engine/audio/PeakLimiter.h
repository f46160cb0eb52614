#pragma once
// PeakLimiter: the last stage of the mix, between the summed voices and the device. It scales the
// sum by a fixed headroom, so that a few effects at once pass untouched, and when a frame would
// still go beyond the ceiling it lowers the gain just enough, ramping down over a short look-ahead
// (so the step makes no click) and recovering over the release time. No sample it puts out goes
// beyond the ceiling, whatever comes in. Its output lags its input by LookAheadFrames().
//
// One instance per stream, used from one thread at a time (the audio device's).
#include <cstddef>
#include <vector>

namespace engine::audio {

class PeakLimiter {
  public:
    struct Settings {
        float headroom = 0.7f;  // gain applied to every sample (about -3 dB)
        float ceiling = 0.98f;  // the largest magnitude put out
        float lookAheadSeconds = 0.0015f;
        // A lowered gain holds this long before it recovers, longer than a period of the lowest
        // tones, so that it does not ride up and down with each wave of a loud bass.
        float holdSeconds = 0.025f;
        float releaseSeconds = 0.2f;  // then recovers most of the way to the headroom gain in this
    };

    PeakLimiter(int sampleRate, int channels) : PeakLimiter(sampleRate, channels, Settings{}) {}
    PeakLimiter(int sampleRate, int channels, Settings settings);

    // Limits `frames` frames of interleaved samples in place.
    void Process(float* interleaved, std::size_t frames);

    std::size_t LookAheadFrames() const { return _lookAhead; }
    std::size_t Channels() const { return static_cast<std::size_t>(_channels); }
    // The limiting gain of the last frame put out, on top of the headroom (1: not limiting).
    float Gain() const { return _gain; }

  private:
    Settings _settings;
    int _channels;
    std::size_t _lookAhead;
    std::size_t _hold;             // frames a lowered gain holds
    float _release;                // per-frame share of the way back to a gain of 1
    std::vector<float> _delay;     // the last _lookAhead + 1 frames, after the headroom
    std::vector<float> _required;  // their largest allowed gains
    std::size_t _head = 0;         // where the next frame goes
    std::size_t _held = 0;         // frames left before the gain may recover
    int _loud = 0;                 // frames of the window that need a gain below 1
    float _gain = 1;
};

}  // namespace engine::audio
