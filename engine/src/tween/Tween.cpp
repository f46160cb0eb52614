/*
 * Implements the handles through which callers configure and control tweens, the sequence builder,
 * and the maths for punches and shakes. A Tween is a thin wrapper around a shared node, so copies
 * act on the same animation, and an empty one ignores setters and reports zero or false. New nodes
 * are registered with TweenManager, which must exist by then. A sequence accepts children only
 * until it starts, dies or is nested itself, and each child belongs to one sequence at most.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "TweenNode.h"
#include "engine/core/Random.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

namespace engine::tween {

std::string_view EnumName(LoopType type) {
    switch (type) {
        case LoopType::Restart:
            return "Restart";
        case LoopType::Yoyo:
            return "Yoyo";
    }
    return "Unknown";
}

std::string_view EnumName(TimeMode mode) {
    switch (mode) {
        case TimeMode::Scaled:
            return "Scaled";
        case TimeMode::Realtime:
            return "Realtime";
    }
    return "Unknown";
}

bool Tween::IsActive() const {
    // A paused tween still counts as active; only being killed or completed ends that.
    return _node && !_node->killed && !_node->completed;
}
bool Tween::IsPlaying() const {
    return IsActive() && !_node->paused;
}
bool Tween::IsComplete() const {
    return _node && _node->completed;
}
bool Tween::IsNested() const {
    return _node && _node->nested;
}
float Tween::Duration() const {
    return _node ? _node->CycleDuration() : 0.f;
}
double Tween::TotalDuration() const {
    return _node ? _node->TotalDuration() : 0.0;
}
double Tween::Elapsed() const {
    return _node ? _node->elapsed : 0.0;
}

Tween& Tween::SetEase(Ease ease) {
    if (_node) _node->ease = ease;
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (_node) {
        // Every negative count is stored as -1, meaning endless, which Adopt later refuses. Zero
        // is kept as given.
        _node->loops = loops < 0 ? -1 : loops;
        _node->loopType = type;
    }
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    // NaN and infinity become no delay, and so do negative values.
    if (_node) _node->delay = std::isfinite(seconds) ? std::max(seconds, 0.f) : 0.f;
    return *this;
}
Tween& Tween::SetTimeMode(TimeMode mode) {
    if (_node) _node->timeMode = mode;
    return *this;
}
Tween& Tween::AddOwnerCheck(std::function<bool()> isAlive) {
    // Checks add up, while the On... callbacks below replace the one set before. Empty functions
    // are skipped because calling one would throw.
    if (_node && isAlive) _node->ownerChecks.push_back(std::move(isAlive));
    return *this;
}
Tween& Tween::OnStart(std::function<void()> callback) {
    if (_node) _node->onStart = std::move(callback);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (_node) _node->onUpdate = std::move(callback);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
    if (_node) _node->onComplete = std::move(callback);
    return *this;
}
Tween& Tween::OnKill(std::function<void()> callback) {
    if (_node) _node->onKill = std::move(callback);
    return *this;
}

void Tween::Pause() {
    // A nested tween has no pause of its own; pause the outermost sequence instead. Kill has no
    // such restriction.
    if (_node && !_node->nested) _node->paused = true;
}
void Tween::Play() {
    if (_node && !_node->nested) _node->paused = false;
}
void Tween::Kill(bool complete) {
    if (_node) _node->Kill(complete);
}

tasks::Task<void> Tween::AwaitCompletion(tasks::CancellationToken token,
                                         TweenCancelBehaviour onCancel) const {
    // The coroutine holds its own reference, so the node lives through the wait even if every
    // handle is dropped.
    std::shared_ptr<detail::TweenNode> node = _node;
    // Completion is tested before killed, so a tween with both flags set ends the wait normally
    // rather than as cancelled.
    if (!node || node->completed) co_return;
    if (node->killed) throw tasks::OperationCanceledException();
    auto done = std::make_shared<tasks::CompletionSource<void>>();
    node->awaiters.push_back(done);
    // If the token is already cancelled this callback runs inside Register, so done is settled
    // before it is awaited below. The registration stays in a local for the length of the wait.
    auto registration = token.Register([node, done, onCancel] {
        // This wait leaves first, so that completing the tween cannot end it normally.
        std::erase(node->awaiters, done);
        // KeepRunning ends only this wait. The other choices kill the tween, and Complete also
        // asks it to finish first.
        if (onCancel != TweenCancelBehaviour::KeepRunning)
            node->Kill(onCancel == TweenCancelBehaviour::Complete);
        done->TrySetCanceled();
    });
    co_await done->GetTask();
}

// --- Sequence ---

namespace {
detail::SequenceNode& RequireEditable(const std::shared_ptr<detail::TweenNode>& node) {
    // The cast gives null both for an empty Sequence and for a node that is not a sequence.
    auto* sequence = dynamic_cast<detail::SequenceNode*>(node.get());
    if (!sequence) throw std::logic_error("Sequence::Create makes the sequence to add tweens to");
    if (sequence->stepped || sequence->killed || sequence->nested) {
        throw std::logic_error(
            "A sequence cannot change once it has started, died or joined another sequence");
    }
    return *sequence;
}

// Makes every check before changing the child, so a refused tween stays usable on its own. Callers
// run RequireEditable first and add the child to the timeline afterwards.
void Adopt(detail::SequenceNode& sequence, const Tween& tween) {
    const auto& child = tween.Node();
    if (!child) throw std::logic_error("An empty tween cannot join a sequence");
    // Longer cycles are stopped by the nested test in RequireEditable: once A holds B, B can no
    // longer take A.
    if (child.get() == &sequence) throw std::logic_error("A sequence cannot hold itself");
    if (child->nested) throw std::logic_error("A tween can sit in one sequence only");
    if (child->stepped || child->killed)
        throw std::logic_error("A tween that has started or died cannot join a sequence");
    // An endless child would leave the sequence without an end time for later appends.
    if (child->loops < 0) throw std::logic_error("An endless tween cannot join a sequence");
    child->nested = true;
    child->parent = std::static_pointer_cast<detail::SequenceNode>(sequence.shared_from_this());
}
}  // namespace

Sequence Sequence::Create() {
    auto node = std::make_shared<detail::SequenceNode>();
    TweenManager::Require().Add(node);
    return Sequence(node);
}

Sequence& Sequence::Append(const Tween& tween) {
    auto& sequence = RequireEditable(_node);
    Adopt(sequence, tween);
    // Read before Add, which may move the end. If the end is at 2, this tween starts at 2, and so
    // does a Join that follows.
    double start = sequence.End();
    sequence.Add(start, tween.Node(), {});
    sequence.SetLastStart(start);
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    auto& sequence = RequireEditable(_node);
    Adopt(sequence, tween);
    // LastStart is not changed, so several Joins in a row all start together with the same
    // appended step.
    sequence.Add(sequence.LastStart(), tween.Node(), {});
    return *this;
}

Sequence& Sequence::Insert(float time, const Tween& tween) {
    auto& sequence = RequireEditable(_node);
    Adopt(sequence, tween);
    // Inserting does not affect LastStart either: a later Join still follows the last append.
    // Negative times start at 0.
    sequence.Add(std::max(0.f, time), tween.Node(), {});
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    auto& sequence = RequireEditable(_node);
    double start = sequence.End();
    sequence.ExtendTo(start + std::max(0.f, seconds));
    // The gap counts as a step, so a following Join starts with it. With the end at 2 and an
    // interval of 1, the end moves to 3 and the Join starts at 2.
    sequence.SetLastStart(start);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    auto& sequence = RequireEditable(_node);
    // A callback entry has no child node, and LastStart stays put, so a Join after it still lines
    // up with the step before.
    sequence.Add(sequence.End(), nullptr, std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float time, std::function<void()> callback) {
    auto& sequence = RequireEditable(_node);
    sequence.Add(std::max(0.f, time), nullptr, std::move(callback));
    return *this;
}

// --- Making tweens ---

namespace detail {

Tween MakeTween(float duration, std::function<void()> capture, std::function<void(float)> apply) {
    auto node = std::make_shared<LeafNode>();
    // NaN, infinite and negative durations become 0, so the node always holds a finite length.
    node->duration = std::isfinite(duration) ? std::max(duration, 0.f) : 0.f;
    node->capture = std::move(capture);
    node->apply = std::move(apply);
    TweenManager::Require().Add(node);
    return Tween(node);
}

// Gives a sine with vibrato half-waves under a linear fade, so it is zero at both ends. With
// vibrato 2 and elasticity 0.5, t = 0.25 gives 1 * 0.75 = 0.75, and t = 0.75 gives -0.5 * 0.25 =
// -0.125.
float PunchFactor(float t, int vibrato, float elasticity) {
    constexpr float kPi = 3.14159265358979f;
    t = std::clamp(t, 0.f, 1.f);
    float swing = std::sin(kPi * static_cast<float>(std::max(vibrato, 1)) * t);
    // Elasticity shrinks only the backward swings; at 0 the value never goes below rest.
    if (swing < 0) swing *= std::clamp(elasticity, 0.f, 1.f);
    return swing * (1 - t);
}

std::vector<Vec3> ShakePoints(Vec3 strength, float duration, float vibrato, float randomness, bool snapping,
                              bool fadeOut) {
    // At least two segments, so that there is one way point off the start.
    int segments =
        std::max(2, static_cast<int>(std::lround(std::max(vibrato, 0.f) * std::max(duration, 0.f))));
    randomness = std::clamp(randomness, 0.f, 180.f);
    std::vector<Vec3> points(static_cast<std::size_t>(segments) + 1, Vec3{});
    float angle = engine::Random::Range(0.f, 360.f);
    // The first and last points keep their zero value, so the shake starts and ends at rest.
    for (int k = 1; k < segments; ++k) {
        // Each point lies roughly opposite the one before. Randomness 0 swings along a single
        // line, while 180 allows any direction.
        if (k > 1) angle += 180.f + engine::Random::Range(-randomness, randomness);
        // With 5 segments the fade runs 0.8, 0.6, 0.4, 0.2 over the inner points.
        float fade = fadeOut ? 1.f - static_cast<float>(k) / static_cast<float>(segments) : 1.f;
        float radians = angle * kDeg2Rad;
        Vec3 p{std::cos(radians) * strength.x * fade, std::sin(radians) * strength.y * fade, 0};
        // Rounding comes after the fade, so late, weak offsets may snap to zero.
        if (snapping) p = Vec3{std::round(p.x), std::round(p.y), 0};
        points[static_cast<std::size_t>(k)] = p;
    }
    return points;
}

Vec3 ShakeOffset(const std::vector<Vec3>& points, float t) {
    if (points.size() < 2) return {};
    float position = std::clamp(t, 0.f, 1.f) * static_cast<float>(points.size() - 1);
    // The cap keeps k + 1 in range at t = 1, where the blend then lands on the last point. With 6
    // points, t = 0.5 gives position 2.5, halfway between points 2 and 3.
    auto k = std::min(static_cast<std::size_t>(position), points.size() - 2);
    return Vec3::Lerp(points[k], points[k + 1], position - static_cast<float>(k));
}

}  // namespace detail

Tween Interval(float seconds) {
    // With no capture or apply function the tween takes up time but changes nothing.
    return detail::MakeTween(seconds, {}, {});
}

}  // namespace engine::tween
