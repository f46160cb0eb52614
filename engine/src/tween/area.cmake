engine_area(tween
  SOURCES src/tween/Ease.cpp src/tween/Tween.cpp src/tween/TweenNode.cpp src/tween/TweenManager.cpp
    src/tween/TransformTweens.cpp
  PUBLIC_LIBS engine::loop engine::core engine::tasks engine::log)
