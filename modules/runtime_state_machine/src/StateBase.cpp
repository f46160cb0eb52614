#include "runtime_state_machine/api/StateBase.h"

namespace qmodules::runtime_state_machine {

void StateBase::Dispose() {
    if (_isDisposed) return;
    _isDisposed = true;
    Disposables.DisposeAll();
}

}  // namespace qmodules::runtime_state_machine
