/*
 * Turns WAV data into clips of interleaved 32-bit float samples. LoadWavFile reads a whole file
 * and hands its bytes to FromWav, which has SDL parse and convert them. The result goes through
 * the constructor, so its checks on channels, rate and whole frames hold for decoded clips too.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace engine::audio {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels, int sampleRate)
    : _name(std::move(name)), _samples(std::move(samples)), _channels(channels), _sampleRate(sampleRate) {
    if (channels != 1 && channels != 2) {
        throw std::invalid_argument("An audio clip has one or two channels, not " + std::to_string(channels));
    }
    if (sampleRate < 1) throw std::invalid_argument("An audio clip's sample rate must be positive");
    // The channel check must come first, or zero channels would divide by zero here. Seven floats
    // in stereo leave 7 % 2 = 1 and are refused.
    if (_samples.size() % static_cast<std::size_t>(channels) != 0) {
        throw std::invalid_argument("An audio clip's samples must fill whole frames");
    }
    // The parameter was moved from above, so the key is taken from the member.
    SetKey(_name);
}

std::shared_ptr<AudioClip> AudioClip::FromWav(std::string name, std::string_view bytes) {
    auto fail = [&](const std::string& why) {
        return std::runtime_error("Could not decode the sound '" + name + "': " + why);
    };
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) throw fail(SDL_GetError());
    SDL_AudioSpec format{};
    Uint8* raw = nullptr;
    Uint32 rawLength = 0;
    // The 1 lets SDL close rw on success and failure alike.
    if (!SDL_LoadWAV_RW(rw, 1, &format, &raw, &rawLength)) throw fail(SDL_GetError());

    const int channels = format.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    int needed = SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_F32SYS,
                                   static_cast<Uint8>(channels), format.freq);
    if (needed < 0) {
        SDL_FreeWAV(raw);
        throw fail(SDL_GetError());
    }
    // SDL converts in place, so the buffer needs room for the largest stage: rawLength times
    // len_mult.
    std::vector<Uint8> buffer(static_cast<std::size_t>(rawLength) * static_cast<std::size_t>(cvt.len_mult));
    std::memcpy(buffer.data(), raw, rawLength);
    SDL_FreeWAV(raw);
    std::size_t length = rawLength;
    // Zero means the data already has the wanted format and is used as loaded.
    if (needed > 0) {
        cvt.buf = buffer.data();
        cvt.len = static_cast<int>(rawLength);
        if (SDL_ConvertAudio(&cvt) != 0) throw fail(SDL_GetError());
        length = static_cast<std::size_t>(cvt.len_cvt);
    }
    std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(channels);
    // The division drops a partial last frame: 20 bytes of stereo give 20 / 8 = 2 frames, or 4
    // floats.
    std::vector<float> samples((length / frameBytes) * static_cast<std::size_t>(channels));
    std::memcpy(samples.data(), buffer.data(), samples.size() * sizeof(float));
    return std::make_shared<AudioClip>(std::move(name), std::move(samples), channels, format.freq);
}

std::shared_ptr<AudioClip> AudioClip::LoadWavFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Could not read the sound file '" + path + "'");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return FromWav(path, bytes);
}

}  // namespace engine::audio
