#include "engine/ui/Canvas.h"

#include <algorithm>

#include "UiTree.h"
#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"
#include "engine/render/Display.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {
namespace {

// Every shown canvas of every scene, in the order shown.
std::vector<Canvas*>& Shown() {
    static std::vector<Canvas*> shown;
    return shown;
}

// Where an object sits in its scene: the sibling index at each level from its root down.
std::vector<std::size_t> HierarchyPath(const SceneObject& object) {
    std::vector<std::size_t> path;
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        const auto& siblings = o->Parent() ? o->Parent()->Children() : o->GetScene().Roots();
        std::size_t i = 0;
        while (i < siblings.size() && siblings[i].get() != o) ++i;
        path.push_back(i);
    }
    // The indices were gathered from the object upwards. Root first, comparing paths gives tree
    // order: {0} comes before {0, 2}, which comes before {1}.
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace

namespace detail {

const std::vector<Canvas*>& RootCanvases(Scene& scene) {
    static const Scene* cachedScene = nullptr;
    static std::uint64_t cachedChanges = 0;
    static std::vector<Canvas*> roots;
    if (cachedScene != &scene || cachedChanges != TreeChanges()) {
        roots = Canvas::RootCanvases(scene);
        cachedScene = &scene;
        cachedChanges = TreeChanges();
    }
    return roots;
}

}  // namespace detail

void Canvas::SetReferenceResolution(Vec2 resolution) {
    if (resolution == _referenceResolution) return;
    _referenceResolution = resolution;
    if (auto* rect = Owner().GetComponentPtr<RectTransform>()) rect->Changed(true);
}

void Canvas::OnCreate() {
    // A root canvas sizes its rectangle from the screen: what was laid out under it before was not.
    if (auto* rect = Owner().GetComponentPtr<RectTransform>()) rect->Changed(true);
}

void Canvas::SetSortingOrder(int order) {
    if (order == _sortingOrder) return;
    _sortingOrder = order;
    detail::NoteTreeChange();
}

void Canvas::OnShow() {
    Shown().push_back(this);
    detail::NoteTreeChange();
}

void Canvas::OnHide() {
    std::erase(Shown(), this);
    detail::NoteTreeChange();
}

void Canvas::OnParentChanged() {
    detail::NoteTreeChange();  // it may be a root canvas now, or no longer one
}

std::vector<Canvas*> Canvas::RootCanvases(Scene& scene) {
    ENGINE_ASSERT_MAIN_THREAD();
    struct Entry {
        Canvas* canvas;
        std::vector<std::size_t> path;
    };
    std::vector<Entry> roots;
    for (Canvas* c : Shown()) {
        if (&c->GetScene() == &scene && c->IsRootCanvas()) roots.push_back({c, HierarchyPath(c->Owner())});
    }
    std::sort(roots.begin(), roots.end(), [](const Entry& a, const Entry& b) {
        // The sorting order decides first; canvases that share one follow their place in the
        // hierarchy, not the order they were shown in.
        if (a.canvas->_sortingOrder != b.canvas->_sortingOrder)
            return a.canvas->_sortingOrder < b.canvas->_sortingOrder;
        return a.path < b.path;
    });
    std::vector<Canvas*> out;
    out.reserve(roots.size());
    for (const Entry& e : roots) out.push_back(e.canvas);
    return out;
}

bool Canvas::IsRootCanvas() const {
    for (const SceneObject* o = Owner().Parent(); o; o = o->Parent()) {
        if (o->GetComponentPtr<Canvas>()) return false;
    }
    return true;
}

Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    for (const SceneObject* o = Owner().Parent(); o; o = o->Parent()) {
        // The walk does not stop at the first canvas found, so the outermost one is what remains.
        if (auto* c = o->GetComponentPtr<Canvas>()) root = c;
    }
    return root;
}

float Canvas::ScaleFactor() const {
    if (!IsRootCanvas()) return const_cast<Canvas*>(this)->RootCanvas()->ScaleFactor();
    Vec2 frame = render::Display::FrameSize();
    // Zero means that no scale can be worked out; Layout and RectTransform::GetSize then use an
    // empty size instead of dividing by it.
    if (_referenceResolution.x <= 0 || _referenceResolution.y <= 0) return 0;
    // The smaller ratio lets the whole reference area fit. A 1600x720 frame with an 800x600
    // reference gives min(2, 1.2) = 1.2.
    return std::min(frame.x / _referenceResolution.x, frame.y / _referenceResolution.y);
}

void Canvas::Layout() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!IsRootCanvas()) {
        if (auto* rect = Owner().GetComponentPtr<RectTransform>()) rect->ForceLayout();
        return;
    }
    if (!_rect) _rect = Owner().GetComponentPtr<RectTransform>();
    if (!_rect) _rect = Owner().AddComponent<RectTransform>().Get();
    RectTransform* rect = _rect;
    Transform& t = GetTransform();
    const Vec2 frame = render::Display::FrameSize();
    // Nothing below asks for a layout, the screen is the same and nobody moved the canvas.
    if (!rect->NeedsLayout() && !rect->_dirtyBelow && frame == _fittedFrame &&
        _fittedTransform == t.LastChange())
        return;
    float f = ScaleFactor();
    // Each setter dirties only what a new value changes, so an unchanged screen lays nothing out.
    rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetAnchoredPosition({});
    rect->SetSizeDelta(f > 0 ? frame / f : Vec2{});
    const Vec3 centre{frame.x * 0.5f, frame.y * 0.5f, t.LocalPosition().z};
    if (t.LocalPosition() != centre) t.SetLocalPosition(centre);
    if (t.LocalScale() != Vec3{f, f, 1}) t.SetLocalScale({f, f, 1});
    if (t.LocalRotation() != 0) t.SetLocalRotation(0);
    rect->LayoutDirty(nullptr);
    _fittedFrame = frame;
    _fittedTransform = t.LastChange();
}

void Canvas::LayoutAll(Scene& scene) {
    // By index: a canvas that adds its missing rectangle changes the trees, and so the list.
    const std::vector<Canvas*>& roots = detail::RootCanvases(scene);
    for (std::size_t i = 0; i < roots.size(); ++i) roots[i]->Layout();
}

}  // namespace engine::ui
