#pragma once
// The file-system interface. Every store (persistent storage, shared preferences, stored player
// preferences, caches) takes one in its constructor and never calls the OS itself, so tests can
// substitute a fault-injecting double. Failures throw FileSystemError with the OS's reason.
// Implementations are safe to call from any thread for distinct paths.
//
// Files are regular files: opening anything else at a path (a directory, a FIFO, a device, a
// symbolic link, dangling or not) fails with FileSystemError at once and never blocks.
//
// Private by construction: a file is created 0600 and a folder 0700 in the call that makes it,
// narrowed by the umask and never widened. No file is opened, created, renamed or removed through a
// symbolic link at its own name or at its folder's, so a planted link cannot move a file elsewhere.
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine::platform {

class FileSystemError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

using FileTime = std::chrono::system_clock::time_point;

// What a path names, without following a symbolic link at its end.
enum class FileType { Missing, Regular, Directory, Other };

// A file open for writing. Append adds bytes at the end; Sync flushes them (and the file's size) to
// stable storage; Close ends the handle (the destructor closes quietly when it was not called).
// One thread at a time.
class IWritableFile {
  public:
    virtual ~IWritableFile() = default;
    virtual void Append(std::string_view data) = 0;
    virtual void Sync() = 0;
    virtual void Close() = 0;
};

class IFileSystem {
  public:
    virtual ~IFileSystem() = default;

    // Creates or truncates `path` and keeps it open for writing.
    virtual std::unique_ptr<IWritableFile> NewWritableFile(const std::string& path);
    // Opens `path` for appending, creating it when missing.
    virtual std::unique_ptr<IWritableFile> NewAppendableFile(const std::string& path);
    // Creates `path` and keeps it open for writing; fails when anything is already there, so the
    // file is one this call made. The default checks GetFileType, then calls NewWritableFile.
    virtual std::unique_ptr<IWritableFile> NewExclusiveFile(const std::string& path);
    // Regular, Directory or Other for whatever is at `path`; Missing when nothing is. The default
    // answers Regular for anything that Exists.
    virtual FileType GetFileType(const std::string& path);

    virtual bool Exists(const std::string& path) = 0;
    // Creates or truncates `path` and writes `data`.
    virtual void WriteAll(const std::string& path, std::string_view data) = 0;
    // Appends to `path`, creating it when missing.
    virtual void Append(const std::string& path, std::string_view data) = 0;
    virtual std::string ReadAll(const std::string& path) = 0;
    // Lines ended by "\n", "\r" or "\r\n"; the terminator is not part of the line.
    virtual std::vector<std::string> ReadAllLines(const std::string& path) = 0;
    // Removes `path`; a missing file is not an error.
    virtual void Delete(const std::string& path) = 0;
    // Renames `from` over `to`, replacing it atomically when it exists.
    virtual void Replace(const std::string& from, const std::string& to) = 0;
    // Renames `from` to `to`; fails when anything exists at `to`.
    virtual void Move(const std::string& from, const std::string& to) = 0;
    virtual std::uint64_t FileSize(const std::string& path) = 0;
    // Birth time where the file system keeps one, else the last status change.
    virtual FileTime CreationTime(const std::string& path) = 0;
    // Flushes a file's data, or a directory's entries, to stable storage.
    virtual void Fsync(const std::string& path) = 0;
    virtual void FsyncDirectory(const std::string& directory) = 0;
    virtual void CreateDirectories(const std::string& directory) = 0;
    virtual void SetMode(const std::string& path, unsigned mode) = 0;
};

class PosixFileSystem final : public IFileSystem {
  public:
    std::unique_ptr<IWritableFile> NewWritableFile(const std::string& path) override;
    std::unique_ptr<IWritableFile> NewAppendableFile(const std::string& path) override;
    std::unique_ptr<IWritableFile> NewExclusiveFile(const std::string& path) override;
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
    // Each folder it makes is 0700; a symbolic link at `directory` is refused, not followed.
    void CreateDirectories(const std::string& directory) override;
    void SetMode(const std::string& path, unsigned mode) override;
};

// Splits text into lines the way ReadAllLines does.
std::vector<std::string> SplitLines(std::string_view text);
// The folder part of a path ("." when it has none).
std::string DirectoryOf(const std::string& path);
// Creates `directory` and whatever of its parents is missing, and syncs the folder that holds each
// one it created, so that a file made durable inside it later does not vanish with its folder.
void CreateDirectoriesDurably(IFileSystem& fs, const std::string& directory);
// Writes `data` to `path` atomically: a temp file beside it, fsync, rename over, fsync of the folder.
// The temp file is made afresh (NewExclusiveFile, after removing a stale one), so it is private from
// its first byte and never a file someone else left there.
void WriteFileAtomically(IFileSystem& fs, const std::string& path, std::string_view data);

}  // namespace engine::platform
