#pragma once
// Animator: named bool and trigger parameters driving small visual effects (Effect.h) on its
// object. Parameters are known by id (StringToHash of the name, stable for the process, so ids may
// be computed once in statics); each overload taking a name hashes it.
//
// Behaviour is a table attached in code:
//   OnTrigger(id, effect)  declares trigger `id`; each time it is set, `effect` plays once.
//   WhileBool(id, effect)  declares bool `id`; `effect` plays while it is true (Squash, Flash and
//                          Callback start over when they end; Fade and swaps hold) and is undone
//                          when it turns false.
//   AddTrigger / AddBool   declare a parameter with no effect.
// A parameter may carry several effects. Declaring an id as both kinds throws
// std::invalid_argument.
//
// Triggers stay set until the animator's late per-frame hook, which consumes every set trigger and
// starts its effects (so a trigger set while the object is inactive waits for it). A new effect of
// the same kind as a playing one replaces it (a repeated squash starts from the rest scale, not from
// the punched one); a held bool effect waits while a trigger effect of its kind plays.
// Setting or reading an undeclared parameter, or one of the other kind, does nothing (reads false)
// and writes one warning per animator and id to the debug log.
//
// Effects advance on game time (held at time scale 0) unless SetUnscaledTime(true) or the effect is
// InRealTime (Effect.h), and die with
// the object: nothing runs or is called after it is destroyed. Hiding the animator stops its
// effects (transient ones back at rest, bool effects undone); bools and set triggers are kept and
// bool effects start again when it shows. Main thread only.
#include <cstddef>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Effect.h"

namespace engine::render {

class Animator : public Component {
  public:
    Animator() = default;

    // A stable id for a parameter name (32-bit FNV-1a); the name is remembered for messages.
    static int StringToHash(std::string_view name);

    Animator& AddBool(int id, bool initial = false);
    Animator& AddBool(std::string_view name, bool initial = false) {
        return AddBool(StringToHash(name), initial);
    }
    Animator& AddTrigger(int id);
    Animator& AddTrigger(std::string_view name) { return AddTrigger(StringToHash(name)); }
    Animator& OnTrigger(int id, Effect effect);
    Animator& OnTrigger(std::string_view name, Effect effect) {
        return OnTrigger(StringToHash(name), std::move(effect));
    }
    Animator& WhileBool(int id, Effect effect);
    Animator& WhileBool(std::string_view name, Effect effect) {
        return WhileBool(StringToHash(name), std::move(effect));
    }

    void SetBool(int id, bool value);
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    bool GetBool(int id) const;
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    void SetTrigger(int id);
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void ResetTrigger(int id);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    // Set and not yet consumed.
    bool IsTriggerSet(int id) const;

    void SetUnscaledTime(bool unscaled) { _unscaledTime = unscaled; }
    bool UsesUnscaledTime() const { return _unscaledTime; }
    // Effects playing now.
    int PlayingCount() const;

  protected:
    void OnLateUpdate() override;
    void OnHide() override;
    void OnDestroy() override;

  private:
    enum class Kind { Bool, Trigger };
    struct Parameter {
        int id;
        Kind kind;
        bool value;
    };
    struct Binding {
        int id;
        Kind kind;
        std::shared_ptr<const Effect> effect;
    };
    struct Playing {
        std::size_t binding;  // index into _bindings
        bool held;
        std::unique_ptr<EffectPlayback> playback;
    };

    Parameter& Declare(int id, Kind kind);
    Parameter* Find(int id, Kind kind, const char* action) const;
    void Start(std::size_t binding, bool held);
    bool IsPlaying(std::size_t binding) const;
    bool IsKindPlaying(EffectKind kind) const;
    void DropPlaying();
    void SetSettled(bool settled) {
        _settled = settled;
        SetLateUpdateIdle(settled);
    }

    std::vector<Parameter> _parameters;
    std::vector<Binding> _bindings;
    std::vector<Playing> _playing;
    // Playbacks dropped while one of them advances (its callback hid the object): freed once the
    // advancing is over, so the running one never frees itself.
    std::vector<std::unique_ptr<EffectPlayback>> _retired;
    int _advancing = 0;
    mutable std::unordered_set<int> _warned;
    bool _unscaledTime = false;
    // Nothing plays and no parameter changed since the last pass: the late hook has nothing to do.
    bool _settled = false;
    // A parameter changed (or the animator was hidden) since the late hook last looked at them;
    // without that, and with no effect ended, that look would start nothing.
    bool _changed = true;
};

}  // namespace engine::render
