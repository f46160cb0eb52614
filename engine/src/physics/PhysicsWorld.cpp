#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Pose.h"
#include "engine/core/Component.h"
#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine::physics {

std::string_view EnumName(BodyType type) {
    switch (type) {
        case BodyType::Static:
            return "Static";
        case BodyType::Kinematic:
            return "Kinematic";
        case BodyType::Dynamic:
            return "Dynamic";
    }
    return "Unknown";
}

ShapeDef ShapeDef::Circle(float radius, Vec2 center) {
    ShapeDef s;
    s.type = ShapeType::Circle;
    s.radius = radius;
    s.center = center;
    return s;
}

// Rotates the corners about the box's own middle and then moves them to center. For size (2, 1),
// center (5, 0) and 90 degrees, the corner (1, -0.5) lands at (5.5, 1).
ShapeDef ShapeDef::Box(Vec2 size, Vec2 center, float rotation) {
    ShapeDef s;
    s.type = ShapeType::Polygon;
    float hx = size.x * 0.5f, hy = size.y * 0.5f;
    float r = rotation * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
    const Vec2 corners[4] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    for (Vec2 p : corners)
        s.points.push_back({center.x + p.x * cs - p.y * sn, center.y + p.x * sn + p.y * cs});
    return s;
}

ShapeDef ShapeDef::Polygon(std::vector<Vec2> points) {
    ShapeDef s;
    s.type = ShapeType::Polygon;
    s.points = std::move(points);
    return s;
}

// The points form an open chain: n points give at most n - 1 segments, and the last is not joined
// to the first.
ShapeDef ShapeDef::Edges(std::vector<Vec2> points) {
    ShapeDef s;
    s.type = ShapeType::Edges;
    s.points = std::move(points);
    return s;
}

namespace {

// The worlds that Find searches. A world enters in its constructor and leaves at shutdown or
// destruction, whichever comes first.
std::vector<PhysicsWorld*>& Registry() {
    static std::vector<PhysicsWorld*> worlds;
    return worlds;
}
std::uint16_t g_nextWorldSerial = 0;

b2BodyType ToB2(BodyType type) {
    switch (type) {
        case BodyType::Static:
            return b2_staticBody;
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Dynamic:
            break;
    }
    return b2_dynamicBody;
}

// NaN and infinity are turned away at the interface, because one such value would spread through
// the solver to other bodies.
bool Finite(float v) {
    return std::isfinite(v);
}
bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Layers serve as array indexes and as shift counts into 32-bit masks, so a value outside the
// range must not get past this.
void CheckLayer(int layer) {
    if (layer < 0 || layer >= kLayerCount) {
        throw std::out_of_range("PhysicsWorld: layer " + std::to_string(layer) + " is outside 0..31");
    }
}

// Twice the signed area of the triangle o, a, b, positive for a left turn: (0,0), (1,0), (0,1)
// gives 1. Zero means the three lie on one line.
float Cross(b2Vec2 o, b2Vec2 a, b2Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The strictly convex hull, counter-clockwise, of points welded as the simulation welds them; the
// simulation library asserts on hulls it cannot build, so bad input must stop here.
int ConvexHull(const std::vector<Vec2>& input, std::array<b2Vec2, b2_maxPolygonVertices>& out) {
    const float weld = b2_linearSlop;
    // Room for b2_maxPolygonVertices points and no more; CreateCollider refuses longer input
    // before calling.
    std::array<b2Vec2, b2_maxPolygonVertices> pts{};
    int n = 0;
    for (Vec2 p : input) {
        b2Vec2 v(p.x, p.y);
        bool unique = true;
        for (int i = 0; i < n; ++i) {
            // A point this close to one already kept is dropped, so the first of a cluster wins.
            if (b2DistanceSquared(v, pts[static_cast<std::size_t>(i)]) < weld * weld) unique = false;
        }
        if (unique) pts[static_cast<std::size_t>(n++)] = v;
    }
    // The chains below rely on this order, left to right and bottom to top among equal x.
    std::sort(pts.begin(), pts.begin() + n,
              [](b2Vec2 l, b2Vec2 r) { return l.x < r.x || (l.x == r.x && l.y < r.y); });
    std::array<b2Vec2, 2 * b2_maxPolygonVertices> h{};
    int k = 0;
    // Pops the last point while it does not make a left turn. Testing <= 0 rather than < 0 also
    // drops points in the middle of a straight side.
    for (int i = 0; i < n; ++i) {  // lower chain
        while (k >= 2 && Cross(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
        h[k++] = pts[i];
    }
    // The bound lower keeps this pass from popping points of the finished lower chain, whose last
    // point is where the upper chain starts.
    for (int i = n - 2, lower = k + 1; i >= 0; --i) {  // upper chain
        while (k >= lower && Cross(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
        h[k++] = pts[i];
    }
    // The upper chain ends on the starting point again, so the last entry is left out: a unit
    // square fills 5 entries and counts 4.
    int count = k > 0 ? k - 1 : 0;
    float area = 0;
    for (int i = 0; i < count; ++i) {
        const b2Vec2& a = h[i];
        const b2Vec2& b = h[(i + 1) % count];
        // Sums twice the enclosed area; a unit square gives 2, halved to 1 in the test below.
        area += a.x * b.y - a.y * b.x;
    }
    if (count < 3 || area * 0.5f < 1e-5f) return 0;
    for (int i = 0; i < count; ++i) out[static_cast<std::size_t>(i)] = h[i];
    return count;
}

// There is no kind for the end of a collision; Record drops those.
enum class EventKind : std::uint8_t { CollisionEnter, TriggerEnter, TriggerExit };

struct ContactEvent {
    EventKind kind;
    // The parties' slots hold their components until the event is delivered (see `retired`).
    ColliderId a, b;
    Vec2 point;    // collisions: the contact point; triggers: unused
    Vec2 normal;   // collisions: from A toward B
    Vec2 centerA;  // body positions
    Vec2 centerB;
    Vec2 velocityA;  // at the contact point (collisions) or of the body (triggers)
    Vec2 velocityB;
};

}  // namespace

struct PhysicsWorld::Impl final : public b2ContactListener, public b2ContactFilter, public TransformListener {
    struct BodySlot {
        b2Body* body = nullptr;
        Transform* transform = nullptr;
        std::weak_ptr<Component> component;
        const Component* componentAddress = nullptr;  // read only while `component` lives
        Vec2 syncedPosition{};  // dynamic: local values last written; others: world pose last placed
        float syncedRotation = 0;
        // Dynamic: the transform's own stamp when its local values were synced, so that a step
        // compares them only after game code touched them. Others: Transform::ChangeCount() when
        // the world pose was last compared; no stamp up the parents newer than it means the pose is
        // still the synced one.
        std::uint64_t syncedChange = 0;
        std::uint32_t listIndex = kUntracked;  // place in `movers` or `statics`
        std::uint16_t generation = 1;
        BodyType type = BodyType::Dynamic;
        bool used = false;
        bool enabled = true;
        // Taken before the step, so that a body falling asleep during it still has its final pose
        // written back.
        bool wasAwake = false;
    };
    static constexpr std::uint32_t kUntracked = 0xFFFFFFFFu;
    // A static body that follows its transform. `parent` is refreshed whenever the transform itself
    // changes, which a new parent always does.
    struct StaticWatch {
        const Transform* transform = nullptr;
        const SceneObject* parent = nullptr;
        std::uint64_t syncedChange = 0;
        std::uint32_t slot = 0;
        std::uint32_t followed = kNotFollowed;  // its entry in `followedTransforms`
        bool enabled = true;
    };
    static constexpr std::uint32_t kNotFollowed = 0xFFFFFFFFu;
    // A transform that static bodies follow, listened to so that a step learns of a board's few
    // moving pieces without reading the stamps of its many standing pegs. A transform that already
    // has another listener is not followed this way: its statics are "polled" by their stamp.
    struct FollowedTransform {
        Transform* transform = nullptr;    // null: a free entry
        std::vector<std::uint32_t> slots;  // the static bodies on it
        bool queued = false;               // in `changedTransforms`
    };
    // A parent of watched statics and how many name it: a step looks up each distinct parent's
    // chain once, not once per peg. Every entry is the current parent of a live object once the
    // statics whose own stamp moved have been refreshed.
    struct ParentUse {
        const SceneObject* parent = nullptr;
        std::uint32_t statics = 0;
    };
    struct ColliderSlot {
        std::vector<b2Fixture*> fixtures;  // edges have one per segment
        std::uint32_t body = 0;            // body slot
        std::weak_ptr<Component> component;
        // The names a Collision gives this party, made at its first contact and lent to each
        // delivery, so that telling a contact copies no reference counts.
        Handle<Component> handle;
        Handle<SceneObject> ownerHandle;
        int layer = 0;
        std::uint16_t generation = 1;
        bool used = false;
        bool reported = false;  // has a component to tell
        bool named = false;     // `handle` and `ownerHandle` are made
    };

    // Parent placement cached within one syncing pass: siblings (a board's pegs, a spawner's balls)
    // share it, and no game code runs during the pass to move it.
    struct ParentCache {
        const SceneObject* parent = nullptr;
        bool valid = false;
        detail::Affine world;
        detail::Affine inverse;
        bool inverseValid = false;

        // Inlined: a step asks once per moving body, and siblings almost always hit.
        [[gnu::always_inline]] const detail::Affine& World(const Transform& t) {
            const SceneObject* p = t.Owner().Parent();
            if (!valid || p != parent) Compose(p);
            return world;
        }
        void Compose(const SceneObject* p) {
            parent = p;
            valid = true;
            inverseValid = false;
            world = p ? detail::WorldAffine(p->GetTransform()) : detail::Affine{};
        }
        // Whether t or one of its parents changed after `since`; the parents' newest stamp is
        // shared by siblings.
        bool ChangedSince(const Transform& t, std::uint64_t since) {
            return t.LastChange() > since || ParentsChange(t.Owner().Parent()) > since;
        }
        // The newest stamp from `p` up to the root.
        std::uint64_t ParentsChange(const SceneObject* p) {
            if (!stampValid || p != stampParent) {
                stampParent = p;
                stampValid = true;
                parentsChange = 0;
                for (const SceneObject* o = p; o; o = o->Parent())
                    parentsChange = std::max(parentsChange, o->GetTransform().LastChange());
            }
            return parentsChange;
        }
        const SceneObject* stampParent = nullptr;
        bool stampValid = false;
        std::uint64_t parentsChange = 0;

        [[gnu::always_inline]] const detail::Affine& Inverse(const Transform& t) {
            World(t);
            if (!inverseValid) {
                inverse = world.Inverse();
                inverseValid = true;
            }
            return inverse;
        }
    };

    Impl(loop::FrameLoop& loop, PhysicsSettings s)
        : frameLoop(&loop), scene(&loop.GetScene()), settings(s), world(b2Vec2(s.gravity.x, s.gravity.y)) {
        // The serial is 16 bits wide; on wrapping round it skips 0, so an id with world 0 is valid
        // in no world.
        if (++g_nextWorldSerial == 0) ++g_nextWorldSerial;
        serial = g_nextWorldSerial;
        world.SetContactListener(this);
        world.SetContactFilter(this);
        world.SetAllowSleeping(s.allowSleep);
        // All bits set: at the start each layer collides with each layer, itself included.
        layerMasks.fill(0xFFFFFFFFu);
        events.reserve(256);
        delivering.reserve(256);
    }

    loop::FrameLoop* frameLoop;
    Scene* scene;
    PhysicsSettings settings;
    b2World world;
    std::uint16_t serial = 0;
    std::vector<BodySlot> bodies;
    std::vector<std::uint32_t> freeBodies;
    // Bodies with a transform, by what the step does with them: dynamic and kinematic ones are
    // synced both ways, static ones only watched for moves.
    std::vector<std::uint32_t> movers;
    std::vector<StaticWatch> statics;
    std::vector<ParentUse> staticParents;
    // Transform::ChangeCount() after the last pass over the statics: a parent chain with no newer
    // stamp moved none of them since.
    std::uint64_t staticsSynced = 0;
    std::vector<std::uint32_t>
        staticsMoved;  // the pass's statics that moved themselves, kept to allocate nothing
    std::vector<FollowedTransform> followedTransforms;
    std::vector<std::uint32_t> freeFollowed;
    std::vector<std::uint32_t> changedTransforms;  // followed transforms changed since the last pass
    std::vector<std::uint32_t> polledStatics;      // body slots
    std::vector<ColliderSlot> colliders;
    std::vector<std::uint32_t> freeColliders;
    std::size_t bodyCount = 0;
    std::uint64_t stepCount = 0;
    std::size_t colliderCount = 0;
    std::array<std::uint32_t, kLayerCount> layerMasks{};
    std::vector<ContactEvent> events;
    std::vector<ContactEvent> delivering;
    bool deliveringNow = false;
    // Collider slots freed while events may still name them: reused only once none is pending.
    std::vector<std::uint32_t> retired;
    // The value means nothing; what counts is ownership. Bodies hold a weak pointer to it and
    // treat the world as gone once it is reset.
    std::shared_ptr<const void> lifetime = std::make_shared<int>(0);

    // --- ids ---------------------------------------------------------------------------------------

    bool Valid(BodyId id) const {
        // Indexes in ids start at 1, so 0 names no slot. Body 3 lives in bodies[2].
        return id.world == serial && id.index > 0 && id.index <= bodies.size() && bodies[id.index - 1].used &&
               bodies[id.index - 1].generation == id.generation;
    }
    bool Valid(ColliderId id) const {
        return id.world == serial && id.index > 0 && id.index <= colliders.size() &&
               colliders[id.index - 1].used && colliders[id.index - 1].generation == id.generation;
    }
    // Throws on a stale id. The reference points into a vector, so it must not be kept across a
    // call that may add a body.
    BodySlot& Get(BodyId id) {
        ENGINE_ASSERT_MAIN_THREAD();
        if (!Valid(id)) throw std::invalid_argument("PhysicsWorld: stale or unknown body id");
        return bodies[id.index - 1];
    }
    const BodySlot& Get(BodyId id) const { return const_cast<Impl*>(this)->Get(id); }
    ColliderSlot& Get(ColliderId id) {
        ENGINE_ASSERT_MAIN_THREAD();
        if (!Valid(id)) throw std::invalid_argument("PhysicsWorld: stale or unknown collider id");
        return colliders[id.index - 1];
    }
    const ColliderSlot& Get(ColliderId id) const { return const_cast<Impl*>(this)->Get(id); }
    void Unlocked() const {
        // Box2D does not allow structural changes during a step; this turns such a call into an
        // exception.
        if (world.IsLocked()) throw std::logic_error("PhysicsWorld: the world cannot change while it steps");
    }
    static void Bump(std::uint16_t& generation) {
        // Skips 0 on wrapping, so a slot in use never has generation 0.
        if (++generation == 0) generation = 1;
    }
    ColliderSlot* SlotOf(b2Fixture* f) {
        // Fixtures carry the slot index plus one, and 0 stands for a fixture without a slot.
        std::uintptr_t i = f->GetUserData().pointer;
        return i > 0 && i <= colliders.size() ? &colliders[i - 1] : nullptr;
    }
    ColliderId IdOfSlot(std::uint32_t index) const {
        return {index + 1, serial, colliders[index].generation};
    }

    // --- transforms --------------------------------------------------------------------------------

    // Places a body at its transform, as the world pose the transform composes to.
    void PlaceAtTransform(BodySlot& s, ParentCache& cache) {
        const Transform& t = *s.transform;
        detail::Affine w = cache.World(t).Then(detail::LocalAffine(t));
        s.body->SetTransform(b2Vec2(w.tx, w.ty), w.rotation * kDeg2Rad);
        RememberPlacement(s, w);
    }
    void RememberPlacement(BodySlot& s, const detail::Affine& world) {
        if (s.type == BodyType::Dynamic) {
            Vec3 lp = s.transform->LocalPosition();
            s.syncedPosition = {lp.x, lp.y};
            s.syncedRotation = s.transform->LocalRotation();
            s.syncedChange = s.transform->LastChange();
        } else {
            s.syncedPosition = world.Position();
            s.syncedRotation = world.rotation;
        }
    }
    // Inlined into the step's loop over the moving bodies, where its call was a third of its cost.
    [[gnu::always_inline]] void WriteToTransform(BodySlot& s, ParentCache& cache) {
        Transform& t = *s.transform;
        const b2Vec2& p = s.body->GetPosition();
        float angle = s.body->GetAngle() * kRad2Deg;
        const detail::Affine& inv = cache.Inverse(t);
        Vec2 local = inv.Apply({p.x, p.y});
        t.SetLocalPosition({local.x, local.y, t.LocalPosition().z});
        t.SetLocalRotation(angle + inv.rotation);
        if (s.type == BodyType::Dynamic) {
            s.syncedPosition = local;
            s.syncedRotation = t.LocalRotation();
            s.syncedChange = t.LastChange();
        } else {
            RememberPlacement(s, cache.World(t).Then(detail::LocalAffine(t)));
        }
    }

    // --- the step's lists ----------------------------------------------------------------------------

    void Track(std::uint32_t index) {
        BodySlot& s = bodies[index];
        if (!s.transform) return;
        if (s.type == BodyType::Static) {
            s.listIndex = static_cast<std::uint32_t>(statics.size());
            const SceneObject* parent = s.transform->Owner().Parent();
            statics.push_back({s.transform, parent, s.syncedChange, index, kNotFollowed, s.enabled});
            UseParent(parent);
            statics.back().followed = Follow(*s.transform, index);
        } else {
            s.listIndex = static_cast<std::uint32_t>(movers.size());
            movers.push_back(index);
        }
    }
    void Untrack(std::uint32_t index) {
        BodySlot& s = bodies[index];
        if (s.listIndex == kUntracked) return;
        const std::uint32_t at = s.listIndex;
        s.listIndex = kUntracked;
        if (s.type == BodyType::Static) {
            DropParent(statics[at].parent);
            Unfollow(statics[at].followed, index);
            statics[at] = statics.back();
            statics.pop_back();
            if (at < statics.size()) bodies[statics[at].slot].listIndex = at;
        } else {
            movers[at] = movers.back();
            movers.pop_back();
            if (at < movers.size()) bodies[movers[at]].listIndex = at;
        }
    }
    // Listens to `t` for the static body in `slot`; kNotFollowed (the static is polled) when `t`
    // has another listener.
    std::uint32_t Follow(Transform& t, std::uint32_t slot) {
        std::uint32_t entry;
        if (t.Listener() == this) {
            entry = t.ListenerCookie();  // another static on the same transform
        } else if (t.Listener()) {
            polledStatics.push_back(slot);
            return kNotFollowed;
        } else {
            if (!freeFollowed.empty()) {
                entry = freeFollowed.back();
                freeFollowed.pop_back();
            } else {
                entry = static_cast<std::uint32_t>(followedTransforms.size());
                followedTransforms.emplace_back();
            }
            followedTransforms[entry].transform = &t;
            t.SetListener(this, entry);
        }
        followedTransforms[entry].slots.push_back(slot);
        return entry;
    }
    void Unfollow(std::uint32_t entry, std::uint32_t slot) {
        if (entry == kNotFollowed) {
            std::erase(polledStatics, slot);
            return;
        }
        FollowedTransform& f = followedTransforms[entry];
        std::erase(f.slots, slot);
        if (!f.slots.empty()) return;
        if (f.transform) f.transform->SetListener(nullptr);
        f.transform = nullptr;
        freeFollowed.push_back(entry);  // a queued entry stays queued: a reuse is compared once more
    }
    // Has the next step compare the static (and the others on its transform) with its transform.
    void Recheck(const StaticWatch& w) {
        if (w.followed != kNotFollowed) OnTransformChanged(w.followed);
    }
    void OnTransformChanged(std::uint32_t entry) override {
        FollowedTransform& f = followedTransforms[entry];
        if (f.queued) return;
        f.queued = true;
        changedTransforms.push_back(entry);
    }
    // The statics on a transform that goes first stay where they stand, followed no more.
    void OnTransformGone(std::uint32_t entry) override {
        FollowedTransform& f = followedTransforms[entry];
        f.transform = nullptr;
        const std::vector<std::uint32_t> slots = f.slots;
        for (std::uint32_t slot : slots) {
            Untrack(slot);
            bodies[slot].transform = nullptr;
        }
    }
    void StopListening() {
        for (FollowedTransform& f : followedTransforms) {
            if (f.transform) f.transform->SetListener(nullptr);
            f.transform = nullptr;
        }
    }

    void UseParent(const SceneObject* parent) {
        if (!parent) return;
        for (ParentUse& use : staticParents) {
            if (use.parent == parent) {
                ++use.statics;
                return;
            }
        }
        staticParents.push_back({parent, 1});
    }
    // Compares addresses only: the parent may be going away.
    void DropParent(const SceneObject* parent) {
        if (!parent) return;
        for (std::size_t i = 0; i < staticParents.size(); ++i) {
            if (staticParents[i].parent != parent) continue;
            if (--staticParents[i].statics == 0) {
                staticParents[i] = staticParents.back();
                staticParents.pop_back();
            }
            return;
        }
    }
    void Reparent(StaticWatch& w) {
        const SceneObject* parent = w.transform->Owner().Parent();
        if (parent == w.parent) return;
        DropParent(w.parent);
        UseParent(parent);
        w.parent = parent;
    }
    StaticWatch* WatchOf(const BodySlot& s) {
        return s.type == BodyType::Static && s.listIndex != kUntracked ? &statics[s.listIndex] : nullptr;
    }

    void SyncFromTransforms() {
        ParentCache cache;
        for (std::uint32_t index : movers) {
            BodySlot& s = bodies[index];
            if (!s.enabled) continue;
            s.wasAwake = s.body->IsAwake();
            const Transform& t = *s.transform;
            if (s.type == BodyType::Dynamic) {
                if (t.LastChange() == s.syncedChange) continue;
                s.syncedChange = t.LastChange();  // set to the same values: nothing to teleport
                Vec3 lp = t.LocalPosition();
                if (lp.x != s.syncedPosition.x || lp.y != s.syncedPosition.y ||
                    t.LocalRotation() != s.syncedRotation) {
                    PlaceAtTransform(s, cache);
                    s.body->SetAwake(true);
                    s.wasAwake = true;
                }
            } else {
                if (!cache.ChangedSince(t, s.syncedChange)) continue;
                s.syncedChange = Transform::ChangeCount();
                Follow(s, cache);
            }
        }
        SyncStatics(cache);
    }
    // Static bodies mostly stand still: recompose only what may have moved. Their transforms' own
    // changes have been heard as they happened (the statics they moved refresh their parents first,
    // so that every parent left in the list is alive); the parents' chains are read once each.
    // Whatever moved is then followed in the list's order, as one pass over both kinds of change
    // would.
    void SyncStatics(ParentCache& cache) {
        staticsMoved.clear();
        for (std::uint32_t entry : changedTransforms) {
            FollowedTransform& f = followedTransforms[entry];
            f.queued = false;
            if (!f.transform) continue;
            for (std::uint32_t slot : f.slots) staticsMoved.push_back(bodies[slot].listIndex);
        }
        changedTransforms.clear();
        for (std::uint32_t slot : polledStatics) {
            const StaticWatch& w = statics[bodies[slot].listIndex];
            if (w.transform->LastChange() > w.syncedChange) staticsMoved.push_back(bodies[slot].listIndex);
        }
        if (staticsMoved.size() > 1) {
            std::sort(staticsMoved.begin(), staticsMoved.end());
            staticsMoved.erase(std::unique(staticsMoved.begin(), staticsMoved.end()), staticsMoved.end());
        }
        for (std::uint32_t i : staticsMoved) Reparent(statics[i]);
        bool parentsMoved = false;
        for (const ParentUse& use : staticParents) {
            if (cache.ParentsChange(use.parent) > staticsSynced) {
                parentsMoved = true;
                break;
            }
        }
        if (!parentsMoved) {
            for (std::uint32_t i : staticsMoved) {
                if (!statics[i].enabled) continue;
                statics[i].syncedChange = Transform::ChangeCount();
                Follow(bodies[statics[i].slot], cache);
            }
        } else {
            for (StaticWatch& w : statics) {
                if (!w.enabled) continue;
                if (w.transform->LastChange() <= w.syncedChange &&
                    cache.ParentsChange(w.parent) <= w.syncedChange)
                    continue;
                w.syncedChange = Transform::ChangeCount();
                Follow(bodies[w.slot], cache);
            }
        }
        staticsSynced = Transform::ChangeCount();
    }
    // Moves a static or kinematic body to its transform's world pose when that differs.
    void Follow(BodySlot& s, ParentCache& cache) {
        const Transform& t = *s.transform;
        detail::Affine w = cache.World(t).Then(detail::LocalAffine(t));
        if (w.tx != s.syncedPosition.x || w.ty != s.syncedPosition.y || w.rotation != s.syncedRotation) {
            s.body->SetTransform(b2Vec2(w.tx, w.ty), w.rotation * kDeg2Rad);
            RememberPlacement(s, w);
        }
    }

    void SyncToTransforms() {
        ParentCache cache;
        for (std::uint32_t index : movers) {
            BodySlot& s = bodies[index];
            if (!s.enabled) continue;
            if (!s.wasAwake && !s.body->IsAwake()) continue;
            if (s.type == BodyType::Kinematic && s.body->GetLinearVelocity().LengthSquared() == 0 &&
                s.body->GetAngularVelocity() == 0) {
                continue;
            }
            WriteToTransform(s, cache);
        }
    }

    // --- contacts ----------------------------------------------------------------------------------

    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override {
        const ColliderSlot* a = SlotOf(fixtureA);
        const ColliderSlot* b = SlotOf(fixtureB);
        if (!a || !b) return true;
        // Looking at one side is enough, because both mask setters keep the table symmetric.
        // Layers 3 and 5 collide if bit 5 of mask 3 is set, and bit 3 of mask 5 then is too.
        return (layerMasks[static_cast<std::size_t>(a->layer)] >> b->layer) & 1u;
    }

    void Record(b2Contact* contact, bool begin) {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        ColliderSlot* sa = SlotOf(fa);
        ColliderSlot* sb = SlotOf(fb);
        if (!sa || !sb || (!sa->reported && !sb->reported)) return;
        bool trigger = fa->IsSensor() || fb->IsSensor();
        if (!begin && !trigger) return;  // there is no collision-exit hook
        b2Body* ba = fa->GetBody();
        b2Body* bb = fb->GetBody();
        ContactEvent e;
        e.kind =
            trigger ? (begin ? EventKind::TriggerEnter : EventKind::TriggerExit) : EventKind::CollisionEnter;
        e.a = IdOfSlot(static_cast<std::uint32_t>(fa->GetUserData().pointer - 1));
        e.b = IdOfSlot(static_cast<std::uint32_t>(fb->GetUserData().pointer - 1));
        e.centerA = {ba->GetPosition().x, ba->GetPosition().y};
        e.centerB = {bb->GetPosition().x, bb->GetPosition().y};
        if (trigger) {
            e.velocityA = {ba->GetLinearVelocity().x, ba->GetLinearVelocity().y};
            e.velocityB = {bb->GetLinearVelocity().x, bb->GetLinearVelocity().y};
        } else {
            b2WorldManifold wm;
            contact->GetWorldManifold(&wm);
            int n = contact->GetManifold()->pointCount;
            b2Vec2 p(0, 0);
            for (int i = 0; i < n; ++i) p += wm.points[i];
            if (n > 0) {
                p *= 1.0f / static_cast<float>(n);
            } else {
                p = 0.5f * (ba->GetPosition() + bb->GetPosition());
            }
            e.point = {p.x, p.y};
            e.normal = {wm.normal.x, wm.normal.y};
            b2Vec2 va = ba->GetLinearVelocityFromWorldPoint(p);
            b2Vec2 vb = bb->GetLinearVelocityFromWorldPoint(p);
            e.velocityA = {va.x, va.y};
            e.velocityB = {vb.x, vb.y};
        }
        events.push_back(e);
    }

    void BeginContact(b2Contact* contact) override { Record(contact, true); }
    void EndContact(b2Contact* contact) override { Record(contact, false); }

    // A side hears of a contact only while its collider still has its shape, its body is enabled,
    // and its component is active and enabled on an object that is not being destroyed.
    bool Live(ColliderId id, const Component* c) const {
        // If a collider was destroyed inside a trigger, its own side stops here, while the other
        // side can still hear of the exit.
        if (!c || !Valid(id)) return false;
        const ColliderSlot& slot = colliders[id.index - 1];
        if (!bodies[slot.body].enabled) return false;
        return c->IsActiveAndEnabled() && !c->Owner().IsPendingDestroy();
    }

    // Whether either object that DeliverSide would tell has a component with the hook at all: most
    // contacts of a board have a side (a peg, a wall) that none would hear.
    bool Heard(EventKind kind, ColliderId ownId, const Component& own) const {
        const Scene::ContactHook hook = kind == EventKind::CollisionEnter ? Scene::ContactHook::CollisionEnter
                                        : kind == EventKind::TriggerEnter ? Scene::ContactHook::TriggerEnter
                                                                          : Scene::ContactHook::TriggerExit;
        if (Scene::MayHear(own.Owner(), hook)) return true;
        if (!Valid(ownId)) return false;
        const BodySlot& body = bodies[colliders[ownId.index - 1].body];
        return !body.component.expired() && Scene::MayHear(body.componentAddress->Owner(), hook);
    }

    void DeliverSide(EventKind kind, ColliderId ownId, const Component& own, const Collision& collision) {
        SceneObject& receiver = own.Owner();
        // Runs game code, which may destroy the collider or its body, so what follows is looked up
        // again through the id.
        Send(kind, receiver, collision);
        // The body's object hears of its colliders' contacts too, as one rigid whole.
        if (!Valid(ownId)) return;
        const BodySlot& body = bodies[colliders[ownId.index - 1].body];
        // The address is read only while the component lives; nothing runs between test and use.
        if (body.component.expired()) return;
        const Component* bodyComponent = body.componentAddress;
        // The collider sits on the body's own object, which has just been told.
        if (&bodyComponent->Owner() == &receiver) return;
        if (!bodyComponent->IsActiveAndEnabled() || bodyComponent->Owner().IsPendingDestroy()) return;
        Send(kind, bodyComponent->Owner(), collision);
    }

    void Send(EventKind kind, SceneObject& receiver, const Collision& collision) {
        switch (kind) {
            case EventKind::CollisionEnter:
                scene->DeliverCollisionEnter(receiver, collision);
                break;
            case EventKind::TriggerEnter:
                scene->DeliverTriggerEnter(receiver, collision);
                break;
            case EventKind::TriggerExit:
                scene->DeliverTriggerExit(receiver, collision);
                break;
        }
    }

    // The contact as the side `ownIsA` sees it; the handles are the caller's.
    static void Orient(const ContactEvent& e, bool ownIsA, Collision& c) {
        Vec2 ownVelocity = ownIsA ? e.velocityA : e.velocityB;
        Vec2 otherVelocity = ownIsA ? e.velocityB : e.velocityA;
        // Own minus other: if A moves at (3, 0) and B at (1, 0), A sees (2, 0) and B sees (-2, 0).
        c.relativeVelocity = ownVelocity - otherVelocity;
        if (e.kind == EventKind::CollisionEnter) {
            c.point = e.point;
            c.normal = ownIsA ? -e.normal : e.normal;  // from the other toward the receiver
        } else {
            c.point = ownIsA ? e.centerB : e.centerA;  // where the other party is
        }
    }

    // One party of the event being told: its component, held so that the other party's handlers
    // cannot free it, and the names borrowed from its slot.
    struct Party {
        std::uint32_t slot = 0;
        std::shared_ptr<Component> component;
        Handle<Component> handle;
        Handle<SceneObject> ownerHandle;
        bool borrowed = false;
    };
    void Borrow(Party& p) {
        if (p.borrowed || !p.component) return;
        ColliderSlot& s = colliders[p.slot];
        if (!s.named) {
            s.handle = Handle<Component>(p.component);
            s.ownerHandle = p.component->OwnerHandle();
            s.named = true;
        }
        p.handle = std::move(s.handle);
        p.ownerHandle = std::move(s.ownerHandle);
        p.borrowed = true;
    }
    // The slot is still this party's: freed slots are not reused while events are delivered.
    void GiveBack(Party& p) {
        if (!p.borrowed) return;
        ColliderSlot& s = colliders[p.slot];
        s.handle = std::move(p.handle);
        s.ownerHandle = std::move(p.ownerHandle);
    }

    void Tell(const ContactEvent& e, bool ownIsA, Party& own, Party& other) {
        Collision c;
        c.collider = std::move(own.handle);
        c.other = std::move(other.ownerHandle);
        c.otherCollider = std::move(other.handle);
        Orient(e, ownIsA, c);
        struct Return {  // hooks' exceptions stop in the scene; this covers anything else
            Collision& c;
            Party& own;
            Party& other;
            ~Return() {
                own.handle = std::move(c.collider);
                other.ownerHandle = std::move(c.other);
                other.handle = std::move(c.otherCollider);
            }
        } giveBack{c, own, other};
        DeliverSide(e.kind, ownIsA ? e.a : e.b, *own.component, c);
    }

    void DeliverOne(const ContactEvent& e) {
        Party a, b;
        a.slot = e.a.index - 1;
        b.slot = e.b.index - 1;
        // Held for the event, so that neither party is freed by the other's handlers.
        a.component = colliders[a.slot].component.lock();
        b.component = colliders[b.slot].component.lock();
        if (a.slot == b.slot) b.component.reset();  // no library contact pairs a shape with itself
        // Each side is checked right before it is told: the other side's handlers may have changed it.
        if (Live(e.a, a.component.get()) && Heard(e.kind, e.a, *a.component)) {
            Borrow(a);
            Borrow(b);
            Tell(e, true, a, b);
        }
        if (Live(e.b, b.component.get()) && Heard(e.kind, e.b, *b.component)) {
            Borrow(a);
            Borrow(b);
            Tell(e, false, b, a);
        }
        GiveBack(a);
        GiveBack(b);
    }

    void DeliverContacts() {
        if (deliveringNow) return;  // a step run by a handler leaves its contacts to this pass
        deliveringNow = true;
        // Handlers may end contacts (hiding a ball ends its trigger overlaps); those are told in the
        // same pass, a bounded number of times so that a handler cycle cannot hang the frame.
        for (int round = 0; round < 4 && !events.empty(); ++round) {
            delivering.swap(events);
            for (const ContactEvent& e : delivering) DeliverOne(e);
            delivering.clear();
        }
        deliveringNow = false;
        if (events.empty()) ReleaseRetired();
    }

    // --- bodies and colliders ----------------------------------------------------------------------

    void FreeColliderSlot(std::uint32_t index) {
        ColliderSlot& s = colliders[index];
        if (!s.used) return;
        s.used = false;
        s.fixtures.clear();
        s.reported = false;
        Bump(s.generation);
        --colliderCount;
        if (deliveringNow || !events.empty()) {
            retired.push_back(index);
        } else {
            Release(index);
        }
    }
    void Release(std::uint32_t index) {
        ColliderSlot& s = colliders[index];
        s.component.reset();
        s.handle = nullptr;
        s.ownerHandle = nullptr;
        s.named = false;
        freeColliders.push_back(index);
    }
    void ReleaseRetired() {
        for (std::uint32_t index : retired) Release(index);
        retired.clear();
    }

    // Makes Box2D ask ShouldCollide again for existing contacts; without it, pairs already in
    // contact would keep their old answer after a mask change.
    void RefilterAll() {
        for (ColliderSlot& s : colliders) {
            if (!s.used) continue;
            for (b2Fixture* f : s.fixtures) f->Refilter();
        }
    }
};

// --- PhysicsWorld ------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(loop::FrameLoop& loop, PhysicsSettings settings)
    : _impl(std::make_unique<Impl>(loop, settings)) {
    loop.AddSystem(this);
    Registry().push_back(this);
}

PhysicsWorld::~PhysicsWorld() {
    _impl->StopListening();
    _impl->lifetime.reset();
    if (_impl->frameLoop) _impl->frameLoop->RemoveSystem(this);
    std::erase(Registry(), this);
    // The simulation is torn down silently: nothing is delivered any more.
    _impl->world.SetContactListener(nullptr);
}

void PhysicsWorld::OnShutdown() {
    if (_impl->frameLoop) _impl->frameLoop->RemoveSystem(this);
    _impl->frameLoop = nullptr;
    _impl->scene = nullptr;
    _impl->lifetime.reset();
    _impl->events.clear();
    if (!_impl->deliveringNow) _impl->ReleaseRetired();  // else the delivery releases them when it ends
    std::erase(Registry(), this);
}

b2Body* PhysicsWorld::NativeBody(BodyId id) const noexcept {
    ENGINE_ASSERT_MAIN_THREAD();
    // A stale id gives null here, where the other accessors throw.
    return _impl->Valid(id) ? _impl->bodies[id.index - 1].body : nullptr;
}

std::weak_ptr<const void> PhysicsWorld::Lifetime() const {
    return _impl->lifetime;
}

PhysicsWorld* PhysicsWorld::Find(const Scene& scene) {
    // If several worlds share a scene, the one created first is found.
    for (PhysicsWorld* w : Registry()) {
        if (w->_impl->scene == &scene) return w;
    }
    return nullptr;
}

Vec2 PhysicsWorld::Gravity() const {
    b2Vec2 g = _impl->world.GetGravity();
    return {g.x, g.y};
}
void PhysicsWorld::SetGravity(Vec2 gravity) {
    _impl->world.SetGravity(b2Vec2(gravity.x, gravity.y));
    // Stored as well, so Settings() reports the gravity in force.
    _impl->settings.gravity = gravity;
}
const PhysicsSettings& PhysicsWorld::Settings() const {
    return _impl->settings;
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    ENGINE_ASSERT_MAIN_THREAD();
    CheckLayer(layerA);
    CheckLayer(layerB);
    _impl->Unlocked();
    auto& m = _impl->layerMasks;
    auto a = static_cast<std::size_t>(layerA), b = static_cast<std::size_t>(layerB);
    std::uint32_t bitA = 1u << layerA, bitB = 1u << layerB;
    // Comparing one row is enough to notice a change, as the two rows mirror each other. For
    // layers 2 and 5, bit 5 of row 2 and bit 2 of row 5 change together.
    std::uint32_t before = m[a];
    if (collide) {
        m[a] |= bitB;
        m[b] |= bitA;
    } else {
        m[a] &= ~bitB;
        m[b] &= ~bitA;
    }
    if (m[a] != before) _impl->RefilterAll();
}

bool PhysicsWorld::GetLayerCollision(int layerA, int layerB) const {
    CheckLayer(layerA);
    CheckLayer(layerB);
    return (_impl->layerMasks[static_cast<std::size_t>(layerA)] >> layerB) & 1u;
}

std::uint32_t PhysicsWorld::LayerMask(int layer) const {
    CheckLayer(layer);
    return _impl->layerMasks[static_cast<std::size_t>(layer)];
}

// Replaces the layer's whole row and mirrors each bit into the other layer's row. Mask 5 on layer
// 1 lets it collide with layers 0 and 2 and nothing else, itself included.
void PhysicsWorld::SetLayerMask(int layer, std::uint32_t mask) {
    CheckLayer(layer);
    _impl->Unlocked();
    auto& m = _impl->layerMasks;
    for (int other = 0; other < kLayerCount; ++other) {
        bool collide = (mask >> other) & 1u;
        auto o = static_cast<std::size_t>(other);
        if (collide) {
            m[static_cast<std::size_t>(layer)] |= 1u << other;
            m[o] |= 1u << layer;
        } else {
            m[static_cast<std::size_t>(layer)] &= ~(1u << other);
            m[o] &= ~(1u << layer);
        }
    }
    _impl->RefilterAll();
}

BodyId PhysicsWorld::CreateBody(const BodyDef& def) {
    ENGINE_ASSERT_MAIN_THREAD();
    Impl& im = *_impl;
    im.Unlocked();
    if (!Finite(def.position) || !Finite(def.rotation) || !Finite(def.velocity) ||
        !Finite(def.angularVelocity) || !Finite(def.gravityScale) || !Finite(def.linearDamping) ||
        !Finite(def.angularDamping)) {
        throw std::invalid_argument("PhysicsWorld: body values must be finite numbers");
    }
    Impl::ParentCache cache;
    detail::Affine pose;
    if (def.transform) {
        const Transform& t = *def.transform;
        pose = cache.World(t).Then(detail::LocalAffine(t));
        if (!Finite(pose.Position()) || !Finite(pose.rotation)) {
            throw std::invalid_argument("PhysicsWorld: the body's transform is not a finite placement");
        }
    } else {
        pose.tx = def.position.x;
        pose.ty = def.position.y;
        pose.rotation = def.rotation;
    }
    b2BodyDef bd;
    bd.type = ToB2(def.type);
    bd.position.Set(pose.tx, pose.ty);
    bd.angle = pose.rotation * kDeg2Rad;
    bd.linearVelocity.Set(def.velocity.x, def.velocity.y);
    bd.angularVelocity = def.angularVelocity * kDeg2Rad;
    bd.gravityScale = def.gravityScale;
    bd.linearDamping = def.linearDamping;
    bd.angularDamping = def.angularDamping;
    bd.bullet = def.bullet;
    bd.fixedRotation = def.fixedRotation;
    bd.enabled = def.enabled;

    std::uint32_t index;
    if (!im.freeBodies.empty()) {
        index = im.freeBodies.back();
        im.freeBodies.pop_back();
    } else {
        index = static_cast<std::uint32_t>(im.bodies.size());
        im.bodies.emplace_back();
    }
    bd.userData.pointer = index + 1;
    Impl::BodySlot& s = im.bodies[index];
    s.body = im.world.CreateBody(&bd);
    s.transform = def.transform;
    s.component = def.component;
    s.componentAddress = def.component.lock().get();
    s.type = def.type;
    s.enabled = def.enabled;
    s.used = true;
    s.wasAwake = false;
    s.syncedChange = 0;
    s.listIndex = Impl::kUntracked;
    if (def.transform) im.RememberPlacement(s, pose);
    im.Track(index);
    ++im.bodyCount;
    return {index + 1, im.serial, s.generation};
}

void PhysicsWorld::DestroyBody(BodyId id) {
    Impl& im = *_impl;
    Impl::BodySlot& s = im.Get(id);
    im.Unlocked();
    std::vector<std::uint32_t> owned;
    for (b2Fixture* f = s.body->GetFixtureList(); f; f = f->GetNext()) {
        owned.push_back(static_cast<std::uint32_t>(f->GetUserData().pointer - 1));
    }
    // Contacts it ends are recorded before the collider slots go, so both sides are still known.
    im.world.DestroyBody(s.body);
    for (std::uint32_t c : owned) im.FreeColliderSlot(c);
    im.Untrack(id.index - 1);
    Impl::BodySlot& slot = im.bodies[id.index - 1];
    slot.body = nullptr;
    slot.transform = nullptr;
    slot.component.reset();
    slot.componentAddress = nullptr;
    slot.used = false;
    Impl::Bump(slot.generation);
    im.freeBodies.push_back(id.index - 1);
    --im.bodyCount;
}

bool PhysicsWorld::IsValid(BodyId id) const {
    return _impl->Valid(id);
}

void PhysicsWorld::SetBodyEnabled(BodyId id, bool enabled) {
    Impl::BodySlot& s = _impl->Get(id);
    _impl->Unlocked();
    if (s.enabled == enabled) return;
    s.enabled = enabled;
    if (Impl::StaticWatch* w = _impl->WatchOf(s)) {
        w->enabled = enabled;
        // Its parents may have moved while it was off, before a pass that skipped it.
        if (enabled) {
            w->syncedChange = 0;
            _impl->Recheck(*w);
        }
    }
    s.body->SetEnabled(enabled);  // disabling ends its contacts, which are recorded
}

bool PhysicsWorld::IsBodyEnabled(BodyId id) const {
    return _impl->Get(id).enabled;
}

BodyType PhysicsWorld::GetBodyType(BodyId id) const {
    return _impl->Get(id).type;
}

void PhysicsWorld::SetBodyType(BodyId id, BodyType type) {
    Impl::BodySlot& s = _impl->Get(id);
    _impl->Unlocked();
    if (s.type == type) return;
    const std::uint32_t index = id.index - 1;
    _impl->Untrack(index);
    s.type = type;
    s.syncedChange = 0;
    s.body->SetType(ToB2(type));
    if (s.transform) {
        Impl::ParentCache cache;
        _impl->RememberPlacement(s, cache.World(*s.transform).Then(detail::LocalAffine(*s.transform)));
    }
    _impl->Track(index);
}

Vec2 PhysicsWorld::GetPosition(BodyId id) const {
    const b2Vec2& p = _impl->Get(id).body->GetPosition();
    return {p.x, p.y};
}

float PhysicsWorld::GetRotation(BodyId id) const {
    return _impl->Get(id).body->GetAngle() * kRad2Deg;
}

void PhysicsWorld::SetPose(BodyId id, Vec2 position, float rotationDegrees) {
    Impl::BodySlot& s = _impl->Get(id);
    _impl->Unlocked();
    if (!Finite(position) || !Finite(rotationDegrees)) {
        throw std::invalid_argument("PhysicsWorld: a pose must be finite");
    }
    s.body->SetTransform(b2Vec2(position.x, position.y), rotationDegrees * kDeg2Rad);
    s.body->SetAwake(true);
    // Written back at once; otherwise the next sync could find the transform at the old place and
    // undo the pose, or the game would read a stale position until then.
    if (s.transform) {
        Impl::ParentCache cache;
        _impl->WriteToTransform(s, cache);
    }
}

// Brings a body up to date with its transform outside a step. The regular sync skips disabled
// bodies, so a body that was hidden needs this before it is enabled again.
void PhysicsWorld::SyncToTransform(BodyId id) {
    Impl::BodySlot& s = _impl->Get(id);
    _impl->Unlocked();
    if (!s.transform) return;
    Impl::ParentCache cache;
    _impl->PlaceAtTransform(s, cache);
}

Vec2 PhysicsWorld::GetVelocity(BodyId id) const {
    const b2Vec2& v = _impl->Get(id).body->GetLinearVelocity();
    return {v.x, v.y};
}

void PhysicsWorld::SetVelocity(BodyId id, Vec2 velocity) {
    Impl::BodySlot& s = _impl->Get(id);
    if (!Finite(velocity)) throw std::invalid_argument("PhysicsWorld: a velocity must be finite");
    // Box2D ignores this for static bodies and wakes a sleeping body if the velocity is not zero.
    s.body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
}

float PhysicsWorld::GetAngularVelocity(BodyId id) const {
    return _impl->Get(id).body->GetAngularVelocity() * kRad2Deg;
}

void PhysicsWorld::SetAngularVelocity(BodyId id, float degreesPerSecond) {
    Impl::BodySlot& s = _impl->Get(id);
    if (!Finite(degreesPerSecond)) throw std::invalid_argument("PhysicsWorld: a velocity must be finite");
    s.body->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

float PhysicsWorld::GetGravityScale(BodyId id) const {
    return _impl->Get(id).body->GetGravityScale();
}

void PhysicsWorld::SetGravityScale(BodyId id, float scale) {
    Impl::BodySlot& s = _impl->Get(id);
    if (!Finite(scale)) throw std::invalid_argument("PhysicsWorld: a gravity scale must be finite");
    s.body->SetGravityScale(scale);
    // A sleeping body is not integrated, so it would not feel the new scale until something else
    // woke it.
    s.body->SetAwake(true);
}

bool PhysicsWorld::IsBullet(BodyId id) const {
    return _impl->Get(id).body->IsBullet();
}

void PhysicsWorld::SetBullet(BodyId id, bool bullet) {
    _impl->Get(id).body->SetBullet(bullet);
}

void PhysicsWorld::SetFixedRotation(BodyId id, bool fixed) {
    Impl::BodySlot& s = _impl->Get(id);
    _impl->Unlocked();
    s.body->SetFixedRotation(fixed);
}

void PhysicsWorld::SetDamping(BodyId id, float linear, float angular) {
    Impl::BodySlot& s = _impl->Get(id);
    if (!Finite(linear) || !Finite(angular))
        throw std::invalid_argument("PhysicsWorld: damping must be finite");
    s.body->SetLinearDamping(linear);
    s.body->SetAngularDamping(angular);
}

bool PhysicsWorld::IsAwake(BodyId id) const {
    return _impl->Get(id).body->IsAwake();
}

float PhysicsWorld::GetMass(BodyId id) const {
    return _impl->Get(id).body->GetMass();
}

ColliderId PhysicsWorld::CreateCollider(BodyId bodyId, const ColliderDef& def) {
    ENGINE_ASSERT_MAIN_THREAD();
    Impl& im = *_impl;
    Impl::BodySlot& body = im.Get(bodyId);
    im.Unlocked();
    CheckLayer(def.layer);
    const PhysicsMaterial& m = def.material;
    if (!Finite(m.friction) || !Finite(m.bounciness) || m.friction < 0 || m.bounciness < 0 ||
        !Finite(def.density) || def.density < 0) {
        throw std::invalid_argument(
            "PhysicsWorld: friction, bounciness and density must be finite and not negative");
    }
    const ShapeDef& shape = def.shape;
    for (Vec2 p : shape.points) {
        if (!Finite(p)) throw std::invalid_argument("PhysicsWorld: shape points must be finite");
    }

    // Build the shapes first: a refused shape leaves the world untouched.
    b2CircleShape circle;
    b2PolygonShape polygon;
    std::vector<b2EdgeShape> edges;
    switch (shape.type) {
        case ShapeType::Circle:
            if (!Finite(shape.radius) || !Finite(shape.center) || shape.radius <= 0) {
                throw std::invalid_argument("PhysicsWorld: a circle needs a positive radius");
            }
            circle.m_radius = shape.radius;
            circle.m_p.Set(shape.center.x, shape.center.y);
            break;
        case ShapeType::Polygon: {
            if (shape.points.size() < 3 || shape.points.size() > b2_maxPolygonVertices) {
                throw std::invalid_argument("PhysicsWorld: a polygon needs 3 to 8 points");
            }
            std::array<b2Vec2, b2_maxPolygonVertices> hull{};
            int count = ConvexHull(shape.points, hull);
            if (count < 3) throw std::invalid_argument("PhysicsWorld: the polygon's points enclose no area");
            polygon.Set(hull.data(), count);
            break;
        }
        case ShapeType::Edges:
            for (std::size_t i = 1; i < shape.points.size(); ++i) {
                b2Vec2 v1(shape.points[i - 1].x, shape.points[i - 1].y);
                b2Vec2 v2(shape.points[i].x, shape.points[i].y);
                if (b2DistanceSquared(v1, v2) < b2_linearSlop * b2_linearSlop) continue;
                edges.emplace_back();
                edges.back().SetTwoSided(v1, v2);
            }
            if (edges.empty())
                throw std::invalid_argument("PhysicsWorld: an edge collider needs 2 distinct points");
            break;
    }

    std::uint32_t index;
    if (!im.freeColliders.empty()) {
        index = im.freeColliders.back();
        im.freeColliders.pop_back();
    } else {
        index = static_cast<std::uint32_t>(im.colliders.size());
        im.colliders.emplace_back();
    }
    Impl::ColliderSlot& s = im.colliders[index];
    s.used = true;
    s.body = bodyId.index - 1;
    s.layer = def.layer;
    s.component = def.component;
    s.handle = nullptr;
    s.ownerHandle = nullptr;
    s.named = false;
    s.reported = !def.component.expired();
    ++im.colliderCount;

    b2FixtureDef fd;
    fd.friction = m.friction;
    fd.restitution = m.bounciness;
    fd.restitutionThreshold = im.settings.bounceThreshold;
    fd.density = def.density;
    fd.isSensor = def.isTrigger;
    fd.userData.pointer = index + 1;
    switch (shape.type) {
        case ShapeType::Circle:
            fd.shape = &circle;
            s.fixtures.push_back(body.body->CreateFixture(&fd));
            break;
        case ShapeType::Polygon:
            fd.shape = &polygon;
            s.fixtures.push_back(body.body->CreateFixture(&fd));
            break;
        case ShapeType::Edges:
            for (const b2EdgeShape& e : edges) {
                fd.shape = &e;
                s.fixtures.push_back(body.body->CreateFixture(&fd));
            }
            break;
    }
    return {index + 1, im.serial, s.generation};
}

void PhysicsWorld::DestroyCollider(ColliderId id) {
    Impl& im = *_impl;
    Impl::ColliderSlot& s = im.Get(id);
    im.Unlocked();
    b2Body* body = im.bodies[s.body].body;
    // Contacts it ends are recorded while the slot still names its component.
    for (b2Fixture* f : s.fixtures) body->DestroyFixture(f);
    im.FreeColliderSlot(id.index - 1);
}

bool PhysicsWorld::IsValid(ColliderId id) const {
    return _impl->Valid(id);
}

BodyId PhysicsWorld::GetColliderBody(ColliderId id) const {
    const Impl& im = *_impl;
    const Impl::ColliderSlot& s = im.Get(id);
    // A collider does not outlive its body, since DestroyBody frees the colliders too, so the
    // body's current generation is the right one.
    return {s.body + 1, im.serial, im.bodies[s.body].generation};
}

int PhysicsWorld::GetColliderLayer(ColliderId id) const {
    return std::as_const(*_impl).Get(id).layer;
}

void PhysicsWorld::SetColliderLayer(ColliderId id, int layer) {
    Impl::ColliderSlot& s = _impl->Get(id);
    CheckLayer(layer);
    _impl->Unlocked();
    if (s.layer == layer) return;
    s.layer = layer;
    // Contacts that exist already were filtered by the old layer, so Box2D has to ask again.
    for (b2Fixture* f : s.fixtures) f->Refilter();
}

std::size_t PhysicsWorld::BodyCount() const {
    return _impl->bodyCount;
}
std::size_t PhysicsWorld::ColliderCount() const {
    return _impl->colliderCount;
}
std::size_t PhysicsWorld::ContactCount() const {
    // Box2D counts pairs whose bounding boxes overlap, so the number can exceed the shapes that
    // really touch.
    return static_cast<std::size_t>(_impl->world.GetContactCount());
}
std::uint64_t PhysicsWorld::StepCount() const {
    return _impl->stepCount;
}
bool PhysicsWorld::IsStepping() const {
    return _impl->world.IsLocked();
}

void PhysicsWorld::OnFixedStep(float step) {
    ENGINE_ASSERT_MAIN_THREAD();
    Impl& im = *_impl;
    // A step of zero or less does nothing, and neither does a call made from inside a running
    // step.
    if (step <= 0 || im.world.IsLocked()) return;
    // The order matters: moves by the game go in before the simulation, results reach the
    // transforms next, and handlers run last, when they can read the new positions and the world
    // is unlocked.
    im.SyncFromTransforms();
    ++im.stepCount;
    im.world.Step(step, im.settings.velocityIterations, im.settings.positionIterations);
    im.SyncToTransforms();
    if (im.scene) im.DeliverContacts();
}

}  // namespace engine::physics
