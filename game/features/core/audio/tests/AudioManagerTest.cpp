#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/audio/AudioManager.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/testing/TestLoop.h"

using namespace game;
using engine::Handle;
using engine::SceneObject;
using engine::audio::AudioClip;
using engine::audio::SoundSource;

namespace {

// The length comes from the number of samples alone: 0.5 seconds gives 22050 zero samples. The
// name is what lets a test tell one silent clip from another.
AudioClipPtr Silence(const std::string& name, float seconds) {
    return std::make_shared<AudioClip>(name, std::vector<float>(static_cast<std::size_t>(seconds * 44100)));
}

// The clips keep the order of the names, which the turn-taking tests rely on. The default of half
// a second outlasts any burst of plays made within one frame.
SoundCollection Clips(const std::vector<std::string>& names, float seconds = 0.5f) {
    SoundCollection c;
    for (const auto& name : names) c.clips.push_back(Silence(name, seconds));
    return c;
}

// A null source and a source without a clip both give an empty name, so a failed play shows up as
// a mismatch in the comparison and not as a crash.
std::string ClipName(const SoundSource* source) {
    return source && source->Clip() ? source->Clip()->Name() : "";
}

// A fixed-step loop with silent audio. Managers are built as templates so that their fields are set
// before the creation hook runs, as the real template does.
struct AudioWorld {
    AudioWorld() : audio(loop.Loop(), engine::audio::CreateSilentBackend()) {}
    // The time scale is static and outlives the world. Restoring it here covers every way out of a
    // test, including an ASSERT that returns early, so a paused clock can't leak into the next
    // test.
    ~AudioWorld() { engine::Time::SetTimeScale(1); }

    Handle<AudioManager> Create(const std::function<void(AudioManager&)>& edit = {},
                                SceneObject* parent = nullptr) {
        Handle<AudioManager> made;
        // The edit has to run inside the factory. Applied after Instantiate it would come too late
        // for fields read on creation, such as the pool size and the auto start flag.
        loop.GetScene().Instantiate(
            [&](engine::Scene& scene, SceneObject* under) {
                auto object = scene.CreateObject("AudioManager", under);
                made = object->AddComponent<AudioManager>();
                // Music stays off unless a test asks for it. The flag is cleared before the edit
                // runs, so an edit can still turn it on.
                made->autoStartMusic = false;
                if (edit) edit(*made);
                return object;
            },
            parent);
        return made;
    }

    // The manager's effect sources, in child order.
    std::vector<SoundSource*> SfxSources(const AudioManager& manager) const {
        std::vector<SoundSource*> out;
        for (const auto& child : manager.Owner().Children()) {
            // rfind with position 0 matches only at the start of the name, so this is a prefix
            // test. It leaves out the music sources, which are children of the same object.
            if (child->Name().rfind("SFX_AudioSource_", 0) == 0)
                out.push_back(child->GetComponentPtr<SoundSource>());
        }
        return out;
    }
    int PlayingSfx(const AudioManager& manager) const {
        int n = 0;
        for (auto* s : SfxSources(manager)) n += s->IsPlaying() ? 1 : 0;
        return n;
    }

    // Declared before the audio system because members are built in this order and destroyed in
    // reverse: the audio system takes the loop in its constructor and is gone before the loop is.
    engine::testkit::TestLoop loop;
    engine::audio::AudioSystem audio;
};

}  // namespace

TEST(AudioManager, Hello) {
    AudioWorld world;
    // The returned handle is dropped on purpose. The object stays in the scene, and the test
    // reaches it through the instance as gameplay code does.
    world.Create([](AudioManager& m) { m.ballLaunchSound = Clips({"launch"}, 0.25f); });
    // Gameplay code never keeps the manager: it asks for the instance and does nothing without one.
    if (auto* audio = AudioManager::Instance()) audio->PlayBallLaunchSound();
    AudioManager& manager = *AudioManager::Instance();
    EXPECT_EQ(world.PlayingSfx(manager), 1);
    // The default pool has ten sources and one is out playing, which leaves nine.
    EXPECT_EQ(manager.IdleSfxSourceCount(), 9u);
    // 20 frames are 0.33 seconds, past the end of the 0.25 second clip.
    world.loop.RunFrames(20);  // a quarter of a second later the source is back
    EXPECT_EQ(world.PlayingSfx(manager), 0);
    EXPECT_EQ(manager.IdleSfxSourceCount(), 10u);
}

TEST(AudioManager, CreatesItsSourcesAsNamedChildren) {
    AudioWorld world;
    auto manager = world.Create([](AudioManager& m) { m.sfxPoolSize = 3; });
    std::vector<std::string> names;
    for (const auto& child : manager->Owner().Children()) {
        ASSERT_TRUE(child->GetComponent<SoundSource>());
        names.push_back(child->Name());
    }
    // The order matters as well as the names: effect sources come first, in index order, and
    // SfxSources hands them out by that position.
    EXPECT_EQ(names, (std::vector<std::string>{"SFX_AudioSource_0", "SFX_AudioSource_1", "SFX_AudioSource_2",
                                               "Music_AudioSource_0", "Music_AudioSource_1"}));
    EXPECT_EQ(manager->IdleSfxSourceCount(), 3u);
    EXPECT_NE(manager->CurrentMusicSource(), nullptr);
    EXPECT_NE(manager->CrossfadeMusicSource(), nullptr);
    EXPECT_NE(manager->CurrentMusicSource(), manager->CrossfadeMusicSource());
}

TEST(AudioManager, CollectionPlaysItsClipsInTurn) {
    SoundCollection direct = Clips({"1", "2", "3"});
    std::vector<std::string> order;
    // With three clips the index goes 0, 1, 2 and then (2 + 1) % 3 = 0, so the fourth call returns
    // the first clip again.
    for (int i = 0; i < 4; ++i) order.push_back(direct.GetNextClip()->Name());
    EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "3", "1"}));
    // An empty collection returns null before the index is touched, since a count of zero could
    // not be used for the wrap.
    EXPECT_EQ(SoundCollection{}.GetNextClip(), nullptr);
    EXPECT_EQ(SoundCollection{}.GetRandomClip(), nullptr);

    // Through the manager: each play takes the next clip, on the next idle source.
    AudioWorld world;
    auto manager = world.Create([](AudioManager& m) { m.pachinkoBonusHitSound = Clips({"1", "2", "3"}); });
    for (int i = 0; i < 4; ++i) manager->PlayPachinkoBonusHitSound();
    // All four plays happen in one frame, so no source has come back yet and child n still holds
    // the clip of play n.
    auto sources = world.SfxSources(*manager);
    std::vector<std::string> played;
    for (int i = 0; i < 4; ++i) played.push_back(ClipName(sources[i]));
    EXPECT_EQ(played, (std::vector<std::string>{"1", "2", "3", "1"}));
}

TEST(AudioManager, EleventhEffectInOneFrameIsSkipped) {
    AudioWorld world;
    std::vector<std::string> names;
    // Eleven different names, one more than the pool has sources, so the clip on a source tells
    // exactly which play it served.
    for (int i = 1; i <= 11; ++i) names.push_back("effect" + std::to_string(i));
    auto manager = world.Create([&](AudioManager& m) { m.ballCollisionSound = Clips(names); });

    for (int i = 0; i < 11; ++i) manager->PlayBallCollisionSound(1);
    EXPECT_EQ(world.PlayingSfx(*manager), 10);
    EXPECT_EQ(manager->IdleSfxSourceCount(), 0u);
    std::set<std::string> playing;
    for (auto* s : world.SfxSources(*manager)) playing.insert(ClipName(s));
    // Ten distinct clips on ten sources means that each of the first ten plays got its own source.
    EXPECT_EQ(playing.size(), 10u);
    EXPECT_EQ(playing.count("effect11"), 0u);  // skipped, and no earlier effect was cut short

    // Half a second of game time later every source is back and plays again.
    world.loop.RunFrames(31);
    // The 31 frames are 0.517 seconds, just over the clip length of half a second.
    EXPECT_EQ(manager->IdleSfxSourceCount(), 10u);
    manager->PlayBallCollisionSound(1);
    EXPECT_EQ(world.PlayingSfx(*manager), 1);
}

TEST(AudioManager, SourceFinishedWhileItsReturnIsHeldIsQueuedOnce) {
    AudioWorld world;
    auto manager = world.Create([](AudioManager& m) { m.ballCollisionSound = Clips({"blip"}, 0.1f); });
    for (int i = 0; i < 10; ++i) manager->PlayBallCollisionSound(1);

    // The game pauses: the clips run out in real time, their returns wait for game time.
    engine::Time::SetTimeScale(0);
    // 12 frames are 0.2 seconds of real time, twice the clip length, while game time stands still.
    // That gives the state under test: nothing plays, yet no source is idle.
    world.loop.RunFrames(12);
    EXPECT_EQ(world.PlayingSfx(*manager), 0);
    EXPECT_EQ(manager->IdleSfxSourceCount(), 0u);

    // The queue is empty, so the scan takes a finished source whose first return is still due.
    manager->PlayBallCollisionSound(1);
    EXPECT_EQ(world.PlayingSfx(*manager), 1);

    engine::Time::SetTimeScale(1);
    // Long enough for the returns held by the pause and for the return of the replayed source, so
    // a source queued twice would show in the count.
    world.loop.RunFrames(12);
    EXPECT_EQ(manager->IdleSfxSourceCount(), 10u);  // not 11: the source came back once

    // So a burst still gives every effect a source of its own.
    SoundCollection burst = Clips({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"});
    // A source queued twice would be handed out twice, and its second clip would replace the
    // first. One of the names a to j would then be missing below. The eleventh clip, k, finds no
    // source.
    for (int i = 0; i < 11; ++i) manager->PlaySFXFromCollection(burst);
    std::set<std::string> playing;
    for (auto* s : world.SfxSources(*manager)) {
        if (s->IsPlaying()) playing.insert(ClipName(s));
    }
    EXPECT_EQ(playing, (std::set<std::string>{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}));
}

// The source the scan takes may play a clip longer than its first one: that first play's return,
// due earlier, must not hand back a source that is still playing, where the next burst would take
// it and cut the longer clip short.
TEST(AudioManager, AStaleReturnLeavesASourcePlayingALongerClipAlone) {
    AudioWorld world;
    auto manager = world.Create([](AudioManager& m) { m.ballCollisionSound = Clips({"blip"}, 0.1f); });
    for (int i = 0; i < 10; ++i) manager->PlayBallCollisionSound(1);
    engine::Time::SetTimeScale(0);
    world.loop.RunFrames(12);  // every blip has ended; every return still waits
    SoundCollection longer = Clips({"long"}, 1.0f);
    manager->PlaySFXFromCollection(longer);
    engine::Time::SetTimeScale(1);
    world.loop.RunFrames(9);  // the blips' returns are due, the long clip's is not
    EXPECT_EQ(manager->IdleSfxSourceCount(), 9u);

    for (int i = 0; i < 10; ++i) manager->PlayBallCollisionSound(1);
    int longPlaying = 0;
    for (auto* s : world.SfxSources(*manager)) longPlaying += ClipName(s) == "long" && s->IsPlaying() ? 1 : 0;
    EXPECT_EQ(longPlaying, 1);
    EXPECT_EQ(world.PlayingSfx(*manager), 10);  // nine blips and the long clip; the tenth blip is skipped
}

TEST(AudioManager, EffectVolumeMultipliesTheVolumes) {
    AudioWorld world;
    auto manager = world.Create([](AudioManager& m) {
        m.ballCollisionSound = Clips({"bounce"});
        m.ballCollisionSound.volume = 0.5f;
        m.ballCollisionSound.pitch = 1.5f;
        m.sfxVolume = 0.5f;
        m.masterVolume = 0.8f;
    });
    manager->PlayBallCollisionSound(0.44f);
    SoundSource* source = world.SfxSources(*manager)[0];
    // Collection volume, effect volume, the volume passed in and master volume: 0.5 * 0.5 * 0.44 *
    // 0.8 = 0.088.
    EXPECT_FLOAT_EQ(source->Volume(), 0.5f * 0.5f * 0.44f * 0.8f);
    EXPECT_FLOAT_EQ(source->Pitch(), 1.5f);
    EXPECT_FALSE(source->Loop());

    manager->PlaySFXFromCollection(manager->ballCollisionSound);
    // No volume is passed here, so that factor drops out: 0.5 * 0.5 * 0.8 = 0.2. The first effect
    // is still playing, which puts this one on the second source.
    EXPECT_FLOAT_EQ(world.SfxSources(*manager)[1]->Volume(), 0.5f * 0.5f * 0.8f);

    manager->SetSFXVolume(2);  // clamped; the playing effects keep their volume
    EXPECT_FLOAT_EQ(manager->sfxVolume, 1.f);
    EXPECT_FLOAT_EQ(source->Volume(), 0.5f * 0.5f * 0.44f * 0.8f);
}

TEST(AudioManager, NothingPlaysWithoutClipsEntriesOrWhileDisabled) {
    AudioWorld world;
    auto manager = world.Create([](AudioManager& m) {
        m.defeatSound = Clips({"d1", "d2"});
        HeroEquipmentSounds sword;
        sword.equipmentType = HeroEquipmentType::Sword;
        sword.hitSound = Clips({"first sword"});
        // A copy keeps the equipment type, so the list holds two entries for the same key and only
        // the hit sound tells which one was used.
        HeroEquipmentSounds secondSword = sword;
        secondSword.hitSound = Clips({"second sword"});
        m.heroEquipmentSounds = {sword, secondSword};
        EnemySounds slime;
        slime.enemyClass = EnemyClass::Jumping;
        slime.dyingSound = Clips({"splat"});
        m.enemySounds = {slime};
    });
    manager->PlaySFXFromCollection(nullptr);
    manager->PlayVictorySound();                                 // no clips
    manager->PlayEquipmentHitSound(HeroEquipmentType::Javelin);  // no entry
    manager->PlayEnemyDyingSound(EnemyClass::Melee);
    manager->PlaySFX(nullptr, 1, 1);
    // One check covers all the calls above: a null collection, an empty one, missing entries and a
    // null clip each end without starting a source.
    EXPECT_EQ(world.PlayingSfx(*manager), 0);

    manager->SetSFXEnabled(false);
    manager->PlayDefeatSound();
    EXPECT_EQ(world.PlayingSfx(*manager), 0);
    EXPECT_EQ(manager->defeatSound.currentIndex, 0);  // a disabled play does not use up a turn

    manager->SetSFXEnabled(true);
    manager->PlayDefeatSound();
    manager->PlayEquipmentHitSound(HeroEquipmentType::Sword);
    manager->PlayEnemyDyingSound(EnemyClass::Jumping);
    // The plays that came to nothing took no source either, so the first real effect is on child
    // 0.
    auto sources = world.SfxSources(*manager);
    EXPECT_EQ(ClipName(sources[0]), "d1");
    EXPECT_EQ(ClipName(sources[1]), "first sword");  // the first entry of a type wins
    EXPECT_EQ(ClipName(sources[2]), "splat");
}

TEST(AudioManager, PlayMusicWhilePlayingCrossfadesAndSwapsTheSources) {
    // A fixed seed makes the random choices the same on every run.
    engine::Random::Seed(7);
    AudioWorld world;
    auto manager = world.Create([](AudioManager& m) {
        m.autoStartMusic = true;
        m.musicVolume = 0.8f;
        // Both tracks have the same volume, so the expected levels hold whichever one is picked:
        // 0.8 * 0.5 = 0.4.
        m.musicTracks = {MusicTrack{Silence("calm", 20), 0.5f, true},
                         MusicTrack{Silence("bright", 20), 0.5f, true}};
    });
    world.loop.RunFrames(1);  // the first frame starts the music at once, without a fade
    SoundSource* first = manager->CurrentMusicSource();
    SoundSource* second = manager->CrossfadeMusicSource();
    ASSERT_TRUE(first->IsPlaying());
    EXPECT_FALSE(manager->IsCrossfading());
    EXPECT_FLOAT_EQ(first->Volume(), 0.4f);

    world.loop.RunFrames(10);
    manager->PlayMusic();
    // The track index already names the incoming track while the fade runs, although the current
    // source is still the outgoing one.
    const std::string incoming = manager->musicTracks[manager->CurrentTrackIndex()].clip->Name();
    EXPECT_TRUE(manager->IsCrossfading());
    EXPECT_TRUE(second->IsPlaying());
    EXPECT_EQ(ClipName(second), incoming);

    world.loop.RunFrames(29);  // half of the fade: 30 steps of 1/60 s
    // Halfway, each source is at half of 0.4. One step moves the volume by 0.4 / 60, about 0.0067,
    // so the tolerance of 0.0001 fails if the fade is even one step off.
    EXPECT_NEAR(first->Volume(), 0.2f, 1e-4);
    EXPECT_NEAR(second->Volume(), 0.2f, 1e-4);

    engine::Time::SetTimeScale(0);  // a pause holds the fade
    world.loop.RunFrames(30);
    EXPECT_NEAR(first->Volume(), 0.2f, 1e-4);
    EXPECT_TRUE(manager->IsCrossfading());
    engine::Time::SetTimeScale(1);

    int frames = 0;
    // The limit of 120 frames is twice the length of the fade and keeps a fade that does not end
    // from hanging the test.
    while (manager->IsCrossfading() && frames < 120) {
        world.loop.RunFrames(1);
        ++frames;
    }
    EXPECT_FALSE(manager->IsCrossfading());
    EXPECT_NEAR(frames, 31, 1);  // the rest of one second of game time
    // The two sources trade roles when the fade ends, not when it starts, so pointers taken before
    // the fade are needed to see the swap.
    EXPECT_EQ(manager->CurrentMusicSource(), second);
    EXPECT_EQ(manager->CrossfadeMusicSource(), first);
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_TRUE(manager->IsMusicPlaying());
    EXPECT_NEAR(second->Volume(), 0.4f, 1e-4);
}

TEST(AudioManager, StopMusicDuringACrossfadeSilencesBothSources) {
    AudioWorld world;
    auto manager = world.Create([](AudioManager& m) { m.musicTracks = {MusicTrack{Silence("calm", 20)}}; });
    // Nothing is playing yet, so this call starts the track directly. Only the next one has
    // something to fade from.
    manager->PlayMusic();
    manager->PlayMusic();  // the one track again, faded in on the other source
    ASSERT_TRUE(manager->IsCrossfading());
    world.loop.RunFrames(10);
    manager->StopMusic();
    EXPECT_FALSE(manager->IsCrossfading());
    // 90 frames are 1.5 seconds, longer than a whole fade, so a routine that survived the stop
    // would have had time to start or swap a source.
    world.loop.RunFrames(90);
    EXPECT_FALSE(manager->IsMusicPlaying());
    EXPECT_FALSE(manager->CurrentMusicSource()->IsPlaying());
    EXPECT_FALSE(manager->CrossfadeMusicSource()->IsPlaying());

    // A second PlayMusic during a fade finishes the first one, so one routine owns the sources.
    manager->PlayMusic();
    manager->PlayMusic();
    SoundSource* incoming = manager->CrossfadeMusicSource();
    world.loop.RunFrames(5);
    manager->PlayMusic();
    // The interrupted fade is completed on the spot: its incoming source becomes the current one,
    // and the new fade starts from there.
    EXPECT_EQ(manager->CurrentMusicSource(), incoming);
    EXPECT_TRUE(manager->IsCrossfading());
    EXPECT_TRUE(world.loop.RunUntil([&] { return !manager->IsCrossfading(); }, 120));
    EXPECT_TRUE(manager->IsMusicPlaying());
    EXPECT_FALSE(manager->CrossfadeMusicSource()->IsPlaying());
}

TEST(AudioManager, TrackWatcherPlaysTracksThatEndInListOrder) {
    AudioWorld world;
    auto single = world.Create([](AudioManager& m) {
        m.musicTracks = {MusicTrack{Silence("only", 0.2f), 1, false}};
    });
    single->PlayMusic();
    EXPECT_TRUE(single->IsMusicPlaying());
    EXPECT_FALSE(single->IsTrackWatcherRunning());  // one track: no watcher
    engine::Scene& scene = world.loop.GetScene();
    scene.Destroy(&single->Owner());
    // The first manager has to be gone before the next is created. While it is still registered, a
    // new manager would remove itself.
    world.loop.RunFrames(1);

    auto manager = world.Create([](AudioManager& m) {
        m.musicTracks = {MusicTrack{Silence("one", 0.2f), 1, false},
                         MusicTrack{Silence("two", 0.2f), 1, false},
                         MusicTrack{Silence("three", 0.2f), 1, false}};
    });
    manager->PlayMusic();
    EXPECT_TRUE(manager->IsTrackWatcherRunning());
    std::vector<std::string> heard{ClipName(manager->CurrentMusicSource())};
    const std::vector<std::string> names{"one", "two", "three"};
    // Each track lasts 0.2 seconds, about 12 frames. Four entries cover every track and the wrap
    // from the last back to the first.
    while (heard.size() < 4) {
        world.loop.RunFrames(1);
        std::string now = ClipName(manager->CurrentMusicSource());
        // Only a change of name is recorded, which works because neighbours in the list have
        // different names.
        if (now != heard.back()) heard.push_back(now);
        // Ends the test if the tracks stop advancing, since the loop has no other way out. The
        // count includes the frame run for the first manager.
        ASSERT_LT(world.loop.Loop().GetScheduler().FrameCount(), 200);
    }
    std::size_t start = 0;
    while (names[start] != heard[0]) ++start;
    // Any track may come first, so the order is checked relative to it. Starting at "two", start
    // is 1 and the names expected are two, three, one, two.
    for (std::size_t i = 0; i < heard.size(); ++i) EXPECT_EQ(heard[i], names[(start + i) % 3]);

    manager->StopMusic();
    EXPECT_FALSE(manager->IsTrackWatcherRunning());
    // Half a second is longer than any of the tracks, so a watcher still running would have
    // started another one by now.
    world.loop.RunFrames(30);
    EXPECT_FALSE(manager->IsMusicPlaying());
}

TEST(AudioManager, MusicSettings) {
    AudioWorld world;
    auto manager = world.Create([](AudioManager& m) {
        m.musicTracks = {MusicTrack{Silence("calm", 20), 0.5f}};
    });
    manager->PlayMusic();
    EXPECT_FLOAT_EQ(manager->CurrentMusicSource()->Volume(), 0.5f);
    manager->SetMusicVolume(0.6f);  // the playing source follows, without the track's own volume
    // The setter gives 0.6 and not 0.6 * 0.5 = 0.3, whereas starting the track above did apply its
    // own 0.5.
    EXPECT_FLOAT_EQ(manager->CurrentMusicSource()->Volume(), 0.6f);
    manager->SetMasterVolume(-1);
    // -1 is clamped to 0, and the playing source falls silent at once, without a frame being run.
    EXPECT_FLOAT_EQ(manager->masterVolume, 0.f);
    EXPECT_FLOAT_EQ(manager->CurrentMusicSource()->Volume(), 0.f);
    manager->SetMasterVolume(1);

    manager->PauseMusic();
    EXPECT_FALSE(manager->IsMusicPlaying());
    manager->ResumeMusic();
    EXPECT_TRUE(manager->IsMusicPlaying());

    manager->SetMusicEnabled(false);
    EXPECT_FALSE(manager->IsMusicPlaying());
    // A play request while music is disabled is ignored.
    manager->PlayMusic();
    EXPECT_FALSE(manager->IsMusicPlaying());
    manager->SetAutoStartMusic(true);
    manager->SetMusicEnabled(true);  // with auto start, enabling starts the music again
    // The restart happens inside the setter, as no frame runs between the two lines.
    EXPECT_TRUE(manager->IsMusicPlaying());
}

TEST(AudioManager, SecondManagerDestroysItselfAndTheFirstOutlivesItsRun) {
    AudioWorld world;
    engine::Scene& scene = world.loop.GetScene();
    auto firstRun = scene.CreateObject("Run");
    auto first = world.Create(
        [](AudioManager& m) {
            m.ballLaunchSound = Clips({"first launch"});
            m.autoStartMusic = true;
            m.musicTracks = {MusicTrack{Silence("first music", 20)}};
        },
        firstRun.Get());
    EXPECT_EQ(AudioManager::Instance(), first.Get());
    EXPECT_EQ(first->Owner().Parent(), nullptr);  // moved out of the run that made it
    world.loop.RunFrames(1);
    scene.Destroy(firstRun);
    world.loop.RunFrames(1);
    // The run was destroyed a frame ago. The handle is still valid only because the manager had
    // left that parent.
    ASSERT_TRUE(first);

    // A later run brings its own manager: it removes itself and never plays.
    auto secondRun = scene.CreateObject("Run");
    auto second = world.Create(
        [](AudioManager& m) {
            m.ballLaunchSound = Clips({"second launch"});
            m.autoStartMusic = true;
            m.musicTracks = {MusicTrack{Silence("second music", 20)}};
        },
        secondRun.Get());
    // Taken while the second manager still exists: its removal takes effect with the next frame,
    // and after that the component handle can't be followed to its owner.
    Handle<SceneObject> secondObject = second->OwnerHandle();
    EXPECT_EQ(AudioManager::Instance(), first.Get());
    world.loop.RunFrames(1);
    EXPECT_FALSE(secondObject);
    EXPECT_FALSE(second);
    // Only the manager's own object goes. The run that carried it stays.
    EXPECT_TRUE(secondRun);

    AudioManager::Instance()->PlayBallLaunchSound();
    EXPECT_EQ(ClipName(world.SfxSources(*first)[0]), "first launch");
    EXPECT_EQ(ClipName(first->CurrentMusicSource()), "first music");
    EXPECT_EQ(world.audio.PlayingCount(), 2u);  // the first one's music and effect, nothing else

    // Once the first is gone there is no instance until a new manager registers.
    scene.Destroy(&first->Owner());
    world.loop.RunFrames(1);
    EXPECT_EQ(AudioManager::Instance(), nullptr);
    EXPECT_EQ(world.audio.PlayingCount(), 0u);
    auto third = world.Create();
    EXPECT_EQ(AudioManager::Instance(), third.Get());
}

TEST(AudioManager, DestroyedMidwayEndsItsRoutines) {
    AudioWorld world;
    auto manager = world.Create([](AudioManager& m) {
        m.ballLaunchSound = Clips({"launch"});
        m.musicTracks = {MusicTrack{Silence("a", 5), 1, false}, MusicTrack{Silence("b", 5), 1, false}};
    });
    manager->PlayMusic();
    manager->PlayMusic();
    for (int i = 0; i < 5; ++i) manager->PlayBallLaunchSound();
    ASSERT_TRUE(manager->IsCrossfading());
    ASSERT_TRUE(manager->IsTrackWatcherRunning());
    const std::size_t pendingBefore = world.loop.Loop().GetScheduler().PendingCount();
    EXPECT_GE(pendingBefore, 2u);  // the fade and the watcher (effects return without a routine)
    world.loop.GetScene().Destroy(&manager->Owner());
    world.loop.RunFrames(1);
    EXPECT_EQ(world.loop.Loop().GetScheduler().PendingCount(), 0u);
    EXPECT_EQ(AudioManager::Instance(), nullptr);
    world.loop.RunFrames(120);
}
