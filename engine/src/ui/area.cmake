# The interface: canvases scaled from a reference resolution, rectangles, groups, images, text,
# buttons, the event system that routes presses, the screen and scripted input.
engine_area(ui
  SOURCES src/ui/UiTree.cpp src/ui/Screen.cpp src/ui/RectTransform.cpp src/ui/Canvas.cpp src/ui/CanvasGroup.cpp src/ui/Graphic.cpp
    src/ui/Image.cpp src/ui/Text.cpp src/ui/Button.cpp src/ui/EventSystem.cpp src/ui/InputScript.cpp src/ui/UiSystem.cpp src/ui/UiFactory.cpp
  PUBLIC_LIBS engine::render engine::events engine::core engine::loop engine::log)
