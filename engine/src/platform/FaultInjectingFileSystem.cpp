/*
 * Simulates a disk in memory, with faults and crashes that can be placed at a chosen mutating
 * call. Two tables map names to shared inodes: _live is what callers see, _durable is what a power
 * loss leaves, and each inode likewise holds its current and its synced bytes. An operation first
 * passes through Enter, which runs the hook, counts the call and may throw, and then takes _mutex
 * again to change the tables and log itself. Fsync copies bytes to the synced side, FsyncDirectory
 * does the same for names, and Reboot rebuilds the live side from what was synced.
 */
#include "engine/platform/FaultInjectingFileSystem.h"

#include <algorithm>

namespace engine::platform {
namespace {
using namespace std::chrono_literals;

// Gives the one text form used in both the error messages and the applied log, such as "Replace
// a.tmp -> a"; the arrow appears only when there is a target.
std::string Describe(const FaultInjectingFileSystem::Call& call) {
    std::string text = call.op + " " + call.path;
    if (!call.target.empty()) text += " -> " + call.target;
    return text;
}

[[noreturn]] void Missing(const char* what, const std::string& path) {
    throw FileSystemError(std::string(what) + " '" + path + "': No such file or directory");
}

std::string NameOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// "/" and "." exist from the start because DirectoryOf ends at one of them for absolute and
// relative paths, which gives the parent walks below a place to stop.
FaultInjectingFileSystem::FaultInjectingFileSystem()
    : _directories{"/", "."}, _nextCreation(FileTime(std::chrono::seconds(1'700'000'000))) {}

// Decides the fate of a call before it touches any state. The result is npos when the call may run
// in full, or the number of bytes to write before a torn crash: a 5-byte write is cut to 2. It
// must be called without _mutex held, since it locks the mutex itself.
std::size_t FaultInjectingFileSystem::Enter(const Call& call, std::size_t dataSize) {
    Hook hook;
    {
        std::lock_guard lock(_mutex);
        hook = _hook;
    }
    // The hook runs on a copy and outside the lock, so it can call back into this object, even to
    // replace itself, without a deadlock.
    if (hook) hook(call);
    // Reads are neither counted nor refused, so the state can still be looked at after a crash.
    if (!call.mutating) return std::string::npos;
    std::lock_guard lock(_mutex);
    // Tested before the counter goes up, so calls refused after a crash do not count.
    if (_crashed) throw FileSystemError("the world has stopped: " + Describe(call));
    ++_mutatingCalls;
    if (_faultAt == 0 || _mutatingCalls != _faultAt) return std::string::npos;
    // A fault fires once: it is disarmed before it is raised, and after a Fail the next call goes
    // through.
    _faultAt = 0;
    switch (_faultKind) {
        case FaultKind::Fail:
            throw FileSystemError("injected fault: " + Describe(call));
        case FaultKind::Crash:
            _crashed = true;
            throw FileSystemError("the world has stopped: " + Describe(call));
        case FaultKind::TornCrash:
            _crashed = true;
            // npos as the size marks a call that carries no bytes. There is nothing to tear, so it
            // stops like a plain crash without taking effect.
            if (dataSize == std::string::npos)
                throw FileSystemError("the world has stopped: " + Describe(call));
            return dataSize / 2;
    }
    return std::string::npos;
}

std::shared_ptr<FaultInjectingFileSystem::Inode> FaultInjectingFileSystem::Find(
    const std::string& path) const {
    auto it = _live.find(path);
    return it == _live.end() ? nullptr : it->second;
}

// Like Find, it reads _live without locking, so the caller must hold _mutex. The text in what
// becomes the start of the error message.
std::shared_ptr<FaultInjectingFileSystem::Inode> FaultInjectingFileSystem::Require(const std::string& path,
                                                                                   const char* what) const {
    auto inode = Find(path);
    if (!inode) Missing(what, path);
    return inode;
}

// Checks the parent of path, not path itself. A parent that is a regular file fails as well,
// because only _directories is searched.
void FaultInjectingFileSystem::RequireDirectory(const std::string& path, const char* what) const {
    if (!_directories.count(DirectoryOf(path))) Missing(what, path);
}

// Each new inode is stamped 1 ms later than the one before, so files created in sequence have
// distinct, repeatable creation times without reading a clock.
std::shared_ptr<FaultInjectingFileSystem::Inode> FaultInjectingFileSystem::NewInode() {
    auto inode = std::make_shared<Inode>();
    inode->created = _nextCreation;
    _nextCreation += 1ms;
    return inode;
}

void FaultInjectingFileSystem::Record(const Call& call) {
    _applied.push_back(Describe(call));
}

bool FaultInjectingFileSystem::Exists(const std::string& path) {
    Enter({"Exists", path});
    std::lock_guard lock(_mutex);
    return _live.count(path) > 0 || _directories.count(path) > 0;
}

namespace {
// Applies a write of `data`, cut short by a torn crash, then reports the crash.
template <class Apply>
void WriteWithTear(std::size_t allowed, std::string_view data, const std::string& what, Apply apply) {
    if (allowed == std::string::npos) {
        apply(data);
        return;
    }
    // The prefix goes through the same apply as a full write, so a torn call also lands in the
    // applied log although its caller gets an exception.
    apply(data.substr(0, allowed));
    throw FileSystemError("the world has stopped: " + what);
}
}  // namespace

// Returns the existing inode when there is one, so rewriting a file keeps its creation time, its
// mode and its synced bytes. The caller holds _mutex and has already passed Enter, so an injected
// Fail leaves no empty file behind.
std::shared_ptr<FaultInjectingFileSystem::Inode> FaultInjectingFileSystem::OpenForWrite(
    const std::string& path) {
    RequireDirectory(path, "cannot open");
    if (_directories.count(path))
        throw FileSystemError("cannot open '" + path + "': it is a directory, not a regular file");
    auto inode = Find(path);
    if (!inode) {
        inode = NewInode();
        _live[path] = inode;
    }
    return inode;
}

void FaultInjectingFileSystem::WriteAll(const std::string& path, std::string_view data) {
    Call call{"WriteAll", path, "", true};
    std::size_t allowed = Enter(call, data.size());
    std::lock_guard lock(_mutex);
    auto inode = OpenForWrite(path);
    WriteWithTear(allowed, data, Describe(call), [&](std::string_view bytes) {
        // Only the current bytes change. The synced copy keeps the old content until a sync, and a
        // torn write leaves half of the new data with the old current bytes gone.
        inode->data.assign(bytes);
        Record(call);
    });
}

void FaultInjectingFileSystem::Append(const std::string& path, std::string_view data) {
    Call call{"Append", path, "", true};
    std::size_t allowed = Enter(call, data.size());
    std::lock_guard lock(_mutex);
    auto inode = OpenForWrite(path);
    WriteWithTear(allowed, data, Describe(call), [&](std::string_view bytes) {
        inode->data.append(bytes);
        Record(call);
    });
}

// An open file keeps its inode: a rename or delete of its name does not redirect its writes.
class FaultInjectingFileSystem::WritableFile final : public IWritableFile {
  public:
    // The file system is held by reference and must outlive the handle.
    WritableFile(FaultInjectingFileSystem& fs, std::string path, std::shared_ptr<Inode> inode)
        : _fs(fs), _path(std::move(path)), _inode(std::move(inode)) {}
    void Append(std::string_view data) override {
        Require();
        _fs.AppendTo(_inode, _path, data);
    }
    void Sync() override {
        Require();
        _fs.SyncInode(_inode, _path);
    }
    // Dropping the inode is what marks the handle closed. A second Close does nothing, and closing
    // is not a mutating call, so no fault can hit it.
    void Close() override { _inode.reset(); }

  private:
    void Require() const {
        if (!_inode) throw FileSystemError("'" + _path + "' is closed");
    }
    FaultInjectingFileSystem& _fs;
    std::string _path;
    std::shared_ptr<Inode> _inode;
};

std::unique_ptr<IWritableFile> FaultInjectingFileSystem::NewWritableFile(const std::string& path) {
    Call call{"NewWritableFile", path, "", true};
    Enter(call);
    std::lock_guard lock(_mutex);
    auto inode = OpenForWrite(path);
    // Truncation is not durable by itself: if the name was synced before, a power loss brings back
    // the bytes of the last sync.
    inode->data.clear();
    Record(call);
    return std::make_unique<WritableFile>(*this, path, inode);
}

std::unique_ptr<IWritableFile> FaultInjectingFileSystem::NewAppendableFile(const std::string& path) {
    Call call{"NewAppendableFile", path, "", true};
    Enter(call);
    std::lock_guard lock(_mutex);
    auto inode = OpenForWrite(path);
    Record(call);
    return std::make_unique<WritableFile>(*this, path, inode);
}

// Works on the inode held by the open handle instead of looking up the path, which serves only for
// messages and the log.
void FaultInjectingFileSystem::AppendTo(const std::shared_ptr<Inode>& inode, const std::string& path,
                                        std::string_view data) {
    Call call{"Append", path, "", true};
    std::size_t allowed = Enter(call, data.size());
    std::lock_guard lock(_mutex);
    WriteWithTear(allowed, data, Describe(call), [&](std::string_view bytes) {
        inode->data.append(bytes);
        Record(call);
    });
}

void FaultInjectingFileSystem::SyncInode(const std::shared_ptr<Inode>& inode, const std::string& path) {
    Call call{"Fsync", path, "", true};
    Enter(call);
    std::lock_guard lock(_mutex);
    // Makes the bytes durable but not the name. A new file also needs FsyncDirectory on its
    // parent, or it is gone after a power loss.
    inode->synced = inode->data;
    Record(call);
}

FileType FaultInjectingFileSystem::GetFileType(const std::string& path) {
    Enter({"GetFileType", path});
    std::lock_guard lock(_mutex);
    if (_live.count(path)) return FileType::Regular;
    if (_directories.count(path)) return FileType::Directory;
    return FileType::Missing;
}

std::string FaultInjectingFileSystem::ReadAll(const std::string& path) {
    Enter({"ReadAll", path});
    std::lock_guard lock(_mutex);
    if (_directories.count(path))
        throw FileSystemError("cannot open '" + path + "': it is a directory, not a regular file");
    return Require(path, "cannot open")->data;
}

std::vector<std::string> FaultInjectingFileSystem::ReadAllLines(const std::string& path) {
    Enter({"ReadAllLines", path});
    std::lock_guard lock(_mutex);
    return SplitLines(Require(path, "cannot open")->data);
}

void FaultInjectingFileSystem::Delete(const std::string& path) {
    Call call{"Delete", path, "", true};
    Enter(call);
    std::lock_guard lock(_mutex);
    if (_directories.count(path)) throw FileSystemError("cannot delete '" + path + "': Is a directory");
    // Deleting a missing file succeeds and is not logged, though Enter has already counted it. The
    // durable name remains until its directory is synced.
    if (_live.erase(path) > 0) Record(call);
}

void FaultInjectingFileSystem::Replace(const std::string& from, const std::string& to) {
    Call call{"Replace", from, to, true};
    Enter(call);
    std::lock_guard lock(_mutex);
    auto inode = Require(from, "cannot rename");
    RequireDirectory(to, "cannot rename");
    if (_directories.count(to)) throw FileSystemError("cannot rename to '" + to + "': Is a directory");
    // Erasing before inserting matters when both names are equal: the other order would remove the
    // file. The local pointer keeps the inode alive in between.
    _live.erase(from);
    _live[to] = inode;
    Record(call);
}

void FaultInjectingFileSystem::Move(const std::string& from, const std::string& to) {
    Call call{"Move", from, to, true};
    Enter(call);
    std::lock_guard lock(_mutex);
    auto inode = Require(from, "cannot move");
    RequireDirectory(to, "cannot move");
    // Unlike Replace, any existing target is refused, which includes moving a file onto itself.
    if (_live.count(to) || _directories.count(to))
        throw FileSystemError("cannot move to '" + to + "': File exists");
    _live.erase(from);
    _live[to] = inode;
    Record(call);
}

std::uint64_t FaultInjectingFileSystem::FileSize(const std::string& path) {
    Enter({"FileSize", path});
    std::lock_guard lock(_mutex);
    return Require(path, "cannot stat")->data.size();
}

FileTime FaultInjectingFileSystem::CreationTime(const std::string& path) {
    Enter({"CreationTime", path});
    std::lock_guard lock(_mutex);
    return Require(path, "cannot stat")->created;
}

void FaultInjectingFileSystem::Fsync(const std::string& path) {
    Call call{"Fsync", path, "", true};
    Enter(call);
    std::lock_guard lock(_mutex);
    auto inode = Require(path, "cannot open");
    inode->synced = inode->data;
    Record(call);
}

// Replaces the durable names of this one directory with its live names, so creations, renames and
// deletions all become permanent together. Subdirectories are not covered. After a move from a/x
// to b/x, syncing only b leaves both names after a power loss; a has to be synced too.
void FaultInjectingFileSystem::FsyncDirectory(const std::string& directory) {
    Call call{"FsyncDirectory", directory, "", true};
    Enter(call);
    std::lock_guard lock(_mutex);
    if (!_directories.count(directory)) Missing("cannot open", directory);
    std::erase_if(_durable, [&](const auto& entry) { return DirectoryOf(entry.first) == directory; });
    for (const auto& [path, inode] : _live) {
        if (DirectoryOf(path) == directory) _durable[path] = inode;
    }
    Record(call);
}

void FaultInjectingFileSystem::CreateDirectories(const std::string& directory) {
    Call call{"CreateDirectories", directory, "", true};
    Enter(call);
    std::lock_guard lock(_mutex);
    // Climbs from the deepest directory up to the first one that exists. For "a/b" it adds "a/b"
    // and "a", then stops at ".". Reboot does not touch this set, so directories last without a
    // sync.
    for (std::string dir = directory; !dir.empty() && !_directories.count(dir); dir = DirectoryOf(dir)) {
        if (_live.count(dir)) throw FileSystemError("cannot create '" + directory + "': Not a directory");
        _directories.insert(dir);
    }
    Record(call);
}

void FaultInjectingFileSystem::SetMode(const std::string& path, unsigned mode) {
    Call call{"SetMode", path, "", true};
    Enter(call);
    std::lock_guard lock(_mutex);
    Require(path, "cannot chmod")->mode = mode;
    Record(call);
}

void FaultInjectingFileSystem::InjectFault(std::uint64_t nthMutatingCall, FaultKind kind) {
    std::lock_guard lock(_mutex);
    // The position is relative to the calls already made: after 10 calls, a value of 3 hits call
    // 13. Zero disarms the fault, and a new value replaces an earlier one.
    _faultAt = nthMutatingCall == 0 ? 0 : _mutatingCalls + nthMutatingCall;
    _faultKind = kind;
}

void FaultInjectingFileSystem::SetHook(Hook hook) {
    std::lock_guard lock(_mutex);
    _hook = std::move(hook);
}

// Disarms what is still to come but does not revive a crashed file system; that takes Reboot.
void FaultInjectingFileSystem::ClearFaults() {
    std::lock_guard lock(_mutex);
    _faultAt = 0;
    _hook = nullptr;
}

bool FaultInjectingFileSystem::IsCrashed() const {
    std::lock_guard lock(_mutex);
    return _crashed;
}

// Brings the file system back after a crash and restarts the call count at zero. The hook and the
// applied log are kept.
void FaultInjectingFileSystem::Reboot(RebootKind kind) {
    std::lock_guard lock(_mutex);
    _crashed = false;
    _faultAt = 0;
    _mutatingCalls = 0;
    // A killed process loses no file data, because the system still holds the unsynced writes;
    // both tables stay as they are.
    if (kind == RebootKind::ProcessKill) return;
    // Only synced bytes under synced names come back; hard-linked names keep sharing one inode.
    std::map<const Inode*, std::shared_ptr<Inode>> copies;
    Entries live;
    for (const auto& [path, inode] : _durable) {
        auto& copy = copies[inode.get()];
        // Fresh inodes cut the tie to handles opened before the reboot, whose writes no longer
        // reach a visible file. Current and synced bytes both start from what had been synced.
        if (!copy)
            copy = std::make_shared<Inode>(Inode{inode->synced, inode->synced, inode->created, inode->mode});
        live[path] = copy;
    }
    // Both tables must point at the same new inodes, or a later sync of a live file would not
    // reach its durable name.
    _live = live;
    _durable = std::move(live);
}

std::uint64_t FaultInjectingFileSystem::MutatingCallCount() const {
    std::lock_guard lock(_mutex);
    return _mutatingCalls;
}

// Lists the calls that took effect, in order. It spans reboots, unlike the call count.
std::vector<std::string> FaultInjectingFileSystem::AppliedCalls() const {
    std::lock_guard lock(_mutex);
    return _applied;
}

// Gives the bare names of files directly inside the directory, sorted. Subdirectories are left
// out, and the lookup bypasses Enter, so no hook sees it.
std::vector<std::string> FaultInjectingFileSystem::List(const std::string& directory) const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> names;
    for (const auto& [path, inode] : _live) {
        if (DirectoryOf(path) == directory) names.push_back(NameOf(path));
    }
    std::sort(names.begin(), names.end());
    return names;
}

unsigned FaultInjectingFileSystem::Mode(const std::string& path) const {
    std::lock_guard lock(_mutex);
    return Require(path, "cannot stat")->mode;
}

// Sets up a file as if it had been written and synced long ago. It skips Enter, so it is not
// counted, cannot fault and works even while crashed; missing parents are created.
void FaultInjectingFileSystem::PutDurable(const std::string& path, std::string_view data) {
    std::lock_guard lock(_mutex);
    for (std::string dir = DirectoryOf(path); !dir.empty() && !_directories.count(dir);
         dir = DirectoryOf(dir)) {
        _directories.insert(dir);
    }
    auto inode = Find(path);
    if (!inode) {
        inode = NewInode();
        _live[path] = inode;
    }
    inode->data.assign(data);
    inode->synced = inode->data;
    _durable[path] = inode;
}

void FaultInjectingFileSystem::SetCreationTime(const std::string& path, FileTime time) {
    std::lock_guard lock(_mutex);
    Require(path, "cannot stat")->created = time;
}

}  // namespace engine::platform
