/*
 * Keeps a run's balls in a pool, hands hidden ones out for launch and swings the arrow they are
 * launched from. A ball's id is its index in _ballPool, and a bit set in _freeIds marks it as
 * hidden, with _freeCount kept in step. TrySpawn asks GetNextAvailableBallId for an id, launches
 * that ball and then clears its bit through SetBallState; HideBall sets the bit again. A launch
 * from the arrow also starts the button timer and a cancellable pause, during which OnUpdate
 * leaves the arrow still. The tuning values are zero until Init copies them, so Init must come
 * before the first spawn.
 */
#include "core/level/balls/PachinkoBallSpawner.h"

#include <bit>
#include <string>

#include "core/context/CoreGameplayContext.h"
#include "core/data/GameplaySettingsAssets.h"
#include "engine/core/MainThread.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/log/DebugLog.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/tasks/Awaiters.h"

namespace game {

void PachinkoBallSpawner::Init(const CoreGameplayContext& context) {
    ENGINE_ASSERT_MAIN_THREAD();
    Init(context.ScriptableConfig()->GameSettings());
}

void PachinkoBallSpawner::Init(const GameSettings& settings) {
    ENGINE_ASSERT_MAIN_THREAD();
    _spawnYPosition = settings.SpawnYPosition();
    _spawnMinRotation = settings.SpawnMinRotation();
    _spawnMaxRotation = settings.SpawnMaxRotation();
    _spawnDirectionRotationSpeed = settings.SpawnDirectionRotationSpeed();
    _spawnDirectionRotationCooldown = settings.SpawnDirectionRotationCooldown();
    _initialBallSpeed = settings.InitialBallSpeed();
    _spawnButtonCooldown = settings.SpawnButtonCooldown();
    _spawnerInitialBallsAmount = settings.SpawnerInitialBallsAmount();
    _maxBallsAmount = settings.MaxBallsAmount();

    GetTransform().SetPosition({0, _spawnYPosition, 0});
    // The rule is set on the scene's physics world, not on each ball, so balls added to the pool
    // later need no setup for it.
    if (auto* world = engine::physics::PhysicsWorld::Find(GetScene())) {
        world->SetLayerCollision(PachinkoBall::kLayer, PachinkoBall::kLayer, false);
    }
    for (int id = 0; id < _spawnerInitialBallsAmount; ++id) AddBallToPool(id);
}

void PachinkoBallSpawner::FillInitialPool() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!_ballPool.empty()) return;
    for (int id = 0; id < _spawnerInitialBallsAmount; ++id) AddBallToPool(id);
}

// The id must equal the current pool size, because other methods use it as an index. Both checks
// throw before the pool or the free bits change.
void PachinkoBallSpawner::AddBallToPool(int id) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!_ballTemplate) throw std::logic_error("PachinkoBallSpawner has no ball template");
    engine::SceneObject* parent = _ballsParent ? _ballsParent.Get() : &Owner();
    auto object = _ballTemplate->Instantiate(GetScene(), parent);
    auto ball = object ? object->GetComponent<PachinkoBall>() : engine::Handle<PachinkoBall>();
    if (!ball) throw std::logic_error("the ball template has no PachinkoBall");
    ball->Init(id);
    ball->SetActive(false);
    _ballPool.push_back(ball);
    SetFree(id, true);
}

// Id 70 is bit 6 of word 1. A negative or not yet recorded id reads as not free, and the tests
// before the shift keep it from reading outside the vector.
bool PachinkoBallSpawner::IsFree(int id) const {
    const auto word = static_cast<std::size_t>(id) / 64;
    return id >= 0 && word < _freeIds.size() && (_freeIds[word] >> (id % 64) & 1u) != 0;
}

// Does nothing when the state already matches, so the flip below is always a real change and
// _freeCount moves by exactly one. The vector grows only when freeing, since an unrecorded id
// already reads as not free.
void PachinkoBallSpawner::SetFree(int id, bool free) {
    if (id < 0 || IsFree(id) == free) return;
    const auto word = static_cast<std::size_t>(id) / 64;
    if (word >= _freeIds.size()) _freeIds.resize(word + 1, 0);
    _freeIds[word] ^= std::uint64_t{1} << (id % 64);
    _freeCount += free ? 1 : -1;
}

std::set<int> PachinkoBallSpawner::AvailableIds() const {
    std::set<int> ids;
    for (std::size_t w = 0; w < _freeIds.size(); ++w) {
        // Each pass clears the lowest set bit: binary 1010 gives id 1, becomes 1000, then gives id
        // 3.
        for (std::uint64_t bits = _freeIds[w]; bits != 0; bits &= bits - 1)
            ids.insert(static_cast<int>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
    }
    return ids;
}

// With 12 balls pooled and 9 free, 3 are in play.
int PachinkoBallSpawner::ActiveBallCount() const {
    return static_cast<int>(_ballPool.size()) - _freeCount;
}

// The returned id stays marked free until SetBallState(id, true), so a second call before that
// gives the same id.
int PachinkoBallSpawner::GetNextAvailableBallId() {
    ENGINE_ASSERT_MAIN_THREAD();
    for (std::size_t w = 0; _freeCount > 0 && w < _freeIds.size(); ++w) {
        if (_freeIds[w] != 0)
            return static_cast<int>(w * 64 + static_cast<std::size_t>(std::countr_zero(_freeIds[w])));
    }
    if (static_cast<int>(_ballPool.size()) < _maxBallsAmount) {
        int id = static_cast<int>(_ballPool.size());
        AddBallToPool(id);
        return id;
    }
    return -1;
}

void PachinkoBallSpawner::SetBallState(int id, bool isActive) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (id < 0 || id >= static_cast<int>(_ballPool.size())) {
        engine::log::DebugLog::Warning("Invalid ball ID: " + std::to_string(id));
        return;
    }
    PachinkoBall* ball = _ballPool[static_cast<std::size_t>(id)].Get();
    const bool free = IsFree(id);
    if (isActive) {
        if (!free) return;
        SetFree(id, false);
        if (ball) ball->SetActive(true);
    } else {
        // A second hide of the same ball stops here, so it is not counted as free twice.
        if (free) return;
        SetFree(id, true);
        if (ball) ball->SetActive(false);
    }
}

void PachinkoBallSpawner::HideBall(int id) {
    ENGINE_ASSERT_MAIN_THREAD();
    SetBallState(id, false);
}

engine::Vec2 PachinkoBallSpawner::ExtraBallDirection(float x, float y) {
    engine::Vec2 v{x, y};
    float length = v.Length();
    // The threshold avoids dividing by a length near zero; (0, -0.5) becomes (0, -1).
    return length > 0.00001f ? v / length : engine::Vec2{};
}

bool PachinkoBallSpawner::TrySpawn(bool isSpawner, engine::Vec3 spawnPos) {
    ENGINE_ASSERT_MAIN_THREAD();
    engine::Handle<engine::physics::Collider> collider;
    return TrySpawn(isSpawner, spawnPos, collider);
}

bool PachinkoBallSpawner::TrySpawn(bool isSpawner, engine::Vec3 spawnPos,
                                   engine::Handle<engine::physics::Collider>& collider) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Cleared first, so every early return leaves the caller with an empty handle.
    collider = {};
    if (isSpawner && _spawnTimer > 0) return false;
    // Needed besides the pool limit: with 50 initial balls and a maximum of 30, hidden balls
    // remain when the maximum is in play.
    if (ActiveBallCount() >= _maxBallsAmount) return false;
    int id = GetNextAvailableBallId();
    if (id < 0) return false;
    PachinkoBall* ball = _ballPool[static_cast<std::size_t>(id)].Get();
    if (!ball) return false;

    if (isSpawner) {
        ball->GetTransform().SetPosition(GetTransform().Position());
        // The arrow points along the spawner's down axis: (sin r, -cos r) for an angle r.
        engine::Vec2 direction = (-GetTransform().TransformVector({0, 1})).Normalized();
        ball->Launch(direction, _initialBallSpeed);
        SetBallState(id, true);
        StopRotationPauseRoutine();
        // Linked to the destroy token, so the wait also ends with the component.
        _rotationPauseRoutine =
            engine::tasks::CancellationTokenSource::CreateLinked({DestroyCancellationToken()});
        RotationPauseRoutine(_rotationPauseRoutine->Token()).Forget();
        _spawnTimer = _spawnButtonCooldown;
    } else {
        ball->GetTransform().SetPosition(spawnPos);
        // Both bounds included, as the original float range draws were.
        float x = -1.0f + 2.0f * engine::Random::Value();
        // Draws of 0.75 and 0.5 give (0.5, -0.5), normalised to about (0.71, -0.71).
        float y = -engine::Random::Value();
        ball->Launch(ExtraBallDirection(x, y), _initialBallSpeed);
        SetBallState(id, true);
    }
    collider = ball->Collider();
    return true;
}

void PachinkoBallSpawner::OnUpdate() {
    // Runs on below zero and during the arrow's pause; TrySpawn only tests whether it is above
    // zero.
    _spawnTimer -= engine::Time::DeltaTime();
    if (!_isRotationPaused) RotateArrow();
}

void PachinkoBallSpawner::RotateArrow() {
    float step = _spawnDirectionRotationSpeed * engine::Time::DeltaTime();
    _currentRotation += _rotatingRight ? step : -step;
    if (_currentRotation >= _spawnMaxRotation) {
        // Overshoot is dropped: with a limit of 60, an angle of 59 and a step of 2, the arrow
        // stops at 60 and turns back next frame.
        _currentRotation = _spawnMaxRotation;
        _rotatingRight = false;
    } else if (_currentRotation <= _spawnMinRotation) {
        _currentRotation = _spawnMinRotation;
        _rotatingRight = true;
    }
    GetTransform().SetRotation(_currentRotation);
}

engine::tasks::Task<void> PachinkoBallSpawner::RotationPauseRoutine(engine::tasks::CancellationToken token) {
    _isRotationPaused = true;
    try {
        co_await engine::tasks::Delay(_spawnDirectionRotationCooldown, engine::tasks::DelayType::Scaled,
                                      token);
    } catch (const engine::tasks::OperationCanceledException&) {
        co_return;  // stopped by a newer launch, or the spawner is gone: leave the flag alone
    }
    _isRotationPaused = false;
}

// The source stays set after a pause that ran its full length; cancelling it then reaches no
// waiting routine.
void PachinkoBallSpawner::StopRotationPauseRoutine() {
    if (!_rotationPauseRoutine) return;
    _rotationPauseRoutine->Cancel();
    _rotationPauseRoutine->Dispose();
    _rotationPauseRoutine.reset();
}

void PachinkoBallSpawner::OnDestroy() {
    StopRotationPauseRoutine();
}

}  // namespace game
