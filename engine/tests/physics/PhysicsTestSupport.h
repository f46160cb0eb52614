/*
 * Tests build objects through the fixture's helpers, get back handles to the parts, advance the
 * loop and then read what was recorded. Contacts go from the world to ContactLog, which sorts them
 * into three lists and runs a test's handler if one is set. Pegs and floors have no Body
 * component, so their colliders end up on static bodies. The loop is declared before the world
 * that is built on it, and so outlives it.
 */
#pragma once
// Small worlds for the physics tests: a loop whose frames are one fixed step long, and helpers for
// balls, pegs and a component that records every contact it hears of.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/physics/Body.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/EdgeCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/testing/TestLoop.h"

namespace physics_test {

using namespace engine;
using namespace engine::physics;

class ContactLog : public Component {
  public:
    std::vector<Collision> collisions, triggerEnters, triggerExits;
    std::function<void(const Collision&)> onCollision;
    std::function<void(const Collision&)> onTriggerEnter;
    // Raised by a callback that arrives while the world is stepping, and not lowered again.
    bool heardDuringStep = false;

  protected:
    void OnCollisionEnter(const Collision& c) override {
        Note();
        // Stored before the handler runs, so the entry is there even if the handler hides or
        // destroys this object. The same order holds for trigger enters.
        collisions.push_back(c);
        if (onCollision) onCollision(c);
    }
    void OnTriggerEnter(const Collision& c) override {
        Note();
        triggerEnters.push_back(c);
        if (onTriggerEnter) onTriggerEnter(c);
    }
    void OnTriggerExit(const Collision& c) override {
        Note();
        triggerExits.push_back(c);
    }

  private:
    void Note() {
        // Needs a world registered for this object's scene, which holds whenever a contact is
        // being delivered.
        if (PhysicsWorld::Find(GetScene())->IsStepping()) heardDuringStep = true;
    }
};

struct Ball {
    Handle<SceneObject> object;
    Handle<Body> body;
    Handle<CircleCollider> collider;
    Handle<ContactLog> log;
};

struct Peg {
    Handle<SceneObject> object;
    Handle<CircleCollider> collider;
    Handle<ContactLog> log;
};

class PhysicsFixture {
  public:
    // In seconds: 50 steps make one second.
    static constexpr float kStep = 0.02f;

    PhysicsFixture() { Time::SetTimeScale(1); }

    Scene& scene() { return loop.GetScene(); }

    Ball MakeBall(Vec2 at, float radius = 0.2f, PhysicsMaterial material = {}, int layer = 0,
                  SceneObject* parent = nullptr) {
        Ball b;
        b.object = scene().CreateObject("ball", parent);
        b.object->SetLayer(layer);
        // Set after parenting and in world space, so at is where the ball appears whatever its
        // parent's pose.
        b.object->GetTransform().SetPosition(at);
        b.body = b.object->AddComponent<Body>(BodyType::Dynamic);
        b.collider = b.object->AddComponent<CircleCollider>(radius);
        b.collider->SetMaterial(material);
        b.log = b.object->AddComponent<ContactLog>();
        return b;
    }

    Peg MakePeg(Vec2 at, float radius = 0.3f, PhysicsMaterial material = {}, int layer = 0,
                SceneObject* parent = nullptr) {
        Peg p;
        p.object = scene().CreateObject("peg", parent);
        p.object->SetLayer(layer);
        p.object->GetTransform().SetPosition(at);
        p.collider = p.object->AddComponent<CircleCollider>(radius);
        p.collider->SetMaterial(material);
        p.log = p.object->AddComponent<ContactLog>();
        return p;
    }

    Handle<SceneObject> MakeFloor(float y, float halfWidth = 5) {
        auto floor = scene().CreateObject("floor");
        floor->GetTransform().SetPosition({0, y});
        // The points are relative to the floor object, so the surface lies exactly at y and a ball
        // rests with its centre one radius above.
        floor->AddComponent<EdgeCollider>(std::vector<Vec2>{{-halfWidth, 0}, {halfWidth, 0}});
        floor->AddComponent<ContactLog>();
        return floor;
    }

    void Steps(int n) { loop.RunFrames(n); }

    testkit::TestLoop loop{kStep};  // one fixed step per frame
    PhysicsWorld world{loop.Loop()};
};

}  // namespace physics_test
