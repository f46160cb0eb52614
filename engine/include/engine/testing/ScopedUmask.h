#pragma once
// Sets the process's umask while alive (files and folders created meanwhile, child processes
// started meanwhile) and restores the previous one.
#include <sys/stat.h>

namespace engine::testkit {

class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : _previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(_previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

  private:
    mode_t _previous;
};

}  // namespace engine::testkit
