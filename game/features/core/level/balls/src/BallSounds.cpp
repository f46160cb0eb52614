/*
 * Forwards the balls' sound requests to the audio manager, looking the instance up anew on each
 * call; without an instance the play functions do nothing.
 */
#include "BallSounds.h"

#include "core/audio/AudioManager.h"

namespace game::ball_sounds {

bool ManagerExists() {
    return AudioManager::Instance() != nullptr;
}

void PlayLaunch() {
    if (auto* audio = AudioManager::Instance()) audio->PlaySFXFromCollection(audio->ballLaunchSound);
}

void PlayCollision(float volume) {
    if (auto* audio = AudioManager::Instance()) {
        audio->PlaySFXFromCollectionWithVolume(audio->ballCollisionSound, volume);
    }
}

}  // namespace game::ball_sounds
