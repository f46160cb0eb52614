#pragma once
// PachinkoBallSpawner: the one way balls enter the board, and the owner of every ball of a run.
//
// Balls are pooled: Init creates `_spawnerInitialBallsAmount` hidden balls under `_ballsParent`,
// more are created only when every ball is in play and the pool is below `_maxBallsAmount`, and none
// is destroyed during the run. A ball's index in the pool is its id; the ids of hidden balls are
// free for the next launch. TrySpawn launches a ball from the swinging arrow (at most one per
// `_spawnButtonCooldown` seconds) or, for the bonus parts, as an extra ball at a point in a random
// downward direction; it never shows more than `_maxBallsAmount` balls at once. HideBall (from a
// bucket) hides a ball and frees its id.
//
// The object is the arrow's pivot: each frame the arrow swings between the two rotation limits, and
// stands still for `_spawnDirectionRotationCooldown` seconds of game time after each launch from it.
// Everything runs in scaled time, so a time scale of 0 holds the arrow, the timer and the pause.
// Main thread only.
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "core/level/balls/PachinkoBall.h"
#include "engine/assets/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Task.h"

namespace game {

class CoreGameplayContext;
class GameSettings;

class PachinkoBallSpawner final : public engine::Component {
  public:
    // Editor fields.
    std::shared_ptr<const engine::assets::ObjectTemplate> _ballTemplate;
    engine::Handle<engine::SceneObject> _ballsParent;

    // Copies the spawner's nine values from the context's GameSettings, places the spawner at
    // (0, SpawnYPosition) and creates the initial balls.
    void Init(const CoreGameplayContext& context);
    void Init(const GameSettings& settings);

    // Launches one ball: from the arrow when `isSpawner` (spawnPos is then not used), else an extra
    // ball at `spawnPos`. Returns true and hands out the ball's collider, or false (silently: the
    // launch timer is running, every ball allowed is in play) and leaves `collider` empty.
    bool TrySpawn(bool isSpawner, engine::Vec3 spawnPos, engine::Handle<engine::physics::Collider>& collider);
    bool TrySpawn(bool isSpawner, engine::Vec3 spawnPos);
    // Hides the ball with that id and frees the id; an id outside the pool is logged and ignored.
    void HideBall(int id);

    int ActiveBallCount() const;
    // A free id (creating a ball when none is free and the pool may grow), or -1.
    int GetNextAvailableBallId();
    void AddBallToPool(int id);
    void SetBallState(int id, bool isActive);
    // Creates the initial balls, as Init does; only while the pool is empty.
    void FillInitialPool();

    // The direction of an extra ball for the two random draws: (x, y) normalised, or zero when it is
    // too short to normalise.
    static engine::Vec2 ExtraBallDirection(float x, float y);

    // State, for the interface and tests.
    const std::vector<engine::Handle<PachinkoBall>>& BallPool() const { return _ballPool; }
    std::set<int> AvailableIds() const;
    float CurrentRotation() const { return _currentRotation; }
    bool RotatingRight() const { return _rotatingRight; }
    bool IsRotationPaused() const { return _isRotationPaused; }
    float SpawnTimer() const { return _spawnTimer; }
    int MaxBallsAmount() const { return _maxBallsAmount; }

  protected:
    void OnUpdate() override;
    void OnDestroy() override;

  private:
    void RotateArrow();
    engine::tasks::Task<void> RotationPauseRoutine(engine::tasks::CancellationToken token);
    void StopRotationPauseRoutine();

    float _spawnYPosition = 0;
    float _spawnMinRotation = 0;
    float _spawnMaxRotation = 0;
    float _spawnDirectionRotationSpeed = 0;
    float _spawnDirectionRotationCooldown = 0;
    float _initialBallSpeed = 0;
    float _spawnButtonCooldown = 0;
    int _spawnerInitialBallsAmount = 0;
    int _maxBallsAmount = 0;

    std::vector<engine::Handle<PachinkoBall>> _ballPool;
    // The free ids, one bit each, so that a hide or a launch allocates nothing; the lowest goes first.
    std::vector<std::uint64_t> _freeIds;
    int _freeCount = 0;
    bool IsFree(int id) const;
    void SetFree(int id, bool free);
    float _spawnTimer = 0;
    float _currentRotation = 0;
    bool _rotatingRight = true;
    bool _isRotationPaused = false;
    std::shared_ptr<engine::tasks::CancellationTokenSource> _rotationPauseRoutine;
};

}  // namespace game
