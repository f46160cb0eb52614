/*
 * Checks the state machine against a written record: test states and hooks append a line to a
 * Journal for their steps, and tests compare those lines with the expected order. A Rig joins
 * journal, machine and frame loop; the usual path is to configure the graph, Start, Await the
 * task, Fire, Await again, then read the journal or the current state. Steps complete at once
 * unless asyncSteps makes them wait a frame, and failAt turns one named step into an error. Tests
 * that loop over cases build a fresh Rig for each, so instance numbers begin at 1 again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/tasks/Awaiters.h"
#include "engine/testing/TestLoop.h"
#include "runtime_state_machine/api/StateMachine.h"

namespace sm_test {

using engine::tasks::CancellationToken;
using engine::tasks::Task;
using namespace qmodules::runtime_state_machine;

// Unnamed has no text in EnumName and no transition in the graphs here, so firing it shows how an
// error message prints a value without a name.
enum class TestTrigger { Next = 0, Back = 1, Unnamed = 7 };

// StateMachine::TriggerName calls this unqualified, and argument-dependent lookup finds it only in
// the enumeration's own namespace, so it has to stay beside TestTrigger.
std::string_view EnumName(TestTrigger trigger) {
    switch (trigger) {
        case TestTrigger::Next:
            return "Next";
        case TestTrigger::Back:
            return "Back";
        default:
            // TriggerName appends this empty view after the point, so value 7 prints as
            // "TestTrigger.".
            return {};
    }
}

// What every state and hook did, in order. `asyncSteps` makes every awaitable step wait a frame;
// `failAt` makes the step of that name throw instead of completing.
struct Journal {
    std::vector<std::string> lines;
    bool asyncSteps = false;
    std::string failAt;
    // Keyed by kind ("A"), while `disposed` below is keyed by instance ("A#1"). Reading a missing
    // key through [] gives 0, so tests can ask about a state that was never made or never
    // released.
    std::map<std::string, int> created;
    std::map<std::string, int> disposed;
    // Called from Run after its line is logged, with the instance name, so a test can act while
    // the transition's last step is still on the stack.
    std::function<void(const std::string& name)> onRun;
};

// The text is taken by value because the coroutine may resume after the caller's temporary is
// gone. The journal is held by reference and must outlive the task.
Task<void> Step(Journal& journal, std::string what) {
    if (journal.asyncSteps) co_await engine::tasks::NextFrame();
    // Thrown inside the coroutine, so the error ends up in the returned task and not in the call
    // itself. A failing step leaves no line, and with asyncSteps it fails only after its frame has
    // passed.
    if (journal.failAt == what) throw std::runtime_error("failed at " + what);
    journal.lines.push_back(what);
}

// Runs its function on each Dispose with no guard of its own, so a second release would show up as
// a count of 2. An error from the function goes through to the caller.
class CallbackDisposable final : public engine::IDisposable {
  public:
    explicit CallbackDisposable(std::function<void()> onDispose) : _onDispose(std::move(onDispose)) {}
    void Dispose() override { _onDispose(); }

  private:
    std::function<void()> _onDispose;
};

// A state that logs its life under a name made of its kind and a running number: the second state
// of kind A in one journal is "A#2". Creation, entry, run, exit and disposal each add a line that
// begins with that name.
class RecordingState : public StateBase {
  public:
    RecordingState(Journal& journal, const std::string& kind)
        : _journal(journal), _name(kind + "#" + std::to_string(++journal.created[kind])) {
        // The counter has already advanced, but nothing is logged or pushed yet. The error leaves
        // through the factory into the transition, and since no state object results, no dispose
        // line can follow.
        if (_journal.failAt == _name + ".create") throw std::runtime_error("failed at " + _name + ".create");
        _journal.lines.push_back(_name + ".create");
        // A raw `this` is enough, as the entry sits in the state's own stack. Pushed in the
        // constructor, it is the oldest entry and is therefore disposed last.
        Disposables.Push(std::make_shared<CallbackDisposable>([this] {
            _journal.lines.push_back(_name + ".dispose");
            ++_journal.disposed[_name];
        }));
    }
    Task<void> OnEnter(CancellationToken) override { return Step(_journal, _name + ".OnEnter"); }
    void Run() override {
        _journal.lines.push_back(_name + ".Run");
        if (_journal.onRun) _journal.onRun(_name);
    }
    Task<void> OnExit(CancellationToken) override { return Step(_journal, _name + ".OnExit"); }
    // Opens the protected stack to the tests, so they can add entries newer than the
    // constructor's.
    void PushDisposable(std::shared_ptr<engine::IDisposable> d) { Disposables.Push(std::move(d)); }
    const std::string& Name() const { return _name; }

  private:
    Journal& _journal;
    std::string _name;
};

// The three state classes add no behaviour; they exist to be distinct types, since the machine
// identifies a state by its class and not by its kind string.
class StateA : public RecordingState {
    using RecordingState::RecordingState;
};
class StateB : public RecordingState {
    using RecordingState::RecordingState;
};
class StateC : public RecordingState {
    using RecordingState::RecordingState;
};

// Logs each hook call with the types from its payload, for example
// "hook.BeforeExit(StateA->StateB)". The name tells several hooks apart in one journal.
class RecordingHook : public IStateMachineHook {
  public:
    explicit RecordingHook(Journal& journal, std::string name = "hook")
        : _journal(journal), _name(std::move(name)) {}
    Task<void> OnBeforeEnter(HookEnterPayload p, CancellationToken) override {
        return Step(_journal, _name + ".BeforeEnter(" + p.TargetType.Name() + ")");
    }
    Task<void> OnAfterEnter(HookEnterPayload p, CancellationToken) override {
        return Step(_journal, _name + ".AfterEnter(" + p.TargetType.Name() + ")");
    }
    Task<void> OnBeforeExit(HookExitPayload p, CancellationToken) override {
        return Step(_journal,
                    _name + ".BeforeExit(" + p.CurrentType.Name() + "->" + p.TargetType.Name() + ")");
    }
    Task<void> OnAfterExit(HookExitPayload p, CancellationToken) override {
        return Step(_journal,
                    _name + ".AfterExit(" + p.CurrentType.Name() + "->" + p.TargetType.Name() + ")");
    }

  private:
    Journal& _journal;
    std::string _name;
};

using Machine = StateMachine<TestTrigger>;

// One machine with its journal and frame loop (the loop goes first at teardown, so routines it ends
// still find the machine).
struct Rig {
    // The factory keeps a pointer to this Rig and a copy of the kind. It makes states that write
    // to this Rig's journal, so it must not be used after the Rig is gone.
    template <class S>
    std::shared_ptr<DelegateStateFactory> FactoryOf(const std::string& kind) {
        return std::make_shared<DelegateStateFactory>(
            [this, kind] { return std::make_shared<S>(journal, kind); });
    }

    // A -Next-> B, B -Back-> A, B -Next-> C; C has no transitions.
    void ConfigureABC() {
        machine.ConfigureInitialState<StateA>(FactoryOf<StateA>("A"))
            .AllowTransition<StateB>(TestTrigger::Next);
        machine.CreateConfiguration<StateB>(FactoryOf<StateB>("B"))
            .AllowTransition<StateA>(TestTrigger::Back)
            .AllowTransition<StateC>(TestTrigger::Next);
        machine.CreateConfiguration<StateC>(FactoryOf<StateC>("C"));
    }

    // Runs frames until the task completes and rethrows its failure.
    void Await(Task<void>& task) {
        // On failure the assertion returns from Await alone, so GetResult is not called on an
        // unfinished task and the test body goes on.
        ASSERT_TRUE(loop.RunUntil([&] { return task.IsCompleted(); }));
        task.GetResult();
    }

    // The cast is unchecked: use it only where the current state derives from RecordingState,
    // which TokenState in the token test does not. With no current state it returns null.
    RecordingState* Current() { return static_cast<RecordingState*>(machine.CurrentState().Instance.get()); }

    // Declared first and so destroyed last: the states and hooks that the machine holds refer to
    // it.
    Journal journal;
    Machine machine;
    engine::testkit::TestLoop loop;
};

// Gives each test its own Rig, whose members the test body uses as if they were its own.
class StateMachineTest : public ::testing::Test, protected Rig {};

using Lines = std::vector<std::string>;

TEST_F(StateMachineTest, Hello) {
    // Configure the graph, start in the initial state, then fire triggers.
    machine
        .ConfigureInitialState<StateA>(
            std::make_shared<DelegateStateFactory>([this] { return std::make_shared<StateA>(journal, "A"); }))
        .AllowTransition<StateB>(TestTrigger::Next);
    // AllowTransition above only recorded StateB as a target type. Its factory is looked up on
    // entry, so without this configuration the Fire below would fail.
    machine.CreateConfiguration<StateB>(FactoryOf<StateB>("B"));

    Task<void> start = machine.Start();
    Await(start);
    Task<void> fire = machine.Fire(TestTrigger::Next);
    Await(fire);
    EXPECT_EQ(machine.CurrentState().CurrentStateType, StateType::Of<StateB>());
    machine.Dispose();
    EXPECT_EQ(journal.disposed["B#1"], 1);
}

// Misuse found before a transition begins is raised by the call itself, with these exact texts.
TEST_F(StateMachineTest, MisuseIsRaisedSynchronouslyWithItsMessage) {
    // One misuse: setUp brings a fresh Rig into the starting position, act makes the wrong call,
    // and the caught type and message are compared with the expected ones.
    struct Case {
        const char* name;
        std::function<void(Rig&)> setUp;  // runs to completion first
        std::function<void(Rig&)> act;    // must throw
        std::string expectedType;
        std::string expectedMessage;
    };
    auto started = [](Rig& t) {
        t.ConfigureABC();
        Task<void> s = t.machine.Start();
        t.Await(s);
    };
    const std::vector<Case> cases = {
        {"fire before start", [](Rig& t) { t.ConfigureABC(); },
         [](Rig& t) { (void)t.machine.Fire(TestTrigger::Next); }, "RuntimeStateMachineException",
         "State Machine 'StateMachine`1' is not initialized. Use 'Start' method"},
        {"start twice", started, [](Rig& t) { (void)t.machine.Start(); }, "RuntimeStateMachineException",
         "'StateMachine`1' is already started."},
        {"start after dispose",
         [&](Rig& t) {
             started(t);
             t.machine.Dispose();
         },
         [](Rig& t) { (void)t.machine.Start(); }, "RuntimeStateMachineException",
         "'StateMachine`1' is already started."},
        {"fire after dispose",
         [&](Rig& t) {
             started(t);
             t.machine.Dispose();
         },
         [](Rig& t) { (void)t.machine.Fire(TestTrigger::Next); }, "RuntimeStateMachineException",
         "State Machine 'StateMachine`1' is not initialized. Use 'Start' method"},
        {"trigger mapped only for another state", started,
         [](Rig& t) { (void)t.machine.Fire(TestTrigger::Back); }, "invalid_argument",
         "State 'StateA' is not configured for 'TestTrigger.Back' trigger."},
        {"trigger value without a name", started, [](Rig& t) { (void)t.machine.Fire(TestTrigger::Unnamed); },
         "invalid_argument", "State 'StateA' is not configured for 'TestTrigger.' trigger."},
        {"trigger already mapped, same target", [](Rig&) {},
         [](Rig& t) {
             // The first AllowTransition succeeds and the second throws, although it names the
             // same target: the check looks at the trigger alone.
             t.machine.CreateConfiguration<StateA>(t.FactoryOf<StateA>("A"))
                 .AllowTransition<StateB>(TestTrigger::Next)
                 .AllowTransition<StateB>(TestTrigger::Next);
         },
         "invalid_argument", "State 'StateB' is already configured for 'TestTrigger.Next' trigger."},
        {"trigger already mapped, names the new target", [](Rig&) {},
         [](Rig& t) {
             // The message carries the type given to the failing call, so it says StateC and not
             // StateB, which holds the trigger.
             t.machine.CreateConfiguration<StateA>(t.FactoryOf<StateA>("A"))
                 .AllowTransition<StateB>(TestTrigger::Next)
                 .AllowTransition<StateC>(TestTrigger::Next);
         },
         "invalid_argument", "State 'StateC' is already configured for 'TestTrigger.Next' trigger."},
        {"hook attached twice", [](Rig&) {},
         [](Rig& t) {
             // Hooks are compared by pointer, so it takes the same object twice to fail. The
             // message prints the hook's dynamic class with its namespace, unlike the short names
             // used for states.
             auto hook = std::make_shared<RecordingHook>(t.journal);
             t.machine.AddHook(hook);
             t.machine.AddHook(hook);
         },
         "logic_error", "This hook already attached to the state machine sm_test::RecordingHook"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig fresh;  // each case on its own machine
        c.setUp(fresh);
        // Taken after setUp, which may have logged lines already: "start twice" begins with
        // A#1.create, A#1.OnEnter and A#1.Run.
        const Lines before = fresh.journal.lines;
        const RecordingState* current = fresh.Current();
        std::string type, message;
        // The order of the handlers matters: invalid_argument derives from logic_error, so the
        // more general handler has to come after it or it would take both.
        try {
            c.act(fresh);
        } catch (const RuntimeStateMachineException& e) {
            type = "RuntimeStateMachineException", message = e.what();
        } catch (const std::invalid_argument& e) {
            type = "invalid_argument", message = e.what();
        } catch (const std::logic_error& e) {
            type = "logic_error", message = e.what();
        }
        EXPECT_EQ(type, c.expectedType);
        EXPECT_EQ(message, c.expectedMessage);
        // Gives work that was put off to a later frame the chance to appear in the journal before
        // it is compared.
        fresh.loop.RunFrames(2);
        EXPECT_EQ(fresh.journal.lines, before) << "no hook or state step may run";
        EXPECT_EQ(fresh.Current(), current) << "the current state stays";
    }
}

TEST_F(StateMachineTest, TransitionRunsHooksAndStepsInOrderWithPayloads) {
    // The order must be the same whether steps finish at once or each waits a frame; only the
    // moment at which the task completes differs.
    for (bool asyncSteps : {false, true}) {
        SCOPED_TRACE(asyncSteps ? "every step waits a frame" : "synchronous steps");
        Rig t;
        t.journal.asyncSteps = asyncSteps;
        t.ConfigureABC();
        t.machine.AddHook(std::make_shared<RecordingHook>(t.journal));
        Task<void> start = t.machine.Start();
        t.Await(start);
        EXPECT_EQ(t.journal.lines, (Lines{"A#1.create", "hook.BeforeEnter(StateA)", "A#1.OnEnter",
                                          "hook.AfterEnter(StateA)", "A#1.Run"}))
            << "the first entry leaves nothing and calls no exit hook";

        t.journal.lines.clear();
        Task<void> fire = t.machine.Fire(TestTrigger::Next);
        // With synchronous steps the whole transition has run by the time Fire returns; otherwise
        // it is still waiting in the first before-exit hook.
        EXPECT_EQ(fire.IsCompleted(), !asyncSteps);
        t.Await(fire);
        // The old state is disposed after its after-exit hook and before the new one is
        // constructed, so the resources of A and B are not held at the same time.
        EXPECT_EQ(t.journal.lines,
                  (Lines{"hook.BeforeExit(StateA->StateB)", "A#1.OnExit", "hook.AfterExit(StateA->StateB)",
                         "A#1.dispose", "B#1.create", "hook.BeforeEnter(StateB)", "B#1.OnEnter",
                         "hook.AfterEnter(StateB)", "B#1.Run"}));
    }
}

// Each hook pass walks a copy of the list taken when that pass begins. Removing a hook between two
// passes therefore takes effect in the next one, within the same transition.
TEST_F(StateMachineTest, HooksRunOneAfterAnotherAndChangesApplyFromTheNextPass) {
    journal.asyncSteps = true;
    ConfigureABC();
    auto first = std::make_shared<RecordingHook>(journal, "h1");
    auto second = std::make_shared<RecordingHook>(journal, "h2");
    Task<void> start = machine.Start();
    Await(start);
    // Attached after the start, so the first entry ran without hooks.
    machine.AddHook(first);
    machine.AddHook(second);
    // Same class but another object, so nothing matches and the count stays at 2.
    machine.RemoveHook(std::make_shared<RecordingHook>(journal, "stranger"));  // not attached: nothing
    EXPECT_EQ(machine.HookCount(), 2u);

    journal.lines.clear();
    Task<void> fire = machine.Fire(TestTrigger::Next);
    // Remove h2 while A's OnExit runs: the after-exit pass no longer sees it.
    ASSERT_TRUE(loop.RunUntil(
        [&] { return !journal.lines.empty() && journal.lines.back() == "h2.BeforeExit(StateA->StateB)"; }));
    // A's OnExit is waiting for its frame here and the after-exit copy is not yet taken, so h2
    // logs its before-exit line and nothing later.
    machine.RemoveHook(second);
    Await(fire);
    EXPECT_EQ(journal.lines,
              (Lines{"h1.BeforeExit(StateA->StateB)", "h2.BeforeExit(StateA->StateB)", "A#1.OnExit",
                     "h1.AfterExit(StateA->StateB)", "A#1.dispose", "B#1.create", "h1.BeforeEnter(StateB)",
                     "B#1.OnEnter", "h1.AfterEnter(StateB)", "B#1.Run"}));
}

TEST_F(StateMachineTest, EveryEntryMakesANewStateAfterTheOldOneIsDisposed) {
    ConfigureABC();
    Task<void> start = machine.Start();
    Await(start);
    RecordingState* firstA = Current();
    // Watches A#1 without owning it; a shared pointer here would keep the state alive and the
    // expired check below would fail.
    std::weak_ptr<StateBase> firstWeak = machine.CurrentState().Instance;
    Task<void> toB = machine.Fire(TestTrigger::Next);
    Await(toB);
    Task<void> backToA = machine.Fire(TestTrigger::Back);
    Await(backToA);
    EXPECT_EQ(journal.created["A"], 2);
    EXPECT_TRUE(firstWeak.expired()) << "the machine keeps no left state";
    EXPECT_NE(Current(), firstA);
    EXPECT_EQ(Current()->Name(), "A#2");
    EXPECT_EQ(journal.lines, (Lines{"A#1.create", "A#1.OnEnter", "A#1.Run", "A#1.OnExit", "A#1.dispose",
                                    "B#1.create", "B#1.OnEnter", "B#1.Run", "B#1.OnExit", "B#1.dispose",
                                    "A#2.create", "A#2.OnEnter", "A#2.Run"}));
}

TEST_F(StateMachineTest, CreateConfigurationKeepsTheFirstFactory) {
    int second = 0;
    auto& configuration = machine.ConfigureInitialState<StateA>(FactoryOf<StateA>("A"));
    // StateA already has a configuration, so this factory is dropped. Had it been used, `second`
    // would be 1 and the state would be called "other#1".
    auto& again = machine.CreateConfiguration<StateA>(std::make_shared<DelegateStateFactory>([&] {
        ++second;
        return std::make_shared<StateA>(journal, "other");
    }));
    EXPECT_EQ(&configuration, &again);
    Task<void> start = machine.Start();
    Await(start);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(Current()->Name(), "A#1");
}

TEST_F(StateMachineTest, ARunThatFiresSynchronouslyRunsTheNextTransitionAtOnce) {
    ConfigureABC();
    Task<void> inner;
    // Fires from inside B's Run, the last step of B's entry, so no step of the outer transition is
    // left to mix with the inner one. The outer Enter still holds B#1, which keeps it alive while
    // the inner transition disposes and replaces it.
    journal.onRun = [&](const std::string& name) {
        if (name == "B#1") inner = machine.Fire(TestTrigger::Back);
    };
    Task<void> start = machine.Start();
    Await(start);
    Task<void> fire = machine.Fire(TestTrigger::Next);
    ASSERT_TRUE(inner.IsCompleted()) << "with synchronous steps the whole next transition runs inside Run";
    ASSERT_TRUE(fire.IsCompleted());
    inner.GetResult();
    fire.GetResult();
    // A#2 and not B#1: the outer Fire led to B, but the nested one had moved on before the outer
    // call returned.
    EXPECT_EQ(Current()->Name(), "A#2");
    EXPECT_EQ(journal.lines, (Lines{"A#1.create", "A#1.OnEnter", "A#1.Run", "A#1.OnExit", "A#1.dispose",
                                    "B#1.create", "B#1.OnEnter", "B#1.Run", "B#1.OnExit", "B#1.dispose",
                                    "A#2.create", "A#2.OnEnter", "A#2.Run"}));
}

TEST_F(StateMachineTest, DisposeDisposesTheCurrentStateWithoutExitOrHooks) {
    ConfigureABC();
    machine.AddHook(std::make_shared<RecordingHook>(journal));
    Task<void> start = machine.Start();
    Await(start);
    journal.lines.clear();
    machine.Dispose();
    // A single line: neither A#1.OnExit nor a hook line appears.
    EXPECT_EQ(journal.lines, (Lines{"A#1.dispose"}));
    EXPECT_EQ(machine.CurrentState().Instance, nullptr);
    // The first call emptied the current state, so this one finds nothing to dispose and the count
    // stays at 1.
    machine.Dispose();
    EXPECT_EQ(journal.disposed["A#1"], 1);
}

TEST_F(StateMachineTest, StateDisposesItsDisposablesNewestFirstAndKeepsThem) {
    ConfigureABC();
    Task<void> start = machine.Start();
    Await(start);
    std::vector<std::string> order;
    // Pushed after the constructor's own entry, so the stack from oldest to newest is constructor,
    // first, second, and the walk starts at second.
    Current()->PushDisposable(std::make_shared<CallbackDisposable>([&] { order.push_back("first"); }));
    Current()->PushDisposable(std::make_shared<CallbackDisposable>([&] { order.push_back("second"); }));
    machine.Dispose();
    EXPECT_EQ(order, (Lines{"second", "first"}));
    EXPECT_EQ(journal.disposed["A#1"], 1) << "the constructor's entry, oldest, goes last";
}

TEST_F(StateMachineTest, ADisposableThatThrowsStopsTheWalkAndReachesTheCaller) {
    ConfigureABC();
    Task<void> start = machine.Start();
    Await(start);
    Current()->PushDisposable(
        std::make_shared<CallbackDisposable>([] { throw std::runtime_error("entry failed"); }));
    // The throwing entry is the newest and so is met first; the constructor's entry below it is
    // never reached, which leaves its count at 0.
    EXPECT_THROW(machine.Dispose(), std::runtime_error);
    EXPECT_EQ(journal.disposed["A#1"], 0) << "older entries stay undisposed";
}

// An error inside a transition fails its task there; nothing is undone. Whatever is left current is
// disposed by the machine's Dispose at most once in all.
TEST_F(StateMachineTest, AnErrorInsideATransitionEndsItAndNoStateIsDisposedTwice) {
    // One failing step of the move from A to B, and the state that is current afterwards. The
    // change falls between B's creation and the first before-enter hook: a failure up to
    // B#1.create leaves A#1 current, a later one leaves B#1.
    struct Case {
        std::string failAt;
        std::string expectedError;
        std::string currentAfter;  // the state left current
        bool newStateRan;
    };
    const std::vector<Case> cases = {
        {"hook.BeforeExit(StateA->StateB)", "failed at hook.BeforeExit(StateA->StateB)", "A#1", false},
        {"A#1.OnExit", "failed at A#1.OnExit", "A#1", false},
        {"hook.AfterExit(StateA->StateB)", "failed at hook.AfterExit(StateA->StateB)", "A#1", false},
        {"B#1.create", "failed at B#1.create", "A#1", false},
        {"hook.BeforeEnter(StateB)", "failed at hook.BeforeEnter(StateB)", "B#1", false},
        {"B#1.OnEnter", "failed at B#1.OnEnter", "B#1", false},
        {"hook.AfterEnter(StateB)", "failed at hook.AfterEnter(StateB)", "B#1", false},
    };
    for (bool asyncSteps : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.failAt + (asyncSteps ? " (async)" : ""));
            Rig t;
            t.journal.asyncSteps = asyncSteps;
            t.ConfigureABC();
            t.machine.AddHook(std::make_shared<RecordingHook>(t.journal));
            Task<void> start = t.machine.Start();
            t.Await(start);
            // Set once the start is over, so the first entry completes normally and only the Fire
            // below meets the error.
            t.journal.failAt = c.failAt;
            Task<void> fire = t.machine.Fire(TestTrigger::Next);
            ASSERT_TRUE(t.loop.RunUntil([&] { return fire.IsCompleted(); }));
            // GetResult is called here and not through Await, so the stored error can be caught
            // and its text compared.
            try {
                fire.GetResult();
                ADD_FAILURE() << "the transition should fail";
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(std::string(e.what()), c.expectedError);
            }
            ASSERT_NE(t.Current(), nullptr);
            EXPECT_EQ(t.Current()->Name(), c.currentAfter);
            // Run comes after the last after-enter hook, so a failure at any of the listed steps
            // keeps it from being reached.
            EXPECT_FALSE(std::count(t.journal.lines.begin(), t.journal.lines.end(), "B#1.Run"));
            t.machine.Dispose();
            // One in each case, by different ways: when the failure comes before A's disposal, the
            // machine's Dispose releases it; when it comes later, as at B#1.create, the transition
            // already has and Dispose skips it.
            EXPECT_EQ(t.journal.disposed["A#1"], 1);
            // When B#1.create fails there is no B to release, so the count is 0 there as well as
            // in the cases that fail while leaving A.
            EXPECT_EQ(t.journal.disposed["B#1"], c.currentAfter == "B#1" ? 1 : 0);
        }
    }
}

// Fire checks only that the trigger has a target type. The target's configuration is looked up
// inside the transition, after A has been left, so the error arrives in the task and not from the
// call.
TEST_F(StateMachineTest, ATargetWithoutConfigurationFailsAfterTheOldStateWasDisposedOnce) {
    machine.ConfigureInitialState<StateA>(FactoryOf<StateA>("A")).AllowTransition<StateC>(TestTrigger::Next);
    Task<void> start = machine.Start();
    Await(start);
    Task<void> fire = machine.Fire(TestTrigger::Next);
    ASSERT_TRUE(fire.IsCompleted());
    try {
        fire.GetResult();
        ADD_FAILURE() << "the transition should fail";
    } catch (const std::out_of_range& e) {
        EXPECT_EQ(std::string(e.what()), "The given key 'StateC' was not present in the dictionary.");
    }
    // The lookup fails before the current state is replaced, so A#1 remains in place although its
    // resources are released.
    EXPECT_EQ(Current()->Name(), "A#1") << "left current, already disposed";
    EXPECT_TRUE(Current()->IsDisposed());
    machine.Dispose();
    EXPECT_EQ(journal.disposed["A#1"], 1) << "not disposed a second time";
}

// Start sets its flag before entering. The empty initial type is then rejected inside the task,
// and the flag is not taken back, so a second Start throws from the call itself.
TEST_F(StateMachineTest, StartWithoutInitialStateFailsItsTaskAndStaysStarted) {
    machine.CreateConfiguration<StateA>(FactoryOf<StateA>("A"));
    Task<void> start = machine.Start();
    ASSERT_TRUE(start.IsFaulted());
    EXPECT_THROW(start.GetResult(), std::out_of_range);
    EXPECT_TRUE(machine.IsStarted());
    EXPECT_THROW((void)machine.Start(), RuntimeStateMachineException);
}

TEST_F(StateMachineTest, TheTokenIsPassedToEveryStepButNeverTestedByTheMachine) {
    // Stores the token of each entry and exit in a list owned by the test. Its steps return
    // completed tasks and ignore cancellation, so nothing but the machine could stop the
    // transition.
    struct TokenState : StateBase {
        std::vector<CancellationToken>* seen;
        explicit TokenState(std::vector<CancellationToken>* s) : seen(s) {}
        Task<void> OnEnter(CancellationToken token) override {
            seen->push_back(token);
            return engine::tasks::CompletedTask();
        }
        void Run() override {}
        Task<void> OnExit(CancellationToken token) override {
            seen->push_back(token);
            return engine::tasks::CompletedTask();
        }
    };
    std::vector<CancellationToken> seen;
    auto factory =
        std::make_shared<DelegateStateFactory>([&] { return std::make_shared<TokenState>(&seen); });
    // A state may be its own target: firing Next leaves this instance and enters a new one from
    // the same factory.
    machine.ConfigureInitialState<TokenState>(factory).AllowTransition<TokenState>(TestTrigger::Next);
    engine::tasks::CancellationTokenSource source;
    // Cancelled before the start, so both transitions run with an already cancelled token.
    source.Cancel();
    Task<void> start = machine.Start(source.Token());
    Await(start);
    Task<void> fire = machine.Fire(TestTrigger::Next, source.Token());
    Await(fire);
    // One token from the first OnEnter, then two from the Fire: the old instance's OnExit and the
    // new instance's OnEnter.
    ASSERT_EQ(seen.size(), 3u) << "a cancelled token does not stop the machine itself";
    for (const auto& token : seen) EXPECT_EQ(token, source.Token());
}

}  // namespace sm_test
