/*
 * Reports a graphic being shown, hidden or moved to another parent, so that the cached drawing
 * list is collected again at its next use.
 */
#include "engine/ui/Graphic.h"

#include "UiTree.h"
#include "engine/core/MainThread.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

RectTransform* Graphic::Rect() const {
    ENGINE_ASSERT_MAIN_THREAD();
    return Owner().GetComponentPtr<RectTransform>();
}

void Graphic::OnShow() {
    detail::NoteTreeChange();
}

void Graphic::OnHide() {
    detail::NoteTreeChange();
}

void Graphic::OnParentChanged() {
    detail::NoteTreeChange();
}

}  // namespace engine::ui
