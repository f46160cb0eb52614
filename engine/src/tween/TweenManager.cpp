#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>

#include "TweenNode.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "engine/log/DebugLog.h"

namespace engine::tween {
namespace {
TweenManager* g_current = nullptr;

// An exception ends only this tween: it is logged and the node killed, and the caller's loop goes
// on to the next node.
template <class Fn>
void Guarded(detail::TweenNode& node, Fn&& fn) {
    try {
        fn();
        return;
    } catch (const std::exception& e) {
        log::DebugLog::Exception(std::string("A tween threw and was killed: ") + e.what());
    } catch (...) {
        log::DebugLog::Exception("A tween threw and was killed");
    }
    try {
        node.Kill(false);
    } catch (...) {
        // Its kill callback failed as well; the tween is dead all the same.
        node.killed = true;
    }
}

bool IsGone(const detail::TweenNode& node) {
    return node.killed || node.nested;
}
bool Gone(const std::shared_ptr<detail::TweenNode>& node) {
    return IsGone(*node);
}
}  // namespace

TweenManager::TweenManager(loop::FrameLoop& loop) : _loop(&loop), _previous(g_current) {
    g_current = this;
    loop.AddSystem(this);
}

TweenManager::~TweenManager() {
    KillAll(false);
    Detach();
    if (g_current == this) g_current = _previous;
}

TweenManager* TweenManager::Current() {
    return g_current;
}

TweenManager& TweenManager::Require() {
    if (!g_current) throw std::logic_error("No tween manager is running");
    return *g_current;
}

void TweenManager::Detach() {
    if (_loop) _loop->RemoveSystem(this);
    // Null marks the manager as detached, so the destructor does not remove it again after
    // OnShutdown.
    _loop = nullptr;
}

void TweenManager::OnTweens() {
    const TimeState& time = Time::State();
    Update(time.deltaTime, time.unscaledDeltaTime);
}

void TweenManager::OnShutdown() {
    KillAll(false);
    Detach();
}

void TweenManager::Update(float scaledDelta, float unscaledDelta) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Tweens added by callbacks during this pass wait for the next one. The list only grows while
    // a pass runs (dead tweens leave when the outermost pass ends), so each node stays owned by it
    // and is read through its address, even if a callback kills every tween.
    ++_passDepth;
    const std::size_t count = _tweens.size();
    for (std::size_t i = 0; i < count; ++i) {
        detail::TweenNode* node = _tweens[i].get();
        if (IsGone(*node) || node->paused) continue;
        float delta = node->timeMode == TimeMode::Realtime ? unscaledDelta : scaledDelta;
        Guarded(*node, [&] { node->Step(delta); });
    }
    if (--_passDepth == 0) std::erase_if(_tweens, Gone);
}

void TweenManager::KillAll(bool complete) {
    ENGINE_ASSERT_MAIN_THREAD();
    auto snapshot = _tweens;
    for (auto& node : snapshot) {
        if (Gone(node)) continue;
        Guarded(*node, [&] { node->Kill(complete); });
    }
    if (_passDepth == 0) std::erase_if(_tweens, Gone);
}

std::size_t TweenManager::ActiveCount() const {
    return static_cast<std::size_t>(
        std::count_if(_tweens.begin(), _tweens.end(), [](const auto& node) { return !Gone(node); }));
}

void TweenManager::Add(std::shared_ptr<detail::TweenNode> node) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (node) _tweens.push_back(std::move(node));
}

}  // namespace engine::tween
