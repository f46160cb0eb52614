#pragma once
// Walks of the interface trees shared by drawing and press routing.
#include <cstdint>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

class Button;
class RectTransform;

namespace detail {

struct GraphicEntry {
    Graphic* graphic;
    GroupState groups;
    RectTransform* rect;  // on the graphic's object, or null
    Button* button;       // on the graphic's object, or null
};

// Every drawn graphic of the scene, in drawing order, with their groups' state. The list is kept
// between calls while the interface's trees stay as they are (see NoteTreeChange), so a press or a
// frame with nothing changed walks no tree. Valid until the next change; nothing that runs over it
// may change a tree.
const std::vector<GraphicEntry>& CollectAll(Scene& scene);
// Called by the interface components whenever what the walk would find may have changed: a
// graphic, canvas or group shown or hidden (which also covers objects activated, deactivated and
// destroyed), moved to another parent, or a group's or canvas's values set.
void NoteTreeChange();
std::uint64_t TreeChanges();
// Canvas::RootCanvases, kept while the trees stay as they are.
const std::vector<Canvas*>& RootCanvases(Scene& scene);
// The element's local units to screen pixels (after layout).
render::Affine2D ToScreen(const Transform& transform);

}  // namespace detail
}  // namespace engine::ui
