# Rendering: SDL2 display (window or offscreen), null display, cameras, sprite renderers, world
# texts, particle bursts, the animator and clip animations, text rasterisation and PNG screenshots,
# and the window manager's close request for tests. SDL stays inside src/render.
engine_area(render
  SOURCES src/render/RenderSystem.cpp src/render/SdlBackend.cpp src/render/Painter.cpp src/render/TextCache.cpp
    src/render/Sprite.cpp src/render/Screenshot.cpp src/render/SpriteRenderer.cpp src/render/Camera.cpp
    src/render/ParticleBurst.cpp src/render/Effect.cpp src/render/Animator.cpp src/render/ClipAnimation.cpp
    src/render/WorldText.cpp src/render/WindowEvents.cpp
  PUBLIC_LIBS engine::core engine::loop engine::assets engine::log
  PRIVATE_LIBS SDL2::SDL2 SDL2_ttf::SDL2_ttf SDL2_image::SDL2_image)
