/*
 * Releases what a state acquired, on the first Dispose only.
 */
#include "runtime_state_machine/api/StateBase.h"
#include "engine/core/MainThread.h"

namespace qmodules::runtime_state_machine {

void StateBase::Dispose() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (_isDisposed) return;
    // Set before the walk, so an entry that throws or calls Dispose again cannot start a second
    // one.
    _isDisposed = true;
    Disposables.DisposeAll();
}

}  // namespace qmodules::runtime_state_machine
