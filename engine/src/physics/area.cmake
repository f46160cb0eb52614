# 2D physics over the simulation library, which stays private to this area.
engine_area(physics
  SOURCES
    src/physics/PhysicsWorld.cpp src/physics/Body.cpp src/physics/Collider.cpp
    src/physics/CircleCollider.cpp src/physics/BoxCollider.cpp src/physics/PointsCollider.cpp
  PUBLIC_LIBS engine::core engine::loop
  PRIVATE_LIBS box2d::box2d)
