#pragma once
// The balls' way to the game's sounds: the process-wide audio manager, when one exists.
namespace game::ball_sounds {

bool ManagerExists();
void PlayLaunch();
void PlayCollision(float volume);

}  // namespace game::ball_sounds
