#pragma once
// The main thread: the one that runs the frame loop. A frame loop binds the thread it is made on
// for its lifetime. Code that may run only there says so with one line at the top of a function:
//
//   #include "engine/core/MainThread.h"
//   void Scene::Destroy(SceneObject* object, float delay) {
//       ENGINE_ASSERT_MAIN_THREAD();
//       ...
//
// In debug builds (NDEBUG not defined) a call from another thread, while a frame loop exists,
// writes the function, file and line to stderr and aborts: it is a programming error that would
// otherwise be a data race. Without a frame loop (a module's unit test) nothing is checked. In
// release builds the line compiles to nothing.
#include <thread>

namespace engine {

class MainThread {
  public:
    // True on the bound thread, and on any thread while none is bound.
    static bool IsCurrent();
    // Binds the calling thread and returns the one bound before (none: a default id), for Restore.
    static std::thread::id Bind();
    static void Restore(std::thread::id previous);
    [[noreturn]] static void Fail(const char* function, const char* file, int line);
};

// Binds the making thread for its lifetime and then gives the binding back (the frame loop's first
// member, so that the loop's scene is torn down while its thread is still the main one).
class MainThreadScope {
  public:
    MainThreadScope() : _previous(MainThread::Bind()) {}
    ~MainThreadScope() { MainThread::Restore(_previous); }
    MainThreadScope(const MainThreadScope&) = delete;
    MainThreadScope& operator=(const MainThreadScope&) = delete;

  private:
    std::thread::id _previous;
};

}  // namespace engine

#ifdef NDEBUG
#define ENGINE_ASSERT_MAIN_THREAD() static_cast<void>(0)
#else
#define ENGINE_ASSERT_MAIN_THREAD()                           \
    (::engine::MainThread::IsCurrent() ? static_cast<void>(0) \
                                       : ::engine::MainThread::Fail(__func__, __FILE__, __LINE__))
#endif
