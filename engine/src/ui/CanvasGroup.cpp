/*
 * Holds the values that the tree walks combine, and notes a tree change whenever one takes a new
 * value or the group is shown or hidden, so the cached list is collected again.
 */
#include "engine/ui/CanvasGroup.h"

#include "UiTree.h"

namespace engine::ui {
namespace {

// Sets a field the interface's walks read; a new value tells them.
template <class T>
void Assign(T& field, T value) {
    if (field == value) return;
    field = value;
    detail::NoteTreeChange();
}

}  // namespace

void CanvasGroup::SetAlpha(float alpha) {
    // Clamped before the comparison: 1.5 on a group already at 1 changes nothing.
    Assign(_alpha, alpha < 0 ? 0.0f : (alpha > 1 ? 1.0f : alpha));
}

void CanvasGroup::SetInteractable(bool interactable) {
    Assign(_interactable, interactable);
}

void CanvasGroup::SetBlocksInput(bool blocks) {
    Assign(_blocksInput, blocks);
}

void CanvasGroup::SetIgnoreParentGroups(bool ignore) {
    Assign(_ignoreParentGroups, ignore);
}

void CanvasGroup::OnShow() {
    detail::NoteTreeChange();
}

void CanvasGroup::OnHide() {
    detail::NoteTreeChange();
}

}  // namespace engine::ui
