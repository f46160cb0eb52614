/*
 * Synthesizes the game's effects and music and hands them to an audio manager. Small helpers turn
 * note numbers into clips and layer or chain them, and Build gathers the results in one Bank. The
 * music takes a separate path: ComposeMusic writes chords, bass and melody into a LoopRenderer,
 * whose buffer wraps round, and then scales the sum. Sounds holds the single Bank, built on the
 * first request and only read afterwards. Apply copies its collections, so managers share the
 * clips while each keeps its own turn counters.
 */
#include "core/audio/GameSoundBank.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/audio/AudioManager.h"
#include "engine/audio/ClipSynth.h"

namespace game {
namespace {

using engine::audio::AudioClip;
using engine::audio::ClipSynth;
using engine::audio::Envelope;
using engine::audio::ToneSpec;
using engine::audio::Waveform;

constexpr int kRate = AudioClip::kDefaultSampleRate;

// Equal temperament from MIDI note numbers (69 = A4 = 440 Hz).
float Hz(int midi) {
    // Twelve steps up double the frequency: 60 (C4) gives 440 * 2^(-9/12), about 261.6 Hz, and 72
    // gives about 523.3 Hz.
    return 440.f * std::pow(2.f, static_cast<float>(midi - 69) / 12.f);
}

// MIDI numbers of the notes the sounds use.
enum Note : int {
    C3 = 48,
    D3 = 50,
    E3 = 52,
    F3 = 53,
    G3 = 55,
    A3 = 57,
    B3 = 59,
    C4 = 60,
    D4 = 62,
    Eb4 = 63,
    E4 = 64,
    F4 = 65,
    G4 = 67,
    A4 = 69,
    B4 = 71,
    C5 = 72,
    D5 = 74,
    E5 = 76,
    F5 = 77,
    G5 = 79,
    A5 = 81,
    B5 = 83,
    C6 = 84,
    D6 = 86,
    E6 = 88,
    G6 = 91,
    A6 = 93,
    C7 = 96,
};

// Gathers the values of one tone. An end frequency is passed for the sounds that slide in pitch,
// as from G4 to D5 in the first ball launch; the others leave it at 0.
ToneSpec ToneDesc(Waveform wave, float frequency, float duration, float volume, Envelope envelope,
                  float endFrequency = 0) {
    ToneSpec desc;
    desc.waveform = wave;
    desc.frequency = frequency;
    desc.endFrequency = endFrequency;
    desc.duration = duration;
    desc.volume = volume;
    desc.envelope = envelope;
    return desc;
}

// A struck note: fast attack, a decay to a low level and a soft tail.
constexpr Envelope kPluck{0.004f, 0.12f, 0.25f, 0.12f};
// A bell: fast attack, long fading body.
constexpr Envelope kBell{0.003f, 0.25f, 0.3f, 0.3f};
// A sustained pad: slow in, slow out.
constexpr Envelope kPad{0.45f, 0.4f, 0.8f, 0.9f};

AudioClipPtr Tone(const std::string& name, const ToneSpec& desc) {
    return ClipSynth::Tone(name, desc);
}

// A warm note: a sine with a quiet octave above it.
AudioClipPtr Chime(const std::string& name, int midi, float duration, float volume,
                   Envelope envelope = kBell) {
    return ClipSynth::Mix(
        name,
        {Tone(name, ToneDesc(Waveform::Sine, Hz(midi), duration, volume, envelope)),
         Tone(name, ToneDesc(Waveform::Sine, Hz(midi + 12), duration * 0.7f, volume * 0.25f, envelope))});
}

// Short notes one after another, each ringing on under the next.
AudioClipPtr Arpeggio(const std::string& name, const std::vector<int>& notes, float step, float ring,
                      float volume, Waveform wave = Waveform::Sine) {
    // The last note starts after all the steps and then rings out: five notes at 0.11 s with a
    // ring of 0.9 s take 4 * 0.11 + 0.9 = 1.34 s.
    const float length = step * static_cast<float>(notes.size() - 1) + ring;
    std::vector<float> out(static_cast<std::size_t>(length * kRate) + 1, 0.f);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        auto note = Tone(name, ToneDesc(wave, Hz(notes[i]), ring, volume, kBell));
        const auto at = static_cast<std::size_t>(step * static_cast<float>(i) * kRate);
        const auto& s = note->Samples();
        // Start, note length and buffer length are rounded separately, so the second bound keeps
        // the last note's tail inside the buffer.
        for (std::size_t k = 0; k < s.size() && at + k < out.size(); ++k) out[at + k] += s[k];
    }
    // Ringing notes add up: five at volume 0.32 could reach 1.6 at full level, so the sum is held
    // to the sample range.
    for (float& v : out) v = std::clamp(v, -1.f, 1.f);
    return std::make_shared<AudioClip>(name, std::move(out));
}

AudioClipPtr Noise(const std::string& name, float duration, float volume, float lowPass, std::uint32_t seed) {
    return ClipSynth::NoiseBurst(name, duration, volume, lowPass, seed);
}

// Pitch stays at 1 and the turn at 0, so a new collection begins with its first clip.
SoundCollection Collection(std::vector<AudioClipPtr> clips, float volume) {
    SoundCollection c;
    c.clips = std::move(clips);
    c.volume = volume;
    return c;
}

// Music: a calm loop in C major (C, Am, F, G, then C, Em, F, G) at 90 beats a minute: a soft pad,
// a round bass and a pentatonic bell melody. The loop is 21 s long, so it is rendered straight into
// one buffer by rotating phasors (a few multiplications a sample) rather than through ClipSynth,
// which costs a sine a sample and would hold up every launch, and at half the effects' rate (its
// highest partials stay far below that rate's limit). Notes whose tails pass the end wrap to the
// start, so the loop has no seam.
class LoopRenderer {
  public:
    struct Partial {
        float ratio;  // of the note's frequency
        float gain;
    };

    static constexpr int kMusicRate = kRate / 2;

    // Sets the loop's length for good; Note wraps at this size and never extends it. The length
    // must come to at least one sample, because Note takes a remainder by it.
    explicit LoopRenderer(float seconds) : _out(static_cast<std::size_t>(seconds * kMusicRate), 0.f) {}

    // Adds one note to what is already in the buffer, so the order of calls does not matter. Each
    // partial is a sine at a multiple of the note's frequency, and all of them share one envelope.
    void Note(float atSeconds, int midi, float duration, float volume, const Envelope& envelope,
              std::initializer_list<Partial> partials) {
        const auto start = static_cast<std::size_t>(atSeconds * kMusicRate);
        const auto count = static_cast<std::size_t>(duration * kMusicRate);
        const std::vector<float> levels = EnvelopeLevels(envelope, count);
        for (const Partial& partial : partials) {
            // The angle in radians that this partial advances per sample: a full turn times its
            // frequency, divided by the music rate.
            const double step = 6.283185307179586 * Hz(midi) * partial.ratio / kMusicRate;
            const double cosStep = std::cos(step), sinStep = std::sin(step);
            // Doubles keep the rounding error of the repeated rotation small over the tens of
            // thousands of samples a long note can take. Starting at im = 0 lets the wave begin at
            // zero, without a click.
            double re = 1, im = 0;  // e^(i * phase), turned by one step a sample
            const float gain = volume * partial.gain;
            std::size_t at = start % _out.size();
            for (std::size_t k = 0; k < count; ++k) {
                _out[at] += gain * levels[k] * static_cast<float>(im);
                // This is the wrap that hides the seam. The last chord starts at 18.67 s and
                // sounds for 3.27 s, so its final 0.6 s lands at the start of the 21.33 s loop.
                if (++at == _out.size()) at = 0;
                // Multiplies re + i*im by cosStep + i*sinStep. The new real part waits in nextRe
                // because the next line still needs the old one.
                const double nextRe = re * cosStep - im * sinStep;
                im = re * sinStep + im * cosStep;
                re = nextRe;
            }
        }
    }

    // Scales the whole loop so that its loudest sample equals peak: a sum reaching 1.4 with a peak
    // of 0.7 is halved. Scaling keeps the wave's shape where clamping would flatten it. A silent
    // buffer gets gain 1, which avoids dividing by zero. The samples are moved out, so this must
    // be the last call on the renderer.
    AudioClipPtr Finish(std::string name, float peak) {
        float max = 0;
        for (float v : _out) max = std::max(max, std::abs(v));
        const float gain = max > 0 ? peak / max : 1.f;
        for (float& v : _out) v *= gain;
        // The rate has to travel with the samples, which were made at kMusicRate and would
        // otherwise play at the wrong speed and pitch.
        return std::make_shared<AudioClip>(std::move(name), std::move(_out), 1, kMusicRate);
    }

  private:
    // Linear attack, decay to the sustain level, hold, linear release to 0.
    static std::vector<float> EnvelopeLevels(const Envelope& e, std::size_t count) {
        std::vector<float> levels(count);
        const auto attack = static_cast<std::size_t>(e.attack * kMusicRate);
        const auto decay = static_cast<std::size_t>(e.decay * kMusicRate);
        // The release lies inside the note's length, not after it, and is cut to the whole note
        // when the note is shorter.
        const auto release = std::min(count, static_cast<std::size_t>(e.release * kMusicRate));
        for (std::size_t k = 0; k < count; ++k) {
            float level = e.sustain;
            // With an attack or decay of zero samples its branch is never entered, so neither
            // division meets a zero.
            if (k < attack) {
                level = static_cast<float>(k) / static_cast<float>(attack);
            } else if (k < attack + decay) {
                level = 1.f - (1.f - e.sustain) * static_cast<float>(k - attack) / static_cast<float>(decay);
            }
            // The fade starts at the sustain level and comes down to sustain / release on the last
            // sample. Taking the smaller value keeps a short note, still in its attack, from
            // jumping up to the fade line.
            if (k + release >= count && release > 0) {
                level =
                    std::min(level, e.sustain * static_cast<float>(count - k) / static_cast<float>(release));
            }
            levels[k] = level;
        }
        return levels;
    }

    std::vector<float> _out;
};

// Times are laid out in beats and turned into seconds at 2/3 s a beat. Eight chords of four beats
// make 32 beats, or 21.33 s, which is also where the last melody note, at beat 30 for 2 beats,
// nominally ends.
AudioClipPtr ComposeMusic() {
    constexpr float beat = 60.f / 90.f;
    constexpr int beatsPerChord = 4;
    struct Chord {
        int bass;
        std::vector<int> voices;
    };
    const std::vector<Chord> chords = {
        {C3, {C4, E4, G4}}, {A3 - 12, {A3, C4, E4}}, {F3 - 12, {A3, C4, F4}}, {G3 - 12, {B3, D4, G4}},
        {C3, {C4, E4, G4}}, {E3 - 12, {B3, E4, G4}}, {F3 - 12, {A3, C4, F4}}, {G3 - 12, {B3, D4, G4}},
    };
    LoopRenderer music(beat * beatsPerChord * static_cast<float>(chords.size()));

    for (std::size_t i = 0; i < chords.size(); ++i) {
        const float at = beat * beatsPerChord * static_cast<float>(i);
        // A pad sounds for 2.67 + 0.6 = 3.27 s. Its 0.9 s release begins at 2.37 s, just before
        // the next chord starts its slow attack, so one fades out under the other.
        const float hold = beat * beatsPerChord + 0.6f;  // overlaps the next chord: no gaps
        for (int voice : chords[i].voices) music.Note(at, voice, hold, 0.09f, kPad, {{1, 1}, {2, 0.18f}});
        // The bass strikes on the first and third beat. Each note lasts 1.6 beats of the 2 up to
        // the next strike, which leaves a short breath between them.
        for (int b : {0, 2}) {
            music.Note(at + beat * static_cast<float>(b), chords[i].bass, beat * 1.6f, 0.2f,
                       Envelope{0.01f, 0.3f, 0.5f, 0.35f}, {{1, 1}, {2, 0.3f}, {3, 0.1f}});
        }
    }

    struct MelodyNote {
        float beat;
        int note;
        float beats;
    };
    // Start and length are in beats from the top of the loop, four beats to a row's chord. The
    // entry at 13.5 starts at 9 s, for example.
    const std::vector<MelodyNote> melody = {
        {0, E5, 1},     {1, G5, 0.5f},     {1.5f, A5, 0.5f},  {2, G5, 1.5f},      // C
        {4, E5, 1},     {5, C5, 1},        {6, D5, 0.5f},     {6.5f, E5, 1.5f},   // Am
        {8, A5, 1},     {9, G5, 0.5f},     {9.5f, E5, 0.5f},  {10, D5, 2},        // F
        {12, D5, 1},    {13, E5, 0.5f},    {13.5f, G5, 2.5f},                     // G
        {16, C6, 1},    {17, A5, 0.5f},    {17.5f, G5, 0.5f}, {18, E5, 1.5f},     // C
        {20, G5, 1},    {21, E5, 1},       {22, D5, 0.5f},    {22.5f, E5, 1.5f},  // Em
        {24, A5, 0.5f}, {24.5f, C6, 0.5f}, {25, A5, 1},       {26, G5, 2},        // F
        {28, D5, 1},    {29, B4, 1},       {30, D5, 2},                           // G
    };
    for (const auto& n : melody) {
        // The extra 0.5 s lets each note ring into the next; for the last one this tail wraps to
        // the start of the loop.
        music.Note(n.beat * beat, n.note, n.beats * beat + 0.5f, 0.16f, Envelope{0.01f, 0.35f, 0.3f, 0.45f},
                   {{1, 1}, {2, 0.25f}, {3, 0.06f}});
    }
    return music.Finish("music_calm_loop", 0.7f);
}

struct Bank {
    AudioClipPtr music;
    SoundCollection victory, defeat, ballLaunch, ballCollision, bucketEnter, bucketLevelUp, breakableHit,
        breakableBreak, bonusHit, bonusBreak, bonusReward, multiplier;
    std::vector<HeroEquipmentSounds> equipment;
    std::vector<EnemySounds> enemies;

    // Lists the music first and then the clips of every collection. A collection added to Bank
    // must be added here too, or AllClips will miss it. No clip object sits in two collections, so
    // none appears twice.
    std::vector<AudioClipPtr> All() const {
        std::vector<AudioClipPtr> all{music};
        auto add = [&](const SoundCollection& c) { all.insert(all.end(), c.clips.begin(), c.clips.end()); };
        for (const auto* c :
             {&victory, &defeat, &ballLaunch, &ballCollision, &bucketEnter, &bucketLevelUp, &breakableHit,
              &breakableBreak, &bonusHit, &bonusBreak, &bonusReward, &multiplier}) {
            add(*c);
        }
        for (const auto& e : equipment) {
            add(e.launchSound);
            add(e.hitSound);
        }
        for (const auto& e : enemies) {
            add(e.attackSound);
            add(e.dyingSound);
        }
        return all;
    }
};

// Makes every clip once and sorts them into collections. Within a collection the order of clips is
// the order of play, because GetNextClip takes them in turn.
Bank Build() {
    Bank b;
    b.music = ComposeMusic();

    b.victory = Collection({Arpeggio("victory", {C5, E5, G5, C6, E6}, 0.11f, 0.9f, 0.32f)}, 0.8f);
    b.defeat = Collection({Arpeggio("defeat", {G4, Eb4, C4}, 0.28f, 0.9f, 0.35f, Waveform::Triangle)}, 0.8f);

    b.ballLaunch = Collection({Tone("ball_launch_1", ToneDesc(Waveform::Sine, Hz(G4), 0.14f, 0.4f,
                                                              Envelope{0.01f, 0.05f, 0.6f, 0.07f}, Hz(D5))),
                               Tone("ball_launch_2", ToneDesc(Waveform::Sine, Hz(A4), 0.14f, 0.4f,
                                                              Envelope{0.01f, 0.05f, 0.6f, 0.07f}, Hz(E5)))},
                              0.6f);
    // Bounces ring through the pentatonic scale, so a busy board sounds like a wind chime.
    std::vector<AudioClipPtr> pings;
    // The turn climbs from C6 to A6 and steps back through E6 and D6, so it returns to C6 without
    // a large jump. E6 and D6 are each made twice, as separate clips with the same name.
    for (int note : {C6, D6, E6, G6, A6, E6, D6}) {
        pings.push_back(Chime("ball_collision_" + std::to_string(note), note, 0.12f, 0.3f, kPluck));
    }
    b.ballCollision = Collection(std::move(pings), 0.35f);

    b.bucketEnter = Collection(
        {Tone("bucket_enter", ToneDesc(Waveform::Sine, Hz(C5), 0.16f, 0.45f, kPluck, Hz(G4)))}, 0.6f);
    b.bucketLevelUp = Collection({Arpeggio("bucket_level_up", {C5, E5, G5, C6}, 0.07f, 0.35f, 0.3f)}, 0.7f);

    // Two clips, on A5 and G5, alternate so that repeated hits do not sound identical; each mixes
    // a short tone with a burst of noise.
    b.breakableHit = Collection(
        {ClipSynth::Mix("breakable_hit_1", {Tone("tick", ToneDesc(Waveform::Triangle, Hz(A5), 0.07f, 0.35f,
                                                                  Envelope{0.002f, 0.04f, 0.2f, 0.03f})),
                                            Noise("tick", 0.03f, 0.12f, 0.7f, 11)}),
         ClipSynth::Mix("breakable_hit_2", {Tone("tick", ToneDesc(Waveform::Triangle, Hz(G5), 0.07f, 0.35f,
                                                                  Envelope{0.002f, 0.04f, 0.2f, 0.03f})),
                                            Noise("tick", 0.03f, 0.12f, 0.7f, 12)})},
        0.6f);
    b.breakableBreak = Collection(
        {ClipSynth::Mix("breakable_break",
                        {Noise("crack", 0.22f, 0.18f, 0.85f, 21),
                         Tone("crack", ToneDesc(Waveform::Triangle, Hz(E5), 0.25f, 0.3f, kPluck, Hz(E4))),
                         Chime("crack", G6, 0.2f, 0.12f)})},
        0.7f);

    b.bonusHit = Collection({Chime("bonus_hit_1", G5, 0.3f, 0.35f), Chime("bonus_hit_2", A5, 0.3f, 0.35f),
                             Chime("bonus_hit_3", C6, 0.3f, 0.35f)},
                            0.7f);
    b.bonusBreak = Collection(
        {ClipSynth::Mix("bonus_break", {Arpeggio("bonus_break", {C5, G5, C6, E6, G6, C7}, 0.05f, 0.6f, 0.22f),
                                        Noise("sparkle", 0.35f, 0.06f, 0.75f, 31)})},
        0.8f);
    // Two chimes end to end: B5 for 0.07 s, then E6 for 0.3 s with the longer bell envelope.
    b.bonusReward = Collection({ClipSynth::Concat("bonus_reward", {Chime("coin", B5, 0.07f, 0.3f, kPluck),
                                                                   Chime("coin", E6, 0.3f, 0.3f, kBell)})},
                               0.6f);
    b.multiplier =
        Collection({Arpeggio("multiplier", {G5, D6}, 0.06f, 0.18f, 0.3f, Waveform::Triangle)}, 0.6f);

    auto swish = [](const std::string& name, std::uint32_t seed) {
        return Noise(name, 0.14f, 0.18f, 0.93f, seed);
    };
    // A noise burst over a sine that slides down: from G3 to C3 for the javelin's hit and from E3
    // to C3 for the melee attack.
    auto thud = [](const std::string& name, int from, int to, std::uint32_t seed) {
        return ClipSynth::Mix(name,
                              {Noise(name, 0.1f, 0.2f, 0.95f, seed),
                               Tone(name, ToneDesc(Waveform::Sine, Hz(from), 0.16f, 0.45f, kPluck, Hz(to)))});
    };
    // Appends one entry with the same volume for launch and hit. The manager's lookup takes the
    // first entry of a type, so each type is added just once.
    auto equipment = [&](HeroEquipmentType type, AudioClipPtr launch, AudioClipPtr hit, float volume) {
        HeroEquipmentSounds s;
        s.equipmentType = type;
        s.launchSound = Collection({std::move(launch)}, volume);
        s.hitSound = Collection({std::move(hit)}, volume);
        b.equipment.push_back(std::move(s));
    };
    equipment(HeroEquipmentType::MagicWand,
              Tone("wand_launch", ToneDesc(Waveform::Sine, Hz(A5), 0.15f, 0.3f, kPluck, Hz(E6))),
              Chime("wand_hit", C6, 0.14f, 0.3f, kPluck), 0.5f);
    equipment(
        HeroEquipmentType::Javelin,
        ClipSynth::Mix("javelin_launch", {swish("javelin_launch", 41),
                                          Tone("javelin_launch", ToneDesc(Waveform::Triangle, Hz(D4), 0.15f,
                                                                          0.2f, kPluck, Hz(A4)))}),
        thud("javelin_hit", G3, C3, 42), 0.6f);
    equipment(
        HeroEquipmentType::PoisonVial,
        ClipSynth::Concat("vial_launch",
                          {Tone("bubble", ToneDesc(Waveform::Sine, Hz(E4), 0.07f, 0.3f, kPluck, Hz(B4))),
                           Tone("bubble", ToneDesc(Waveform::Sine, Hz(G4), 0.07f, 0.3f, kPluck, Hz(D5)))}),
        ClipSynth::Mix("vial_hit",
                       {Noise("vial_hit", 0.18f, 0.12f, 0.9f, 43),
                        Tone("vial_hit", ToneDesc(Waveform::Sine, Hz(A3), 0.2f, 0.35f, kPluck, Hz(E3)))}),
        0.6f);
    // The potion: a cork's pop and a gulp, then the heal's rising chime.
    equipment(
        HeroEquipmentType::Shuriken,
        ClipSynth::Concat("potion_launch",
                          {Tone("pop", ToneDesc(Waveform::Sine, Hz(C5), 0.05f, 0.35f, kPluck, Hz(C6))),
                           Tone("gulp", ToneDesc(Waveform::Sine, Hz(G3), 0.09f, 0.3f, kPluck, Hz(D4)))}),
        Arpeggio("potion_heal", {C5, E5, G5}, 0.08f, 0.4f, 0.28f), 0.6f);
    // The sword: a brighter, shorter swish than the javelin's, with a ring of steel in it.
    equipment(
        HeroEquipmentType::Sword,
        ClipSynth::Mix("sword_launch", {Noise("sword_launch", 0.1f, 0.16f, 0.6f, 45),
                                        Tone("sword_launch", ToneDesc(Waveform::Triangle, Hz(B5), 0.12f,
                                                                      0.12f, kPluck, Hz(E5)))}),
        ClipSynth::Mix("sword_hit", {Tone("clang", ToneDesc(Waveform::Triangle, Hz(E5), 0.18f, 0.3f, kBell)),
                                     Tone("clang", ToneDesc(Waveform::Sine, Hz(B5), 0.14f, 0.15f, kBell)),
                                     Noise("clang", 0.04f, 0.1f, 0.5f, 46)}),
        0.55f);

    auto enemy = [&](EnemyClass enemyClass, AudioClipPtr attack, AudioClipPtr dying, float volume) {
        EnemySounds s;
        s.enemyClass = enemyClass;
        s.attackSound = Collection({std::move(attack)}, volume);
        s.dyingSound = Collection({std::move(dying)}, volume);
        b.enemies.push_back(std::move(s));
    };
    // A falling tone for a dying enemy; all three calls drop seven semitones, as from G4 (67) to
    // C4 (60).
    auto fall = [](const std::string& name, int from, int to) {
        return Tone(name, ToneDesc(Waveform::Triangle, Hz(from), 0.32f, 0.3f,
                                   Envelope{0.01f, 0.1f, 0.6f, 0.15f}, Hz(to)));
    };
    enemy(EnemyClass::Melee, thud("melee_attack", E3, C3, 51), fall("melee_dying", G4, C4), 0.55f);
    enemy(EnemyClass::Jumping,
          Tone("jumping_attack", ToneDesc(Waveform::Sine, Hz(C4), 0.18f, 0.35f, kPluck, Hz(G4))),
          fall("jumping_dying", C5, F4), 0.55f);
    enemy(EnemyClass::Distance,
          Tone("distance_attack", ToneDesc(Waveform::Triangle, Hz(E6), 0.14f, 0.22f, kPluck, Hz(A5))),
          fall("distance_dying", E5, A4), 0.55f);
    return b;
}

// The language guarantees that one thread runs Build while others calling at that moment wait for
// it. Afterwards the bank is const, so reading it needs no lock.
const Bank& Sounds() {
    static const Bank bank = Build();
    return bank;
}

}  // namespace

// Assigns whole collections and tables, so whatever the manager held is replaced and a second call
// adds no duplicates. Turns start at 0 again.
void GameSoundBank::Apply(AudioManager& manager) {
    const Bank& b = Sounds();
    manager.victorySound = b.victory;
    manager.defeatSound = b.defeat;
    manager.ballLaunchSound = b.ballLaunch;
    manager.ballCollisionSound = b.ballCollision;
    manager.equipmentBallEnterSound = b.bucketEnter;
    manager.equipmentLevelUpSound = b.bucketLevelUp;
    manager.pachinkoBreakableHitSound = b.breakableHit;
    manager.pachinkoBreakableBreakSound = b.breakableBreak;
    manager.pachinkoBonusHitSound = b.bonusHit;
    manager.pachinkoBonusBreakSound = b.bonusBreak;
    manager.pachinkoBonusRewardSound = b.bonusReward;
    manager.pachinkoMultiplierSound = b.multiplier;
    manager.heroEquipmentSounds = b.equipment;
    manager.enemySounds = b.enemies;
    MusicTrack track;
    track.clip = b.music;
    // The loop peaks at 0.7, so with master and music volume at 1 it reaches about 0.7 * 0.35 =
    // 0.245, which leaves room for the effects.
    track.volume = 0.35f;
    track.loop = true;
    // With a single looping track the manager repeats it on one source and starts no track
    // watcher.
    manager.musicTracks = {track};
}

AudioClipPtr GameSoundBank::MusicLoop() {
    return Sounds().music;
}

std::vector<AudioClipPtr> GameSoundBank::AllClips() {
    return Sounds().All();
}

}  // namespace game
