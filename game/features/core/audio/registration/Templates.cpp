// The "AudioManager" template: the process's audio manager with the game's synthesized sounds.
#include "core/audio/AudioManager.h"
#include "core/audio/GameSoundBank.h"
#include "engine/assets/AssetSystem.h"

namespace game {
namespace {

engine::Handle<engine::SceneObject> BuildAudioManager(engine::Scene& scene, engine::SceneObject* parent) {
    auto object = scene.CreateObject("AudioManager", parent);
    auto manager = object->AddComponent<AudioManager>();
    GameSoundBank::Apply(*manager);
    return object;
}

const bool kRegistered = [] {
    engine::assets::AssetSystem::Instance().RegisterTemplate(AudioManager::TemplateKey, BuildAudioManager);
    return true;
}();

}  // namespace
}  // namespace game
