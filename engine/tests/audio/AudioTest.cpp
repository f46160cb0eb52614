/*
 * Checks sound sources driven by a frame loop, clips that are synthesized or decoded from WAV
 * bytes, and a limiter that works on raw sample buffers. A playing source's position advances with
 * the frames and not with a device, so a silent or a recording backend is enough to see when a
 * sound ends. The recording backend keeps what sources ask of it for later inspection, while the
 * mixer backend is tried on SDL's dummy driver. The listener's volume is static, so the shared
 * test world puts it back when it is destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipSynth.h"
#include "engine/audio/PeakLimiter.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Time.h"
#include "engine/log/DebugLog.h"
#include "engine/testing/TestLoop.h"

using namespace engine;
using namespace engine::audio;

namespace {

// A clip of exactly `seconds` of silence.
std::shared_ptr<const AudioClip> Silence(float seconds) {
    // Relies on the clip's defaults of one channel at 44100 Hz: 0.5 s makes 22050 zeros. The
    // fraction is cut off, so 0.125 s becomes 5512 samples, a hair short of the full length.
    return std::make_shared<AudioClip>("silence",
                                       std::vector<float>(static_cast<std::size_t>(seconds * 44100)));
}

// Records what the sources asked of it.
class RecordingBackend final : public IAudioBackend {
  public:
    // One entry per Play call. Entries are never removed, so a test can still look at a voice
    // after it was stopped.
    struct Voice {
        float volume;
        float pitch;
        bool loop;
        float offset;
        bool paused = false;
        bool stopped = false;
    };
    // Owned by the test, because the audio system takes the backend itself away. The vector must
    // outlive the world that plays into it.
    std::vector<Voice>* voices;
    explicit RecordingBackend(std::vector<Voice>* out) : voices(out) {}
    std::string_view Name() const override { return "recording"; }
    VoiceId Play(const std::shared_ptr<const AudioClip>&, float volume, float pitch, bool loop,
                 float offset) override {
        voices->push_back({volume, pitch, loop, offset});
        // The size after the push serves as the id, so the first voice is 1 and no voice gets 0.
        return voices->size();
    }
    void Stop(VoiceId id) override { At(id).stopped = true; }
    void SetPaused(VoiceId id, bool paused) override { At(id).paused = paused; }
    void SetVolume(VoiceId id, float volume) override { At(id).volume = volume; }

  private:
    // Undoes the offset made in Play: id 1 is entry 0. The id must be one that Play returned, as
    // the index is not checked.
    Voice& At(VoiceId id) { return (*voices)[id - 1]; }
};

// A frame loop of 1/8 s frames with an audio system and one source.
struct AudioWorld {
    // Frames of one eighth of a second are exact in binary floating point, so sums such as 0.375
    // carry no rounding and a test can place the end of a sound right on a frame.
    explicit AudioWorld(std::unique_ptr<IAudioBackend> backend = CreateSilentBackend())
        : loop(0.125f), audio(loop.Loop(), std::move(backend)) {
        object = loop.GetScene().CreateObject("speaker");
        source = object->AddComponent<SoundSource>();
    }
    // The listener's volume would otherwise carry over into the next test.
    ~AudioWorld() { AudioListener::SetVolume(1); }
    // Declared first because the audio system is built from it; members are destroyed in reverse,
    // so the system goes before the loop it was given.
    testkit::TestLoop loop;
    AudioSystem audio;
    Handle<SceneObject> object;
    Handle<SoundSource> source;
};

}  // namespace

TEST(Audio, Hello) {
    testkit::TestLoop loop;
    AudioSystem audio(loop.Loop(), CreateSilentBackend());  // CreateDefaultBackend() for real sound
    auto speaker = loop.GetScene().CreateObject("speaker");
    Handle<SoundSource> source = speaker->AddComponent<SoundSource>();
    // A short synthesized blip.
    source->SetClip(ClipSynth::Tone("blip", 880.f, 0.25f, Waveform::Square, 0.4f));
    source->SetVolume(0.8f);
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(loop.RunUntil([&] { return !source->IsPlaying(); }, 60));
    // Playing adds no objects to the scene: the speaker is still the single root.
    EXPECT_EQ(loop.Loop().GetScene().Roots().size(), 1u);
}

struct PlaybackCase {
    const char* name;
    float pitch;
    float timeScale;
    bool loop;
    int frames;  // of 0.125 s, over a 0.5 s clip
    bool playing;
    // Expected position within the clip, not time spent playing: at half speed four frames take
    // 0.5 s but cover 0.25 s of it. A sound that has ended reads 0.
    float time;
};

class SilentPlayback : public ::testing::TestWithParam<PlaybackCase> {};

TEST_P(SilentPlayback, AdvancesWithRealTimeAndPitch) {
    const PlaybackCase& c = GetParam();
    AudioWorld world;
    Time::SetTimeScale(c.timeScale);
    world.source->SetClip(Silence(0.5f));
    world.source->SetPitch(c.pitch);
    world.source->SetLoop(c.loop);
    world.source->Play();
    world.loop.RunFrames(c.frames);
    EXPECT_EQ(world.source->IsPlaying(), c.playing);
    EXPECT_FLOAT_EQ(world.source->Time(), c.time);
    EXPECT_EQ(world.audio.PlayingCount(), c.playing ? 1u : 0u);
}

// The position is frames x 0.125 x pitch, wrapped at 0.5 when looping. Five frames at pitch 1 give
// 0.625, one round and 0.125; nine at pitch 2 give 2.25, four rounds and 0.25. Landing exactly on
// the length counts as ended, as four frames at pitch 1 do. The row with time scale 0 still moves,
// since sound follows real time.
INSTANTIATE_TEST_SUITE_P(Table, SilentPlayback,
                         ::testing::Values(PlaybackCase{"midway", 1, 1, false, 3, true, 0.375f},
                                           PlaybackCase{"ends", 1, 1, false, 4, false, 0},
                                           PlaybackCase{"paused game", 1, 0, false, 3, true, 0.375f},
                                           PlaybackCase{"double speed", 2, 1, false, 2, false, 0},
                                           PlaybackCase{"half speed", 0.5f, 1, false, 4, true, 0.25f},
                                           PlaybackCase{"loops round", 1, 1, true, 5, true, 0.125f},
                                           PlaybackCase{"loops many", 2, 1, true, 9, true, 0.25f}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // googletest allows no spaces in parameter names, so "paused game"
                             // becomes "paused_game".
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// Sources that end leave the playing list during the frame's advance; every other one still
// advances exactly once that frame, wherever it stands in the list.
TEST(Audio, EverySourceAdvancesOnceAFrameWhileOthersEnd) {
    AudioWorld world;
    // The last source ends in frame 1 and the three of 0.25 s in frame 2. Two of those are
    // neighbours: an advance that removed one and stepped past the entry moving into its place
    // would leave the second playing, or a long one short of 0.25.
    const std::vector<float> lengths = {0.25f, 0.25f, 1.f, 0.25f, 1.f, 0.125f};
    std::vector<Handle<SoundSource>> sources;
    for (float length : lengths) {
        // Added beside the world's own source, which is never played here and so is not in the
        // playing count.
        auto source = world.object->AddComponent<SoundSource>();
        source->SetClip(Silence(length));
        source->Play();
        sources.push_back(source);
    }
    world.loop.RunFrames(2);  // 0.25 s: the short ones end, some of them side by side
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sources[i]->IsPlaying(), lengths[i] > 0.25f);
        EXPECT_FLOAT_EQ(sources[i]->Time(), lengths[i] > 0.25f ? 0.25f : 0.f);
    }
    EXPECT_EQ(world.audio.PlayingCount(), 2u);
}

TEST(Audio, PauseHoldsThePlaceAndStopRewinds) {
    AudioWorld world;
    world.source->SetClip(Silence(1.f));
    world.source->Play();
    world.loop.RunFrames(2);
    world.source->Pause();
    // A paused source reports that it is not playing, so this alone cannot tell a pause from an
    // end; IsPaused makes the difference.
    EXPECT_FALSE(world.source->IsPlaying());
    EXPECT_TRUE(world.source->IsPaused());
    world.loop.RunFrames(10);
    // Still 2 x 0.125: the ten frames spent paused do not count, and playback goes on from here
    // after UnPause.
    EXPECT_FLOAT_EQ(world.source->Time(), 0.25f);
    world.source->UnPause();
    world.loop.RunFrames(1);
    EXPECT_TRUE(world.source->IsPlaying());
    EXPECT_FLOAT_EQ(world.source->Time(), 0.375f);
    world.source->Stop();
    EXPECT_FALSE(world.source->IsPlaying());
    EXPECT_FALSE(world.source->IsPaused());
    EXPECT_EQ(world.source->Time(), 0.f);
    world.source->Play();
    world.source->Play();  // again: from the start
    world.loop.RunFrames(1);
    EXPECT_FLOAT_EQ(world.source->Time(), 0.125f);
}

TEST(Audio, SourcesFallSilentWhenHiddenOrDestroyed) {
    AudioWorld world;
    world.source->SetClip(Silence(1.f));
    world.source->Play();
    world.object->SetActive(false);
    EXPECT_FALSE(world.source->IsPlaying());
    {
        // Captures the log so the warning can be checked. Playing on a hidden object is refused
        // with a warning, not an exception, and the source stays silent.
        log::ScopedLogCapture capture;
        world.source->Play();
        EXPECT_FALSE(world.source->IsPlaying());
        EXPECT_TRUE(capture.Contains(log::LogType::Warning, "not active"));
    }
    world.object->SetActive(true);
    world.source->Play();
    // Destroyed while playing: the system must let go of the source in the frame that removes it,
    // or it would go on advancing a component that no longer exists.
    world.loop.GetScene().Destroy(world.object);
    world.loop.RunFrames(1);
    EXPECT_EQ(world.audio.PlayingCount(), 0u);
}

TEST(Audio, BackendFollowsVolumePitchPauseAndTheListener) {
    std::vector<RecordingBackend::Voice> voices;
    AudioWorld world(std::make_unique<RecordingBackend>(&voices));
    world.source->SetClip(Silence(1.f));
    world.source->SetVolume(0.5f);
    AudioListener::SetVolume(0.5f);
    world.source->Play();
    ASSERT_EQ(voices.size(), 1u);
    // The backend receives the product of source and listener volume, 0.5 x 0.5 = 0.25, and needs
    // no knowledge of the listener.
    EXPECT_FLOAT_EQ(voices[0].volume, 0.25f);
    AudioListener::SetVolume(1);
    EXPECT_FLOAT_EQ(voices[0].volume, 0.5f);  // applied at once
    // Two frames bring the clock to 0.25 s, which is the offset expected of the restarted voice
    // below.
    world.loop.RunFrames(2);
    world.source->Pause();
    EXPECT_TRUE(voices[0].paused);
    world.source->UnPause();
    // A new pitch restarts the voice where the clock is.
    world.source->SetPitch(2);
    // Pitch reaches the backend only as an argument of Play, unlike volume, so changing it takes a
    // second voice. ASSERT guards the reads of voices[1] that follow.
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_TRUE(voices[0].stopped);
    EXPECT_FLOAT_EQ(voices[1].offset, 0.25f);
    EXPECT_FLOAT_EQ(voices[1].pitch, 2.f);
    world.loop.RunFrames(3);  // 0.25 + 3 x 0.25 = 1: the end
    EXPECT_FALSE(world.source->IsPlaying());
    // The source stops the voice when its own clock runs out; this backend never reports an end by
    // itself.
    EXPECT_TRUE(voices[1].stopped);
}

TEST(Audio, PlayWithoutClipOrSystemDoesNothing) {
    // No audio system is built here, so both reasons for refusing hold at first. The missing clip
    // is reported first, and the missing system once a clip is set.
    testkit::TestLoop loop;
    auto object = loop.GetScene().CreateObject("speaker");
    Handle<SoundSource> source = object->AddComponent<SoundSource>();
    log::ScopedLogCapture capture;
    source->Play();
    EXPECT_TRUE(capture.Contains(log::LogType::Warning, "no clip"));
    source->SetClip(Silence(0.5f));
    source->Play();
    EXPECT_TRUE(capture.Contains(log::LogType::Warning, "No audio system"));
    EXPECT_FALSE(source->IsPlaying());
}

TEST(ClipSynth, TonesHaveTheirLengthAndStayInRange) {
    ToneSpec tone;
    tone.waveform = Waveform::Saw;
    tone.frequency = 220;
    tone.endFrequency = 110;
    tone.duration = 0.5f;
    tone.volume = 0.6f;
    auto clip = ClipSynth::Tone("sweep", tone);
    // Half a second at 44100 frames a second.
    EXPECT_EQ(clip->FrameCount(), 22050u);
    EXPECT_FLOAT_EQ(clip->Length(), 0.5f);
    EXPECT_EQ(clip->Channels(), 1);
    const auto& s = clip->Samples();
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::abs(v));
    // The lower bound catches a clip that is silent or far too quiet, the upper one a peak above
    // the requested volume.
    EXPECT_GT(peak, 0.3f);
    EXPECT_LE(peak, 0.6f);
    EXPECT_EQ(s.front(), 0.f);             // the attack starts from silence
    EXPECT_LT(std::abs(s.back()), 1e-3f);  // and the release ends in it
}

TEST(ClipSynth, NoiseIsTheSameForTheSameSeed) {
    auto a = ClipSynth::NoiseBurst("hit", 0.1f, 0.5f, 0.5f, 7);
    auto b = ClipSynth::NoiseBurst("hit", 0.1f, 0.5f, 0.5f, 7);
    // Differs from the others in its seed alone. The noise depends on the arguments and not on a
    // shared random state, so an effect sounds the same on every run.
    auto c = ClipSynth::NoiseBurst("hit", 0.1f, 0.5f, 0.5f, 8);
    EXPECT_EQ(a->Samples(), b->Samples());
    EXPECT_NE(a->Samples(), c->Samples());
}

TEST(ClipSynth, MixLayersAndConcatChains) {
    auto low = ClipSynth::Tone("low", 100, 0.2f);
    auto high = ClipSynth::Tone("high", 1000, 0.1f);
    // Mixing lays clips over each other, so the longest sets the length, 0.2 s. Chaining adds the
    // lengths, 0.2 + 0.1 = 0.3 s, and passes over the null entry.
    EXPECT_FLOAT_EQ(ClipSynth::Mix("both", {low, high})->Length(), 0.2f);
    EXPECT_FLOAT_EQ(ClipSynth::Concat("chain", {low, nullptr, high})->Length(), 0.3f);
    // Eight samples in two channels, four frames. Mixing it with a mono clip is refused, not
    // converted.
    auto stereo = std::make_shared<AudioClip>("stereo", std::vector<float>(8), 2);
    EXPECT_THROW(ClipSynth::Mix("bad", {low, stereo}), std::invalid_argument);
    // Requests that make no usable clip throw: a frequency of 0, a length of 60 s, and three
    // samples that do not divide into stereo frames.
    EXPECT_THROW(ClipSynth::Tone("silent", 0, 0.1f), std::invalid_argument);
    EXPECT_THROW(ClipSynth::Tone("long", 440, 60), std::invalid_argument);
    EXPECT_THROW(AudioClip("odd", std::vector<float>(3), 2), std::invalid_argument);
}

TEST(AudioClip, DecodesAWavFile) {
    // A 16-bit stereo PCM file at 22050 Hz with two frames.
    auto le = [](std::string& out, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    std::string wav = "RIFF";
    // Counts everything after this field: 4 bytes for "WAVE", 24 for the format chunk with its
    // header and 8 for the data header make 36, plus 8 bytes of samples.
    le(wav, 36 + 8, 4);
    wav += "WAVEfmt ";
    le(wav, 16, 4);
    le(wav, 1, 2);          // PCM
    le(wav, 2, 2);          // channels
    le(wav, 22050, 4);      // rate
    le(wav, 22050 * 4, 4);  // bytes per second
    le(wav, 4, 2);          // block
    le(wav, 16, 2);         // bits
    wav += "data";
    le(wav, 8, 4);
    // Samples alternate left and right: the first frame is 16384 and -16384, the second 0 and
    // 32767. With full scale near 32768 they decode to 0.5, -0.5, 0 and just about 1, which is why
    // the checks allow a small tolerance.
    for (std::int16_t v : {std::int16_t{16384}, std::int16_t{-16384}, std::int16_t{0}, std::int16_t{32767}}) {
        le(wav, static_cast<std::uint16_t>(v), 2);
    }
    auto clip = AudioClip::FromWav("two frames", wav);
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->SampleRate(), 22050);
    ASSERT_EQ(clip->FrameCount(), 2u);
    EXPECT_NEAR(clip->Samples()[0], 0.5f, 1e-3f);
    EXPECT_NEAR(clip->Samples()[1], -0.5f, 1e-3f);
    EXPECT_NEAR(clip->Samples()[3], 1.f, 1e-3f);
    try {
        AudioClip::FromWav("broken", "not a sound");
        FAIL() << "garbage decoded";
    } catch (const std::runtime_error& e) {
        // The message has to carry the clip's name, so that a failing asset can be found from the
        // error alone.
        EXPECT_NE(std::string(e.what()).find("'broken'"), std::string::npos);
    }
    EXPECT_THROW(AudioClip::LoadWavFile("/nonexistent/sound.wav"), std::runtime_error);
}

TEST(MixerBackend, PlaysOnTheDummyDevice) {
    // Has to happen before the backend opens the audio device. The final 0 leaves a driver that is
    // already set in the environment in place.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::unique_ptr<IAudioBackend> backend;
    try {
        backend = CreateMixerBackend();
    } catch (const std::exception& e) {
        // A machine on which the mixer cannot start skips the test instead of failing it.
        GTEST_SKIP() << e.what();
    }
    std::shared_ptr<const AudioClip> clip = ClipSynth::Tone("tone", 440, 0.2f);
    VoiceId once = backend->Play(clip, 0.5f, 1.f, false, 0);
    VoiceId looping = backend->Play(clip, 0.5f, 1.5f, true, 0.1f);
    // Ids are distinct and never 0, even while both voices play the same clip.
    EXPECT_NE(once, 0u);
    EXPECT_NE(looping, 0u);
    EXPECT_NE(once, looping);
    backend->SetVolume(once, 0.2f);
    backend->SetPaused(looping, true);
    backend->Update();
    backend->Stop(once);
    backend->Stop(looping);
    backend->Stop(12345);  // unknown: ignored
    backend->Update();
}

namespace {
// Stereo frames of a sine at `amplitude`, `seconds` long at 44.1 kHz.
std::vector<float> Sine(float amplitude, float seconds, float hz = 220) {
    std::vector<float> out;
    const int frames = static_cast<int>(seconds * 44100);
    for (int i = 0; i < frames; ++i) {
        float s = amplitude * std::sin(6.2831853f * hz * static_cast<float>(i) / 44100.f);
        out.push_back(s);
        out.push_back(-s);
    }
    return out;
}
// The bounds count samples, not frames, and the end is cut to the size, so the default reaches the
// last sample. An empty range gives 0. A NaN is passed over, because max keeps its first argument
// when the comparison fails, so finiteness needs a check of its own.
float PeakOf(const std::vector<float>& samples, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    float peak = 0;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i)
        peak = std::max(peak, std::abs(samples[i]));
    return peak;
}
}  // namespace

TEST(PeakLimiter, Hello) {
    PeakLimiter limiter(44100, 2);  // headroom 0.7, ceiling 0.98
    std::vector<float> burst = Sine(3.0f, 0.1f);
    // Works in place and takes a count of frames, hence half the number of floats. With the
    // headroom the burst peaks at 3 x 0.7 = 2.1, so the gain has to come down to about 0.47 to
    // stay under 0.98.
    limiter.Process(burst.data(), burst.size() / 2);
    EXPECT_LE(PeakOf(burst), 0.98f);
    EXPECT_LT(limiter.Gain(), 1.f);
}

TEST(PeakLimiter, QuietSoundPassesScaledByTheHeadroomAndLoudOnesAreScaledNotSquaredOff) {
    PeakLimiter::Settings settings;
    PeakLimiter limiter(44100, 2, settings);
    // Output lags input by the look-ahead, doubled here because the buffers hold two samples a
    // frame: out[i] belongs to the input at i - lag.
    const std::size_t lag = limiter.LookAheadFrames() * 2;
    // Quiet: the output is the input times the headroom, a look-ahead later.
    std::vector<float> quiet = Sine(0.5f, 0.05f);
    std::vector<float> out = quiet;
    limiter.Process(out.data(), out.size() / 2);
    // The odd step lands on left and right samples in turn. At 0.5 x 0.7 = 0.35 the sound stays
    // well below the ceiling, so the gain is expected to remain exactly 1.
    for (std::size_t i = lag; i < out.size(); i += 97) {
        EXPECT_NEAR(out[i], quiet[i - lag] * settings.headroom, 1e-5f) << i;
    }
    EXPECT_FLOAT_EQ(limiter.Gain(), 1.f);

    // Loud and steady: once the gain has come down it holds, and the wave keeps its shape at a
    // lower level, its crests included (a gain that rode each wave would flatten them).
    std::vector<float> loud = Sine(4.0f, 0.3f);
    out = loud;
    // The same limiter goes on, so the first samples out are still the delayed tail of the quiet
    // sound. After the headroom the new one peaks at 2.8, which calls for a gain near 0.98 / 2.8 =
    // 0.35.
    limiter.Process(out.data(), out.size() / 2);
    EXPECT_NEAR(PeakOf(out), settings.ceiling, 1e-3f);
    // The middle of the buffer, 0.15 s in, by when the gain must have settled. From there on a
    // single gain value has to explain every sample compared.
    const std::size_t settled = out.size() / 2;
    const float gain = limiter.Gain();
    EXPECT_LT(gain, 0.5f);
    int compared = 0;
    for (std::size_t i = settled; i < out.size(); ++i) {
        const float in = loud[i - lag] * settings.headroom;
        // Near the zero crossings the quotient below would divide by tiny numbers and magnify
        // rounding, so those samples are left out. The count afterwards makes sure that enough
        // were compared for the check to mean something.
        if (std::abs(in) < 0.5f) continue;
        ASSERT_NEAR(out[i] / (in * gain), 1.0f, 0.005f) << "sample " << i;
        ++compared;
    }
    EXPECT_GT(compared, 1000);

    // After the burst the gain comes back within a second.
    std::vector<float> after = Sine(0.5f, 1.0f);
    // This sound needs no reduction, so the gain is free to climb back from about 0.35.
    limiter.Process(after.data(), after.size() / 2);
    EXPECT_GT(limiter.Gain(), 0.99f);
}

TEST(PeakLimiter, NothingThatComesInGoesOutBeyondTheCeiling) {
    PeakLimiter limiter(48000, 2);
    // A click of one loud sample in silence, a square-ish stack of tones, and junk.
    std::vector<float> in(48000 * 2, 0.0f);
    in[1000] = 25.0f;
    // The sign flips every 40 samples, which is 20 stereo frames: a square wave of 1200 Hz at this
    // rate, about six times over the ceiling.
    for (std::size_t i = 20000; i < 40000; ++i) in[i] = (i / 40 % 2 ? 1.f : -1.f) * 6.0f;
    // Infinity and NaN fall in neighbouring frames of the left channel. Neither may come out, nor
    // may they spoil the gain for the sound after them, as the finite check below covers the whole
    // buffer.
    in[50000] = std::numeric_limits<float>::infinity();
    in[50002] = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> out = in;
    // In buffers of odd sizes, as a device asks.
    std::size_t done = 0;
    for (std::size_t frames : {1u, 511u, 1024u, 333u}) {
        while (done + frames <= out.size() / 2) {
            limiter.Process(out.data() + done * 2, frames);
            done += frames;
        }
    }
    for (float s : out) {
        // ASSERT stops at the first bad sample; otherwise a single fault could print tens of
        // thousands of failures.
        ASSERT_TRUE(std::isfinite(s));
        ASSERT_LE(std::abs(s), 0.98f);
    }
}
