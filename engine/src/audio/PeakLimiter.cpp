#include "engine/audio/PeakLimiter.h"

#include <algorithm>
#include <cmath>

namespace engine::audio {

PeakLimiter::PeakLimiter(int sampleRate, int channels, Settings settings)
    : _settings(settings), _channels(std::max(1, channels)) {
    const double rate = std::max(1, sampleRate);
    _lookAhead =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(settings.lookAheadSeconds * rate)));
    _hold = static_cast<std::size_t>(std::lround(std::max(0.0f, settings.holdSeconds) * rate));
    // Exponential recovery: 1 - 1/e of the way back within the release time.
    _release = static_cast<float>(1.0 - std::exp(-1.0 / (std::max(1e-4f, settings.releaseSeconds) * rate)));
    _delay.assign((_lookAhead + 1) * static_cast<std::size_t>(_channels), 0.0f);
    _required.assign(_lookAhead + 1, 1.0f);
}

void PeakLimiter::Process(float* samples, std::size_t frames) {
    const std::size_t slots = _lookAhead + 1;
    const auto channels = static_cast<std::size_t>(_channels);
    const float ceiling = _settings.ceiling;
    for (std::size_t f = 0; f < frames; ++f) {
        float* frame = samples + f * channels;
        // The incoming frame joins the window, after the headroom.
        float peak = 0;
        float* slot = &_delay[_head * channels];
        for (std::size_t c = 0; c < channels; ++c) {
            float x = frame[c] * _settings.headroom;
            if (!std::isfinite(x)) x = 0;
            slot[c] = x;
            peak = std::max(peak, std::abs(x));
        }
        const float required = peak > ceiling ? ceiling / peak : 1.0f;
        _loud += (required < 1.0f) - (_required[_head] < 1.0f);
        _required[_head] = required;

        // The oldest frame of the window goes out. Its gain ramps toward each later frame's limit
        // so that the gain is there when that frame's turn comes; its own limit holds exactly.
        const std::size_t out = (_head + 1) % slots;
        float target = 1.0f;
        float needed = 1.0f;
        for (std::size_t j = 0; _loud > 0 && j < slots; ++j) {
            const float r = _required[(out + j) % slots];
            if (r >= 1.0f) continue;
            needed = std::min(needed, r);
            const float ramped = r + (1.0f - r) * static_cast<float>(j) / static_cast<float>(_lookAhead);
            target = std::min(target, ramped);
        }
        if (target < _gain) {
            _gain = target;
            _held = _hold;
        } else {
            // Frames about as loud as the gain allows are still coming: keep holding.
            if (needed < 1.0f && needed <= _gain * 1.02f) _held = _hold;
            if (_held > 0) {
                --_held;
            } else {
                _gain = std::min(target, _gain + (1.0f - _gain) * _release);
            }
        }
        const float* leaving = &_delay[out * channels];
        for (std::size_t c = 0; c < channels; ++c)
            frame[c] = std::clamp(leaving[c] * _gain, -ceiling, ceiling);
        _head = out;
    }
}

}  // namespace engine::audio
