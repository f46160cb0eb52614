#pragma once
// StateMachine<TTrigger>: drives top-level states over an enumeration of triggers.
//
// Configure (CreateConfiguration / ConfigureInitialState with a factory per state class, and
// AllowTransition chains), attach hooks at any time, Start once, then Fire, each after the previous
// transition's task has completed, and finally Dispose. A transition runs: before-exit hooks, old
// OnExit, after-exit hooks, old state disposed, new state created and made current, before-enter
// hooks, new OnEnter, after-enter hooks, new Run. Hooks run one after another, enumerated afresh
// for each of the four passes. The token is only passed on; the machine never tests it.
//
// Misuse found before a transition begins is raised synchronously by Start / Fire (no task exists,
// no hook runs). An error inside a transition ends it there and fails its task; nothing is undone.
// Fire during a running transition is not guarded (callers fire only from a state whose entry has
// finished, or synchronously from Run). Dispose disposes the current state, without OnExit or hooks,
// unless the transition that left it already did; Start fails after Dispose, Fire too.
//
// Main thread only. A running transition refers to the machine: the owner keeps the machine alive
// until its transitions have ended (cancel their token, then dispose).
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/EnumName.h"
#include "engine/core/IDisposable.h"
#include "engine/core/TypeName.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Task.h"
#include "runtime_state_machine/api/BaseStateFactory.h"
#include "runtime_state_machine/api/IStateMachineHook.h"
#include "runtime_state_machine/api/RuntimeStateMachineException.h"
#include "runtime_state_machine/api/StateBase.h"
#include "runtime_state_machine/api/StateType.h"

namespace qmodules::runtime_state_machine {

template <class TTrigger>
requires std::is_enum_v<TTrigger>
class StateMachine final : public engine::IDisposable {
  public:
    // The name the type system reports for this generic class, as the messages print it.
    static constexpr std::string_view ClassName = "StateMachine`1";

    class StateConfiguration final {
      public:
        explicit StateConfiguration(std::shared_ptr<BaseStateFactory> stateFactory)
            : _stateFactory(std::move(stateFactory)) {}

        // Maps the trigger to TState; throws std::invalid_argument when the trigger is mapped already.
        template <class TState>
        requires std::derived_from<TState, StateBase> StateConfiguration& AllowTransition(TTrigger trigger) {
            if (_stateTypeByTrigger.count(trigger) > 0) {
                throw std::invalid_argument("State '" + engine::ShortTypeName<TState>() +
                                            "' is already configured for '" + TriggerName(trigger) +
                                            "' trigger.");
            }
            _stateTypeByTrigger.emplace(trigger, StateType::Of<TState>());
            return *this;
        }

        bool TryGetTargetStateType(TTrigger trigger, StateType& stateType) const {
            auto it = _stateTypeByTrigger.find(trigger);
            if (it == _stateTypeByTrigger.end()) return false;
            stateType = it->second;
            return true;
        }

      private:
        friend class StateMachine;
        std::shared_ptr<BaseStateFactory> _stateFactory;
        std::map<TTrigger, StateType> _stateTypeByTrigger;
    };

    struct StateInfo {
        std::shared_ptr<StateBase> Instance;
        StateType CurrentStateType;
    };

    StateMachine() = default;
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    // The configuration of TState; an existing one is returned unchanged (the factory is ignored).
    template <class TState>
    requires std::derived_from<TState, StateBase> StateConfiguration& CreateConfiguration(
        std::shared_ptr<BaseStateFactory> stateFactory) {
        auto& slot = _configurations[StateType::Of<TState>()];
        if (!slot) slot = std::make_unique<StateConfiguration>(std::move(stateFactory));
        return *slot;
    }

    template <class TState>
    requires std::derived_from<TState, StateBase> StateConfiguration& ConfigureInitialState(
        std::shared_ptr<BaseStateFactory> stateFactory) {
        StateConfiguration& configuration = CreateConfiguration<TState>(std::move(stateFactory));
        _initialStateType = StateType::Of<TState>();
        return configuration;
    }

    // Throws std::invalid_argument for a null hook, std::logic_error for one already attached.
    void AddHook(std::shared_ptr<IStateMachineHook> hook) {
        ENGINE_ASSERT_MAIN_THREAD();
        if (!hook) throw std::invalid_argument("A null hook cannot be attached to the state machine");
        for (const auto& attached : _hooks) {
            if (attached == hook) {
                const IStateMachineHook& h = *hook;
                throw std::logic_error("This hook already attached to the state machine " +
                                       engine::DemangledName(typeid(h)));
            }
        }
        _hooks.push_back(std::move(hook));
    }

    void RemoveHook(const std::shared_ptr<IStateMachineHook>& hook) { std::erase(_hooks, hook); }

    // Enters the initial state. Throws RuntimeStateMachineException at once when already started.
    engine::tasks::Task<void> Start(engine::tasks::CancellationToken cancellationToken = {}) {
        ENGINE_ASSERT_MAIN_THREAD();
        if (_isStarted) {
            throw RuntimeStateMachineException("'" + std::string(ClassName) + "' is already started.");
        }
        _isStarted = true;
        return Enter(_initialStateType, std::move(cancellationToken));
    }

    // Leaves the current state for the trigger's target. Throws at once when not started (or
    // disposed) and when the trigger is not allowed for the current state.
    engine::tasks::Task<void> Fire(TTrigger trigger,
                                   engine::tasks::CancellationToken cancellationToken = {}) {
        ENGINE_ASSERT_MAIN_THREAD();
        return FireInternal(trigger, std::move(cancellationToken));
    }

    void Dispose() override {
        ENGINE_ASSERT_MAIN_THREAD();
        std::shared_ptr<StateBase> instance = std::move(_stateInfo.Instance);
        _stateInfo = StateInfo{};
        if (instance && !instance->IsDisposed()) instance->Dispose();
    }

    const StateInfo& CurrentState() const { return _stateInfo; }
    bool IsStarted() const { return _isStarted; }
    std::size_t HookCount() const { return _hooks.size(); }

    // "<EnumShortName>.<ValueName>"; nothing after the point for a value without a name.
    static std::string TriggerName(TTrigger trigger) {
        std::string name = engine::ShortTypeName<TTrigger>() + ".";
        if constexpr (engine::NamedEnum<TTrigger>) {
            name += std::string(EnumName(trigger));
        } else {
            name += engine::EnumToString(trigger);
        }
        return name;
    }

  private:
    engine::tasks::Task<void> FireInternal(TTrigger trigger,
                                           engine::tasks::CancellationToken cancellationToken) {
        StateType target = VerifyAndReturnStateType(trigger);
        return Enter(target, std::move(cancellationToken));
    }

    StateType VerifyAndReturnStateType(TTrigger trigger) const {
        if (!_stateInfo.Instance) {
            throw RuntimeStateMachineException("State Machine '" + std::string(ClassName) +
                                               "' is not initialized. Use 'Start' method");
        }
        StateType target;
        const StateConfiguration& configuration = ConfigurationOf(_stateInfo.CurrentStateType);
        if (!configuration.TryGetTargetStateType(trigger, target)) {
            throw std::invalid_argument("State '" + _stateInfo.CurrentStateType.Name() +
                                        "' is not configured for '" + TriggerName(trigger) + "' trigger.");
        }
        return target;
    }

    const StateConfiguration& ConfigurationOf(const StateType& stateType) const {
        if (stateType.IsEmpty()) {
            throw std::out_of_range("No initial state is configured. Use 'ConfigureInitialState' method");
        }
        auto it = _configurations.find(stateType);
        if (it == _configurations.end()) {
            throw std::out_of_range("The given key '" + stateType.Name() +
                                    "' was not present in the dictionary.");
        }
        return *it->second;
    }

    engine::tasks::Task<void> Enter(StateType stateType, engine::tasks::CancellationToken cancellationToken) {
        co_await ExitCurrentState(stateType, cancellationToken);

        const StateConfiguration& configuration = ConfigurationOf(stateType);
        std::shared_ptr<StateBase> state =
            configuration._stateFactory ? configuration._stateFactory->Create() : nullptr;
        if (!state) throw std::logic_error("The factory of state '" + stateType.Name() + "' made no state");
        _stateInfo = StateInfo{state, stateType};

        for (const auto& hook : std::vector(_hooks)) {
            co_await hook->OnBeforeEnter(HookEnterPayload{stateType}, cancellationToken);
        }
        co_await state->OnEnter(cancellationToken);
        for (const auto& hook : std::vector(_hooks)) {
            co_await hook->OnAfterEnter(HookEnterPayload{stateType}, cancellationToken);
        }
        state->Run();
    }

    engine::tasks::Task<void> ExitCurrentState(StateType targetType,
                                               engine::tasks::CancellationToken cancellationToken) {
        if (!_stateInfo.Instance) co_return;
        // Held here so the state outlives its own OnExit even if the machine is disposed meanwhile.
        const StateInfo current = _stateInfo;

        for (const auto& hook : std::vector(_hooks)) {
            co_await hook->OnBeforeExit(HookExitPayload{current.CurrentStateType, targetType},
                                        cancellationToken);
        }
        co_await current.Instance->OnExit(cancellationToken);
        for (const auto& hook : std::vector(_hooks)) {
            co_await hook->OnAfterExit(HookExitPayload{current.CurrentStateType, targetType},
                                       cancellationToken);
        }
        // The left state stays current until the next one is made; it is never disposed twice, so a
        // later failure that leaves it current does not release it again.
        if (!current.Instance->IsDisposed()) current.Instance->Dispose();
    }

    std::unordered_map<StateType, std::unique_ptr<StateConfiguration>> _configurations;
    std::vector<std::shared_ptr<IStateMachineHook>> _hooks;
    StateType _initialStateType;
    bool _isStarted = false;
    StateInfo _stateInfo;
};

}  // namespace qmodules::runtime_state_machine
