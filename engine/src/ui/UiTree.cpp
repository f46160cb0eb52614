/*
 * Collects the graphics to draw by walking down from each root canvas, parents before children,
 * and combining the canvas groups on the way. The list is kept with its scene and the value of a
 * change counter, and is collected again when either differs. EvaluateGroups answers the group
 * question for a single object by climbing from it instead, without the cache.
 */
#include "UiTree.h"

#include <algorithm>

#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {
namespace detail {
namespace {

// Starts above the 0 that the caches start with, so a cache that was never filled does not match.
std::uint64_t g_treeChanges = 1;

struct Collected {
    const Scene* scene = nullptr;
    std::uint64_t changes = 0;
    std::vector<GraphicEntry> entries;
};

Collected& Cache() {
    static Collected cache;
    return cache;
}

// `object` is active in the hierarchy when the walk reaches it through active parents, so only its
// own flag is read below the root.
void Walk(SceneObject& object, GroupState state, std::vector<GraphicEntry>& out, bool isRoot) {
    if (isRoot ? !object.ActiveInHierarchy() : !object.ActiveSelf()) return;
    Canvas* canvas = nullptr;
    CanvasGroup* group = nullptr;
    RectTransform* rect = nullptr;
    Button* button = nullptr;
    for (const auto& c : object.Components()) {
        if (c->IsDestroyed()) continue;
        Component* p = c.get();
        if (!canvas) canvas = dynamic_cast<Canvas*>(p);
        if (!group) group = dynamic_cast<CanvasGroup*>(p);
        if (!rect) rect = dynamic_cast<RectTransform*>(p);
        if (!button) button = dynamic_cast<Button*>(p);
    }
    // A disabled nested canvas hides its whole subtree. Root canvases need no check, as they come
    // from the list of shown ones.
    if (!isRoot && canvas && !canvas->Enabled()) return;
    if (group && group->Enabled()) {
        // Drops what came from above before the group's own values apply: with 0.5 handed down and
        // an alpha of 0.5 the result is 0.5, not 0.25.
        if (group->IgnoresParentGroups()) state = GroupState{};
        state.alpha *= group->GetAlpha();
        state.interactable = state.interactable && group->IsInteractable();
        state.blocksInput = state.blocksInput && group->BlocksInput();
    }
    // A second pass, because the group, rectangle and button may come after the graphic among the
    // components and each entry needs them all.
    for (const auto& c : object.Components()) {
        if (c->IsDestroyed() || !c->Enabled()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c.get())) out.push_back({g, state, rect, button});
    }
    // Nothing runs during the walk that could change the tree.
    for (const auto& child : object.Children()) Walk(*child, state, out, false);
}

}  // namespace

void NoteTreeChange() {
    ++g_treeChanges;
}

std::uint64_t TreeChanges() {
    return g_treeChanges;
}

const std::vector<GraphicEntry>& CollectAll(Scene& scene) {
    Collected& cache = Cache();
    // One list serves all scenes, so asking for another scene replaces it and the reference
    // returned earlier then shows the new content.
    if (cache.scene == &scene && cache.changes == g_treeChanges) return cache.entries;
    cache.entries.clear();
    for (Canvas* canvas : RootCanvases(scene)) Walk(canvas->Owner(), GroupState{}, cache.entries, true);
    cache.scene = &scene;
    cache.changes = g_treeChanges;
    return cache.entries;
}

render::Affine2D ToScreen(const Transform& t) {
    // The images of the local origin and of the two unit axes describe the whole transform.
    return {t.TransformPoint({0, 0}), t.TransformVector({1, 0}), t.TransformVector({0, 1})};
}

}  // namespace detail

GroupState EvaluateGroups(const SceneObject& object) {
    GroupState state;
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        auto* group = o->GetComponentPtr<CanvasGroup>();
        if (!group || !group->Enabled()) continue;
        state.alpha *= group->GetAlpha();
        state.interactable = state.interactable && group->IsInteractable();
        state.blocksInput = state.blocksInput && group->BlocksInput();
        // Stops after this group's own values are counted, which matches the reset in the downward
        // walk.
        if (group->IgnoresParentGroups()) break;
    }
    return state;
}

}  // namespace engine::ui
