// The SDL_mixer backend. Each voice is a mixer channel playing a chunk converted (with SDL's
// resampler) to the device's format; the pitch is a change of the source rate, so it changes speed
// and tone together. Chunks for whole clips are cached per clip and pitch while the clip lives.
// The device is opened for 32-bit float samples, which the mixer sums without clipping; the sum
// then passes a peak limiter (on the device's thread) before it reaches the device, so a burst of
// effects never goes beyond full scale.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/PeakLimiter.h"
#include "engine/log/DebugLog.h"

namespace engine::audio {
namespace {

// The limit on voices at one time; when all channels are busy, Play returns 0.
constexpr int kChannels = 32;

// Ties the mixer's handle to the samples it points at. The handle does not own them, so copying is
// forbidden, and the destructor frees the handle before the vector goes.
struct Chunk {
    std::vector<Uint8> data;
    Mix_Chunk* chunk = nullptr;
    Chunk() = default;
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;
    ~Chunk() {
        if (chunk) Mix_FreeChunk(chunk);
    }
};

// Maps voice ids to mixer channels. _voices and _channelVoice describe the same pairs and must
// change together. A sound that ends by itself is noticed only in Update, or when Play takes its
// channel again. Ids are not handed out twice, so a call with the id of a forgotten voice finds
// nothing and does nothing.
class MixerBackend final : public IAudioBackend {
  public:
    MixerBackend() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            throw std::runtime_error(std::string("Could not start the audio system: ") + SDL_GetError());
        }
        if (Mix_OpenAudio(44100, AUDIO_F32SYS, 2, 1024) != 0) {
            // Copied before the clean-up, which could replace the error text. The clean-up is
            // needed here because no destructor runs when a constructor throws.
            std::string why = Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            throw std::runtime_error("Could not open the audio device: " + why);
        }
        Uint16 format = 0;
        // The device may open with another rate or channel count than asked for; Convert aims at
        // these values.
        Mix_QuerySpec(&_rate, &format, &_channels);
        Mix_AllocateChannels(kChannels);
        _channelVoice.assign(kChannels, 0);
        if (format == AUDIO_F32SYS) {
            _limiter = std::make_unique<PeakLimiter>(_rate, _channels);
            // Registered under the mixer's lock: from here on the device's thread owns the limiter.
            Mix_SetPostMix(&MixerBackend::Limit, _limiter.get());
        } else {
            log::DebugLog::Warning("The audio device does not mix in floating point; loud bursts may clip");
        }
    }

    ~MixerBackend() override {
        // The order matters: the hook goes first, so the device's thread lets go of the limiter,
        // then all channels halt, so no chunk is being read when it is freed. The chunks are freed
        // while the mixer is still open.
        Mix_SetPostMix(nullptr, nullptr);
        Mix_HaltChannel(-1);
        _voices.clear();
        _cache.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::string_view Name() const override { return "SDL_mixer"; }

    VoiceId Play(const std::shared_ptr<const AudioClip>& clip, float volume, float pitch, bool loop,
                 float offsetSeconds) override {
        if (!clip || clip->FrameCount() == 0) return 0;
        int channel = FreeChannel();
        if (channel < 0) return 0;
        std::shared_ptr<Chunk> chunk = ChunkFor(clip, pitch, loop, offsetSeconds);
        if (!chunk) return 0;
        // The volume first, so that the voice never sounds at the channel's previous one.
        Mix_Volume(channel, ToMixerVolume(volume));
        // -1 repeats without end, 0 plays the chunk once.
        if (Mix_PlayChannel(channel, chunk->chunk, loop ? -1 : 0) < 0) {
            log::DebugLog::Warning(std::string("A sound could not start: ") + Mix_GetError());
            return 0;
        }
        // Counts up before use, so the first id is 1 and 0 stays free to mean no voice.
        VoiceId id = ++_lastVoice;
        // The channel's last voice may have ended since the latest Update. If its entry stayed, a
        // Stop with the old id would halt the new sound.
        if (VoiceId old = _channelVoice[static_cast<std::size_t>(channel)]) _voices.erase(old);
        _channelVoice[static_cast<std::size_t>(channel)] = id;
        _voices[id] = Voice{channel, std::move(chunk)};
        return id;
    }

    void Stop(VoiceId id) override {
        auto it = _voices.find(id);
        if (it == _voices.end()) return;
        // Halted before Forget, which may drop the last reference to the samples being played.
        Mix_HaltChannel(it->second.channel);
        Forget(it);
    }

    void SetPaused(VoiceId id, bool paused) override {
        auto it = _voices.find(id);
        if (it == _voices.end()) return;
        if (paused) {
            Mix_Pause(it->second.channel);
        } else {
            Mix_Resume(it->second.channel);
        }
    }

    void SetVolume(VoiceId id, float volume) override {
        auto it = _voices.find(id);
        if (it != _voices.end()) Mix_Volume(it->second.channel, ToMixerVolume(volume));
    }

    void Update() override {
        for (auto it = _voices.begin(); it != _voices.end();) {
            if (Mix_Playing(it->second.channel)) {
                ++it;
            } else {
                it = Forget(it);
            }
        }
        // Dropping an entry does not cut off a sound still playing, since its voice holds the
        // chunk too.
        std::erase_if(_cache, [](const auto& entry) { return entry.second.clip.expired(); });
    }

  private:
    // Called on the device's thread with the finished mix, which it changes in place. The length
    // comes in bytes: 8192 bytes of stereo floats are 8192 / 4 / 2 = 1024 frames.
    static void SDLCALL Limit(void* limiter, Uint8* stream, int bytes) {
        auto* self = static_cast<PeakLimiter*>(limiter);
        const auto frames = static_cast<std::size_t>(bytes) / sizeof(float) / self->Channels();
        self->Process(reinterpret_cast<float*>(stream), frames);
    }

    // Shares the chunk, so the samples live as long as the mixer may read them.
    struct Voice {
        int channel;
        std::shared_ptr<Chunk> chunk;
    };
    // The weak pointer keeps the cache from holding clips alive; once it expires, Update removes
    // the entry.
    struct Cached {
        std::weak_ptr<const AudioClip> clip;
        std::shared_ptr<Chunk> chunk;
    };

    // The mixer's scale ends at 128, so 0.5 becomes 64.
    static int ToMixerVolume(float volume) {
        return static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
    }

    // Takes the voice out of both tables and returns the next entry, which lets Update erase while
    // it walks the map.
    std::unordered_map<VoiceId, Voice>::iterator Forget(std::unordered_map<VoiceId, Voice>::iterator it) {
        _channelVoice[static_cast<std::size_t>(it->second.channel)] = 0;
        return _voices.erase(it);
    }

    // A channel that neither plays nor is paused (paused channels count as playing).
    int FreeChannel() const {
        for (int channel = 0; channel < kChannels; ++channel) {
            if (!Mix_Playing(channel)) return channel;
        }
        return -1;
    }

    std::shared_ptr<Chunk> ChunkFor(const std::shared_ptr<const AudioClip>& clip, float pitch, bool loop,
                                    float offsetSeconds) {
        // Half a second at 44100 Hz is frame 22050. A negative offset counts as 0, and one past
        // the end is cut to the frame count.
        auto offsetFrames = static_cast<std::size_t>(
            std::max(0.0, std::floor(static_cast<double>(offsetSeconds) * clip->SampleRate())));
        offsetFrames = std::min(offsetFrames, clip->FrameCount());
        if (offsetFrames == 0) {
            auto key = std::make_pair(clip.get(), pitch);
            auto found = _cache.find(key);
            // The address alone proves nothing, as a new clip can be allocated where a dead one
            // was. The weak pointer then no longer matches, and the entry is replaced below.
            if (found != _cache.end() && found->second.clip.lock() == clip) return found->second.chunk;
            auto chunk = Convert(*clip, pitch, clip->Samples());
            if (chunk) _cache[key] = Cached{clip, chunk};
            return chunk;
        }
        // From the offset on; a loop goes on with the part before it, so that it turns seamlessly.
        const auto& all = clip->Samples();
        auto split = all.begin() +
                     static_cast<std::ptrdiff_t>(offsetFrames * static_cast<std::size_t>(clip->Channels()));
        std::vector<float> samples(split, all.end());
        // Frames 0 1 2 3 with an offset of 1 become 1 2 3 0. This also means that each later round
        // starts from the offset, not from the clip's own beginning.
        if (loop) samples.insert(samples.end(), all.begin(), split);
        // An offset at the end without a loop leaves nothing to play.
        if (samples.empty()) return nullptr;
        return Convert(*clip, pitch, samples);
    }

    std::shared_ptr<Chunk> Convert(const AudioClip& clip, float pitch, const std::vector<float>& samples) {
        // Claiming a higher source rate makes the sound shorter and higher: at pitch 2 a 44100 Hz
        // clip is read as 88200 Hz and lasts half as long. The minimum of 1 keeps a tiny pitch
        // from rounding to a rate of zero.
        int sourceRate =
            std::max(1, static_cast<int>(std::lround(clip.SampleRate() * static_cast<double>(pitch))));
        SDL_AudioStream* stream =
            SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(clip.Channels()), sourceRate, AUDIO_F32SYS,
                               static_cast<Uint8>(_channels), _rate);
        if (!stream) {
            log::DebugLog::Warning(std::string("A sound could not be converted: ") + SDL_GetError());
            return nullptr;
        }
        auto chunk = std::make_shared<Chunk>();
        // The flush pushes out what the resampler holds back; without it the end of the sound
        // would be missing.
        bool ok = SDL_AudioStreamPut(stream, samples.data(),
                                     static_cast<int>(samples.size() * sizeof(float))) == 0 &&
                  SDL_AudioStreamFlush(stream) == 0;
        if (ok) {
            chunk->data.resize(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream)));
            int got = SDL_AudioStreamGet(stream, chunk->data.data(), static_cast<int>(chunk->data.size()));
            ok = got >= 0;
            if (ok) chunk->data.resize(static_cast<std::size_t>(got));
        }
        SDL_FreeAudioStream(stream);
        if (!ok || chunk->data.empty()) return nullptr;
        // The mixer keeps a pointer to these bytes and makes no copy, so the vector must not be
        // resized from here on.
        chunk->chunk = Mix_QuickLoad_RAW(chunk->data.data(), static_cast<Uint32>(chunk->data.size()));
        if (!chunk->chunk) return nullptr;
        return chunk;
    }

    int _rate = 44100;
    int _channels = 2;
    // The device's thread uses it through a plain pointer, so it must outlive the post-mix hook.
    std::unique_ptr<PeakLimiter> _limiter;
    VoiceId _lastVoice = 0;
    std::unordered_map<VoiceId, Voice> _voices;
    // Indexed by channel; 0 marks a channel without a voice.
    std::vector<VoiceId> _channelVoice;
    // The clip pointer in the key is only compared, so it may outlast its clip until the next
    // Update.
    std::map<std::pair<const AudioClip*, float>, Cached> _cache;
};

}  // namespace

std::unique_ptr<IAudioBackend> CreateMixerBackend() {
    return std::make_unique<MixerBackend>();
}

// A missing device is not fatal: the mixer's constructor throws, and the silent backend takes over
// after a warning.
std::unique_ptr<IAudioBackend> CreateDefaultBackend() {
    try {
        return CreateMixerBackend();
    } catch (const std::exception& e) {
        log::DebugLog::Warning(std::string(e.what()) + "; playing without sound");
        return CreateSilentBackend();
    }
}

}  // namespace engine::audio
