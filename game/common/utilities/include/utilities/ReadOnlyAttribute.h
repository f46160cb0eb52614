#pragma once
// ReadOnlyAttribute: an inspector hint that shows a field without letting the editor change it.
// Design-time only: nothing reads it at run time.

namespace game {

struct ReadOnlyAttribute {};

}  // namespace game
