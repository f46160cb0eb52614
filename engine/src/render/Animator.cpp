/*
 * Plays effects on a scene object according to bool and trigger parameters. The setters store a
 * value and flag work; the late update then advances running playbacks, consumes set triggers and
 * starts the effects of true bools. Switching a bool off acts at once, stopping its held
 * playbacks. One flag skips the whole pass while nothing can happen, another skips the search for
 * effects to start.
 */
#include "engine/render/Animator.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "engine/core/MainThread.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/log/DebugLog.h"

namespace engine::render {
namespace {

// Ids are often computed in static initialisers, so the name table is built on first use.
struct NameTable {
    std::mutex mutex;
    std::unordered_map<int, std::string> names;
};
NameTable& Names() {
    static NameTable table;
    return table;
}

// Takes the table's lock itself, so it must not be called with that mutex held.
std::string DescribeId(int id) {
    auto& table = Names();
    std::lock_guard lock(table.mutex);
    auto it = table.names.find(id);
    return it != table.names.end() ? "'" + it->second + "'" : "#" + std::to_string(id);
}

}  // namespace

// FNV-1a over the bytes, wrapping at 32 bits, so equal text gives the same id in every run.
// Reading bytes as unsigned char keeps non-ASCII names independent of whether char is signed.
int Animator::StringToHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    int id = static_cast<int>(h);
    auto& table = Names();
    std::lock_guard lock(table.mutex);
    table.names.try_emplace(id, name);
    return id;
}

// Finds or adds: declaring an id again with the same kind returns the existing entry with its
// value intact, while another kind throws. This keeps ids unique in the list, which Find relies
// on.
Animator::Parameter& Animator::Declare(int id, Kind kind) {
    SetSettled(false);
    _changed = true;
    for (auto& p : _parameters) {
        if (p.id != id) continue;
        if (p.kind != kind) {
            throw std::invalid_argument("Animator parameter " + DescribeId(id) + " is already a " +
                                        (p.kind == Kind::Bool ? "bool" : "trigger"));
        }
        return p;
    }
    return _parameters.emplace_back(Parameter{id, kind, false});
}

Animator& Animator::AddBool(int id, bool initial) {
    Declare(id, Kind::Bool).value = initial;
    return *this;
}

Animator& Animator::AddTrigger(int id) {
    Declare(id, Kind::Trigger);
    return *this;
}

Animator& Animator::OnTrigger(int id, Effect effect) {
    Declare(id, Kind::Trigger);
    _bindings.push_back({id, Kind::Trigger, std::make_shared<const Effect>(std::move(effect))});
    return *this;
}

Animator& Animator::WhileBool(int id, Effect effect) {
    Declare(id, Kind::Bool);
    _bindings.push_back({id, Kind::Bool, std::make_shared<const Effect>(std::move(effect))});
    return *this;
}

// Warns once per id and animator, since the set insert fails the second time, so a wrong call made
// every frame does not flood the log. Both kinds of mistake share that set.
Animator::Parameter* Animator::Find(int id, Kind kind, const char* action) const {
    for (const auto& p : _parameters) {
        if (p.id != id) continue;
        if (p.kind == kind) return const_cast<Parameter*>(&p);
        if (_warned.insert(id).second) {
            log::DebugLog::Warning("Animator on '" + Owner().Name() + "': cannot " + action + " " +
                                   DescribeId(id) + ", it is a " +
                                   (p.kind == Kind::Bool ? "bool" : "trigger"));
        }
        return nullptr;
    }
    if (_warned.insert(id).second) {
        log::DebugLog::Warning("Animator on '" + Owner().Name() + "': cannot " + action + " " +
                               DescribeId(id) + ", there is no such parameter");
    }
    return nullptr;
}

void Animator::SetBool(int id, bool value) {
    ENGINE_ASSERT_MAIN_THREAD();
    Parameter* p = Find(id, Kind::Bool, "set bool");
    // An unchanged value stops here, so setting the same bool every frame does not wake a settled
    // animator.
    if (!p || p->value == value) return;
    p->value = value;
    SetSettled(false);
    _changed = true;
    if (value) return;  // effects start in the late per-frame hook
    for (auto& playing : _playing) {
        // Restores the targets now, but the finished entry stays listed until a later pass erases
        // it.
        if (playing.held && _bindings[playing.binding].id == id) playing.playback->Stop(EffectStop::Restore);
    }
}

bool Animator::GetBool(int id) const {
    const Parameter* p = Find(id, Kind::Bool, "get bool");
    return p && p->value;
}

void Animator::SetTrigger(int id) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (Parameter* p = Find(id, Kind::Trigger, "set trigger")) {
        // Stays set until the late pass consumes it, so two calls before that start the effects
        // once.
        p->value = true;
        SetSettled(false);
        _changed = true;
    }
}

void Animator::ResetTrigger(int id) {
    if (Parameter* p = Find(id, Kind::Trigger, "reset trigger")) p->value = false;
}

bool Animator::IsTriggerSet(int id) const {
    for (const auto& p : _parameters) {
        if (p.id == id && p.kind == Kind::Trigger) return p.value;
    }
    return false;
}

int Animator::PlayingCount() const {
    return static_cast<int>(std::count_if(_playing.begin(), _playing.end(),
                                          [](const Playing& p) { return !p.playback->Finished(); }));
}

bool Animator::IsPlaying(std::size_t binding) const {
    return std::any_of(_playing.begin(), _playing.end(), [binding](const Playing& p) {
        return p.binding == binding && !p.playback->Finished();
    });
}

bool Animator::IsKindPlaying(EffectKind kind) const {
    return std::any_of(_playing.begin(), _playing.end(), [kind](const Playing& p) {
        return !p.playback->Finished() && p.playback->GetEffect().kind == kind;
    });
}

void Animator::Start(std::size_t binding, bool held) {
    const std::shared_ptr<const Effect> effect = _bindings[binding].effect;
    // Two effects of one kind would fight over the same values: the newer one wins.
    if (effect->kind != EffectKind::Callback && effect->kind != EffectKind::Wait) {
        for (auto& p : _playing) {
            if (!p.playback->Finished() && p.playback->GetEffect().kind == effect->kind) {
                // Must come before the new playback is built, because its constructor records the
                // current values as the ones to return to. With a squash caught at scale 1.15 on
                // an object of scale 1, the new one would otherwise rest at 1.15.
                p.playback->Stop(EffectStop::Settle);
            }
        }
    }
    auto playback = std::make_unique<EffectPlayback>(effect, Owner(), held);
    _playing.push_back({binding, held, std::move(playback)});
}

void Animator::OnLateUpdate() {
    if (_settled) return;
    const float scaled = _unscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
    const float real = Time::UnscaledDeltaTime();
    // Index loop: an effect's callback may set parameters, which only flags playbacks as stopped.
    ++_advancing;
    for (std::size_t i = 0; i < _playing.size(); ++i) {
        EffectPlayback& playback = *_playing[i].playback;
        playback.Advance(playback.GetEffect().realTime ? real : scaled);
    }
    // An effect that hides the object empties the list during the loop; the playbacks wait among
    // the retired until here.
    if (--_advancing == 0) _retired.clear();
    if (!IsActiveAndEnabled()) return;  // an effect hid it: its hide hook has set everything
    // A finished playback forces the search below, since its end may free its kind for a waiting
    // bool effect.
    if (!_changed && !_playing.empty() &&
        std::none_of(_playing.begin(), _playing.end(),
                     [](const Playing& p) { return p.playback->Finished(); }))
        return;  // every effect that could start is playing already
    // Cleared before anything starts, so a parameter set by a starting effect's callback is
    // noticed in the next pass.
    _changed = false;

    for (std::size_t i = 0; i < _parameters.size(); ++i) {
        if (_parameters[i].kind != Kind::Trigger || !_parameters[i].value) continue;
        // Consumed before its effects start: if one of them sets the same trigger again, that
        // request survives for the next pass.
        _parameters[i].value = false;
        const int id = _parameters[i].id;
        for (std::size_t b = 0; b < _bindings.size(); ++b) {
            if (_bindings[b].kind == Kind::Trigger && _bindings[b].id == id) Start(b, false);
        }
    }
    for (std::size_t b = 0; b < _bindings.size(); ++b) {
        if (_bindings[b].kind != Kind::Bool || IsPlaying(b)) continue;
        const Parameter* p = Find(_bindings[b].id, Kind::Bool, "get bool");
        if (!p || !p->value) continue;
        const EffectKind kind = _bindings[b].effect->kind;
        // Bool effects give way where triggers take over. If two true bools both bind a fade, the
        // first in binding order plays and the other waits; stopping each other instead would
        // restart them on every pass.
        if (kind != EffectKind::Callback && kind != EffectKind::Wait && IsKindPlaying(kind)) continue;
        Start(b, true);
    }
    std::erase_if(_playing, [](const Playing& p) { return p.playback->Finished(); });
    // With nothing playing and no trigger left set (an effect's start may set one), every true
    // bool's effect would be playing: only a parameter change can give the next pass work.
    SetSettled(_playing.empty() &&
               std::none_of(_parameters.begin(), _parameters.end(),
                            [](const Parameter& p) { return p.kind == Kind::Trigger && p.value; }));
}

void Animator::OnHide() {
    SetSettled(false);  // bool effects start again when it shows
    _changed = true;
    for (std::size_t i = 0; i < _playing.size(); ++i) {
        _playing[i].playback->Stop(_playing[i].held ? EffectStop::Restore : EffectStop::Settle, false);
    }
    DropPlaying();
}

void Animator::OnDestroy() {
    // The object is going: nothing is put back and no callback runs.
    DropPlaying();
}

void Animator::DropPlaying() {
    // When this is reached from inside a playback's own Advance, clearing alone would destroy the
    // object whose method is still running.
    if (_advancing > 0) {
        for (auto& p : _playing) _retired.push_back(std::move(p.playback));
    }
    _playing.clear();
}

}  // namespace engine::render
