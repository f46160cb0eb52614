#pragma once
// StateBase: the base of every state. A state object is made anew by its factory on each entry and
// disposed when it is left. Whatever it acquires and must release is pushed on `Disposables`;
// Dispose walks that stack newest first (an entry that throws ends the walk and the error reaches
// the caller). Dispose runs its walk once; later calls do nothing, so a state is never released
// twice. Main thread only.
#include "engine/core/DisposableStack.h"
#include "engine/core/IDisposable.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Task.h"

namespace qmodules::runtime_state_machine {

class StateBase : public engine::IDisposable {
  public:
    StateBase() = default;
    StateBase(const StateBase&) = delete;
    StateBase& operator=(const StateBase&) = delete;

    void Dispose() final;
    bool IsDisposed() const { return _isDisposed; }

    virtual engine::tasks::Task<void> OnEnter(engine::tasks::CancellationToken cancellationToken) = 0;
    // Called once the entry and its hooks are done; synchronous. A state that keeps working starts
    // its own fire-and-forget task here.
    virtual void Run() = 0;
    virtual engine::tasks::Task<void> OnExit(engine::tasks::CancellationToken cancellationToken) = 0;

  protected:
    engine::DisposableStack Disposables;

  private:
    bool _isDisposed = false;
};

}  // namespace qmodules::runtime_state_machine
