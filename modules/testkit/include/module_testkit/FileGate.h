#pragma once
// Holds the persistent store's flush thread inside one file-system call (the first `op` on a path
// that contains `fragment`) until Open, so that a test can act while a store operation is under
// way. Frames stop waiting for the store meanwhile. Going away, it lets the call go and removes its
// hook.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "module_testkit/StoreRig.h"

namespace module_testkit {

class FileGate {
  public:
    FileGate() = default;
    FileGate(const FileGate&) = delete;
    FileGate& operator=(const FileGate&) = delete;
    ~FileGate() {
        Open();
        if (_fs) _fs->SetHook(nullptr);
    }

    void Arm(StoreRig& rig, std::string op, std::string fragment) {
        rig.loop.GetScheduler().SetWaitsForExternalWork(false);
        _fs = rig.fs;
        _fs->SetHook([this, op = std::move(op), fragment = std::move(fragment)](
                         const engine::platform::FaultInjectingFileSystem::Call& call) {
            if (call.op != op || call.path.find(fragment) == std::string::npos) return;
            std::unique_lock lock(_mutex);
            if (_passed) return;
            _reached = true;
            _changed.notify_all();
            _changed.wait(lock, [this] { return _open; });
            _passed = true;
        });
    }
    bool Reached() {
        std::lock_guard lock(_mutex);
        return _reached;
    }
    void Open() {
        std::lock_guard lock(_mutex);
        _open = true;
        _changed.notify_all();
    }

  private:
    std::shared_ptr<engine::platform::FaultInjectingFileSystem> _fs;
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _reached = false;
    bool _open = false;
    bool _passed = false;
};

}  // namespace module_testkit
