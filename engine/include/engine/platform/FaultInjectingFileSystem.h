#pragma once
// An in-memory IFileSystem for tests that knows what would survive a crash, and fails or stops on
// demand.
//
// Model: files are inodes named by directory entries. A file's bytes are durable up to its last
// Fsync; names (creation, rename, delete) are durable once their directory has been fsynced. Until a
// reboot every call sees the live state (the page cache). Reboot(ProcessKill) keeps the live state,
// as a killed process leaves it; Reboot(PowerLoss) keeps only what is durable, dropping unsynced
// bytes and unsynced names. Directories are always durable.
//
// Faults: InjectFault(n, kind) arms the n-th mutating call from now (WriteAll, Append, Delete,
// Replace, Move, Fsync, FsyncDirectory, CreateDirectories, SetMode, and NewWritableFile and
// NewAppendableFile with the Append and Fsync calls of the files they open). Fail makes that call throw
// FileSystemError without effect; Crash stops the world there: that call and every later mutating
// call throw without effect until Reboot; TornCrash is a crash in which half of the call's bytes
// (WriteAll, Append) still reach the page cache. A hook sees every call (mutating or not) before it
// runs and may block, or throw to make the call fail without effect.
//
// New files get strictly increasing creation times (1 ms apart) unless SetCreationTime says
// otherwise. Thread-safe; the hook runs outside the internal lock.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/FileSystem.h"

namespace engine::platform {

class FaultInjectingFileSystem final : public IFileSystem {
  public:
    enum class FaultKind { Fail, Crash, TornCrash };
    enum class RebootKind { ProcessKill, PowerLoss };

    struct Call {
        std::string op;  // the IFileSystem method's name
        std::string path;
        std::string target;  // Replace and Move: the destination
        bool mutating = false;
    };
    using Hook = std::function<void(const Call&)>;

    FaultInjectingFileSystem();

    std::unique_ptr<IWritableFile> NewWritableFile(const std::string& path) override;
    std::unique_ptr<IWritableFile> NewAppendableFile(const std::string& path) override;
    FileType GetFileType(const std::string& path) override;
    bool Exists(const std::string& path) override;
    void WriteAll(const std::string& path, std::string_view data) override;
    void Append(const std::string& path, std::string_view data) override;
    std::string ReadAll(const std::string& path) override;
    std::vector<std::string> ReadAllLines(const std::string& path) override;
    void Delete(const std::string& path) override;
    void Replace(const std::string& from, const std::string& to) override;
    void Move(const std::string& from, const std::string& to) override;
    std::uint64_t FileSize(const std::string& path) override;
    FileTime CreationTime(const std::string& path) override;
    void Fsync(const std::string& path) override;
    void FsyncDirectory(const std::string& directory) override;
    void CreateDirectories(const std::string& directory) override;
    void SetMode(const std::string& path, unsigned mode) override;

    // Faults and hooks.
    void InjectFault(std::uint64_t nthMutatingCall, FaultKind kind);
    void SetHook(Hook hook);
    // Disarms the armed fault and removes the hook.
    void ClearFaults();
    bool IsCrashed() const;
    // Restarts the machine: clears the crash, the armed fault and the call counter (not the hook).
    void Reboot(RebootKind kind);

    // Inspection.
    std::uint64_t MutatingCallCount() const;
    // "Op path" (and " -> target") of each mutating call that took effect, in order.
    std::vector<std::string> AppliedCalls() const;
    // Names (not paths) of the files in `directory`, sorted.
    std::vector<std::string> List(const std::string& directory) const;
    unsigned Mode(const std::string& path) const;
    // Test set-up: writes a file durably (bytes and name), as if it had been there before.
    void PutDurable(const std::string& path, std::string_view data);
    void SetCreationTime(const std::string& path, FileTime time);

  private:
    class WritableFile;
    struct Inode {
        std::string data;
        std::string synced;
        FileTime created;
        unsigned mode = 0644;
    };
    using Entries = std::map<std::string, std::shared_ptr<Inode>>;

    // Runs the hook, counts a mutating call and applies the armed fault. For a call that writes
    // `dataSize` bytes, returns how many of them may land (npos: all).
    std::size_t Enter(const Call& call, std::size_t dataSize = std::string::npos);
    std::shared_ptr<Inode> Find(const std::string& path) const;
    std::shared_ptr<Inode> Require(const std::string& path, const char* what) const;
    void RequireDirectory(const std::string& path, const char* what) const;
    std::shared_ptr<Inode> NewInode();
    // The file at `path` for writing, created when missing (its folder must exist). Under _mutex.
    std::shared_ptr<Inode> OpenForWrite(const std::string& path);
    void Record(const Call& call);
    void AppendTo(const std::shared_ptr<Inode>& inode, const std::string& path, std::string_view data);
    void SyncInode(const std::shared_ptr<Inode>& inode, const std::string& path);

    mutable std::mutex _mutex;
    Hook _hook;
    Entries _live;
    Entries _durable;
    std::set<std::string> _directories;
    std::uint64_t _mutatingCalls = 0;
    std::uint64_t _faultAt = 0;
    FaultKind _faultKind = FaultKind::Fail;
    bool _crashed = false;
    FileTime _nextCreation;
    std::vector<std::string> _applied;
};

}  // namespace engine::platform
