#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/platform/FileSystem.h"

namespace engine::platform {
namespace {
// Private to the owner from the call that creates them; the umask may narrow these further.
constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;

// The default for err is evaluated at the call, so Fail must directly follow the failed system
// call. Where another call comes in between, errno has to be saved and passed in.
[[noreturn]] void Fail(const std::string& what, const std::string& path, int err = errno) {
    throw FileSystemError(what + " '" + path + "': " + std::strerror(err));
}

const char* KindOf(mode_t mode) {
    return S_ISREG(mode)                      ? "a regular file"
           : S_ISDIR(mode)                    ? "a directory"
           : S_ISLNK(mode)                    ? "a symbolic link"
           : S_ISFIFO(mode)                   ? "a FIFO"
           : S_ISSOCK(mode)                   ? "a socket"
           : (S_ISCHR(mode) || S_ISBLK(mode)) ? "a device"
                                              : "something else";
}

[[noreturn]] void NotRegular(const std::string& path, mode_t mode) {
    throw FileSystemError("cannot open '" + path + "': it is " + KindOf(mode) + ", not a regular file");
}

// The last part of a path.
std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class Fd {
  public:
    explicit Fd(int fd) : _fd(fd) {}
    // Closes silently, as a destructor must not throw. Writers call Close themselves to learn
    // about errors that show up only then.
    ~Fd() {
        if (_fd >= 0) ::close(_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return _fd; }
    bool IsOpen() const { return _fd >= 0; }
    void Close(const std::string& path) {
        int fd = _fd;
        // Cleared before closing, so the destructor does not close the same number again, even
        // when Close throws; by then it could belong to another file.
        _fd = -1;
        if (::close(fd) != 0) Fail("cannot close", path);
    }

  private:
    int _fd;
};

// The folder that holds a path, opened without following a symbolic link at the folder's name, so
// that what is done through it stays in the folder the path names. A folder that is a symbolic link
// is refused; one that cannot be opened otherwise leaves IsOpen false and its errno in Error.
class Parent {
  public:
    explicit Parent(const std::string& path)
        : _folder(DirectoryOf(path)),
          _name(NameOf(path)),
          _fd(::open(_folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) {
        if (_fd.IsOpen()) return;
        _error = errno;
        struct stat st {};
        if ((_error == ELOOP || _error == ENOTDIR) && ::lstat(_folder.c_str(), &st) == 0 &&
            S_ISLNK(st.st_mode)) {
            throw FileSystemError("cannot use '" + path + "': its folder '" + _folder +
                                  "' is a symbolic link, which is not followed");
        }
    }
    bool IsOpen() const { return _fd.IsOpen(); }
    int Error() const { return _error; }
    int Handle() const { return _fd.get(); }
    const char* Name() const { return _name.c_str(); }

  private:
    std::string _folder;
    std::string _name;
    Fd _fd;
    int _error = 0;
};

// Opens a regular file: never through a symbolic link at its name or at its folder's, and never
// waiting for the other end of a FIFO or for a device (O_NONBLOCK has no effect on regular files).
// A file it creates is private from the start.
int OpenRegular(const std::string& path, int flags) {
    Parent parent(path);
    if (!parent.IsOpen()) Fail("cannot open", path, parent.Error());
    const int fd =
        ::openat(parent.Handle(), parent.Name(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, kFileMode);
    if (fd < 0) {
        const int err = errno;
        struct stat st {};
        if (::fstatat(parent.Handle(), parent.Name(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
            NotRegular(path, st.st_mode);
        Fail("cannot open", path, err);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        Fail("cannot stat", path, err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        NotRegular(path, st.st_mode);
    }
    return fd;
}

// write may accept only part of the data, so the rest is offered again: if 4 of 10 bytes are
// taken, the next round sends 6. A signal that interrupts before any byte is written just repeats
// the call.
void WriteFully(int fd, std::string_view data, const std::string& path) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("cannot write", path);
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

class PosixWritableFile final : public IWritableFile {
  public:
    PosixWritableFile(std::string path, int fd) : _path(std::move(path)), _fd(fd) {}

    void Append(std::string_view data) override {
        Require();
        WriteFully(_fd.get(), data, _path);
    }
    void Sync() override {
        Require();
        if (::fsync(_fd.get()) != 0) Fail("cannot fsync", _path);
    }
    void Close() override {
        // Closing twice is allowed; Append and Sync after Close throw.
        if (_fd.IsOpen()) _fd.Close(_path);
    }

  private:
    void Require() const {
        if (!_fd.IsOpen()) throw FileSystemError("'" + _path + "' is closed");
    }

    std::string _path;
    Fd _fd;
};
}  // namespace

std::unique_ptr<IWritableFile> PosixFileSystem::NewWritableFile(const std::string& path) {
    return std::make_unique<PosixWritableFile>(path, OpenRegular(path, O_WRONLY | O_CREAT | O_TRUNC));
}

std::unique_ptr<IWritableFile> PosixFileSystem::NewAppendableFile(const std::string& path) {
    // With O_APPEND the system moves to the end of the file for each write, so data added by
    // others in the meantime is not overwritten.
    return std::make_unique<PosixWritableFile>(path, OpenRegular(path, O_WRONLY | O_CREAT | O_APPEND));
}

std::unique_ptr<IWritableFile> PosixFileSystem::NewExclusiveFile(const std::string& path) {
    return std::make_unique<PosixWritableFile>(path, OpenRegular(path, O_WRONLY | O_CREAT | O_EXCL));
}

// Looks at the link itself, so a symbolic link is Other even when it points at a regular file or
// at nothing. ENOTDIR counts as missing because a parent in the path is not a directory.
FileType PosixFileSystem::GetFileType(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return FileType::Missing;
        Fail("cannot stat", path);
    }
    if (S_ISREG(st.st_mode)) return FileType::Regular;
    if (S_ISDIR(st.st_mode)) return FileType::Directory;
    return FileType::Other;
}

// Follows symbolic links, unlike GetFileType, and reports false for any stat failure, such as a
// dangling link or a parent that may not be searched.
bool PosixFileSystem::Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Truncates in place, so a failure midway leaves a partial file. WriteFileAtomically is the way to
// keep the old content until the new one is complete.
void PosixFileSystem::WriteAll(const std::string& path, std::string_view data) {
    Fd fd(OpenRegular(path, O_WRONLY | O_CREAT | O_TRUNC));
    WriteFully(fd.get(), data, path);
    fd.Close(path);
}

void PosixFileSystem::Append(const std::string& path, std::string_view data) {
    Fd fd(OpenRegular(path, O_WRONLY | O_CREAT | O_APPEND));
    WriteFully(fd.get(), data, path);
    fd.Close(path);
}

std::string PosixFileSystem::ReadAll(const std::string& path) {
    Fd fd(OpenRegular(path, O_RDONLY));
    std::string out;
    char buffer[32768];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("cannot read", path);
        }
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

std::vector<std::string> PosixFileSystem::ReadAllLines(const std::string& path) {
    return SplitLines(ReadAll(path));
}

void PosixFileSystem::Delete(const std::string& path) {
    Parent parent(path);
    if (!parent.IsOpen()) {
        if (parent.Error() == ENOENT) return;
        Fail("cannot delete", path, parent.Error());
    }
    if (::unlinkat(parent.Handle(), parent.Name(), 0) != 0 && errno != ENOENT) Fail("cannot delete", path);
}

void PosixFileSystem::Replace(const std::string& from, const std::string& to) {
    Parent source(from);
    Parent target(to);
    const std::string what = "cannot rename to '" + to + "'";
    if (!source.IsOpen()) Fail(what, from, source.Error());
    if (!target.IsOpen()) Fail(what, from, target.Error());
    if (::renameat(source.Handle(), source.Name(), target.Handle(), target.Name()) != 0) Fail(what, from);
}

void PosixFileSystem::Move(const std::string& from, const std::string& to) {
    Parent source(from);
    Parent target(to);
    const std::string what = "cannot move to '" + to + "'";
    if (!source.IsOpen()) Fail(what, from, source.Error());
    if (!target.IsOpen()) Fail(what, from, target.Error());
    if (::renameat2(source.Handle(), source.Name(), target.Handle(), target.Name(), RENAME_NOREPLACE) == 0)
        return;
    if (errno != EINVAL && errno != ENOSYS) Fail(what, from);
    // Where the file system cannot refuse a target in the rename itself: link + unlink refuses an
    // existing target without a window in which both names are gone.
    if (::linkat(source.Handle(), source.Name(), target.Handle(), target.Name(), 0) != 0) Fail(what, from);
    if (::unlinkat(source.Handle(), source.Name(), 0) != 0) Fail("cannot remove after move", from);
}

std::uint64_t PosixFileSystem::FileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) Fail("cannot stat", path);
    return static_cast<std::uint64_t>(st.st_size);
}

FileTime PosixFileSystem::CreationTime(const std::string& path) {
    struct statx stx {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_CTIME, &stx) != 0) Fail("cannot stat", path);
    // Not every file system records a birth time. The fallback is the time of the last status
    // change, which also moves on a write or a chmod.
    const auto& ts = (stx.stx_mask & STATX_BTIME) ? stx.stx_btime : stx.stx_ctime;
    auto since = std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
    return FileTime(std::chrono::duration_cast<FileTime::duration>(since));
}

void PosixFileSystem::Fsync(const std::string& path) {
    // A read-only descriptor is enough, since fsync flushes the file itself and not only what was
    // written through this descriptor.
    Fd fd(OpenRegular(path, O_RDONLY));
    if (::fsync(fd.get()) != 0) Fail("cannot fsync", path);
}

void PosixFileSystem::FsyncDirectory(const std::string& directory) {
    Fd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.IsOpen()) {
        const int err = errno;
        struct stat st {};
        if (::lstat(directory.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            throw FileSystemError("cannot open '" + directory + "': it is " + KindOf(st.st_mode) +
                                  ", not a folder");
        }
        Fail("cannot open", directory, err);
    }
    if (::fsync(fd.get()) != 0) Fail("cannot fsync", directory);
}

void PosixFileSystem::CreateDirectories(const std::string& directory) {
    if (directory.empty()) throw FileSystemError("cannot create a folder without a name");
    // Each missing part is made here, at the folders' mode: a library call would make it 0777 less
    // the umask.
    for (std::size_t end = directory.find('/', 1);; end = directory.find('/', end + 1)) {
        const std::string part = directory.substr(0, end);
        if (::mkdir(part.c_str(), kFolderMode) != 0 && errno != EEXIST) {
            const int err = errno;
            struct stat st {};
            if (::stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) Fail("cannot create", part, err);
        }
        if (end == std::string::npos) break;
    }
    struct stat st {};
    if (::lstat(directory.c_str(), &st) != 0) Fail("cannot create", directory);
    if (!S_ISDIR(st.st_mode)) {
        throw FileSystemError("cannot create '" + directory + "': it is " + KindOf(st.st_mode) +
                              (S_ISLNK(st.st_mode) ? ", which is not followed" : ", not a folder"));
    }
}

void PosixFileSystem::SetMode(const std::string& path, unsigned mode) {
    if (::chmod(path.c_str(), static_cast<mode_t>(mode)) != 0) Fail("cannot chmod", path);
}

// ---- Defaults for file systems that only offer the whole-file calls --------------------------------

namespace {
// Turns each Append into a whole-file call by name. Unlike an open descriptor it follows the path,
// so after a rename it writes to whatever then has that name. Close keeps no state, and later
// calls still go through.
class WholeFileWritable final : public IWritableFile {
  public:
    WholeFileWritable(IFileSystem& fs, std::string path) : _fs(fs), _path(std::move(path)) {}
    void Append(std::string_view data) override { _fs.Append(_path, data); }
    void Sync() override { _fs.Fsync(_path); }
    void Close() override {}

  private:
    IFileSystem& _fs;
    std::string _path;
};
}  // namespace

std::unique_ptr<IWritableFile> IFileSystem::NewWritableFile(const std::string& path) {
    // Writing nothing creates the file or empties an existing one, so it exists before the first
    // Append.
    WriteAll(path, {});
    return std::make_unique<WholeFileWritable>(*this, path);
}

std::unique_ptr<IWritableFile> IFileSystem::NewAppendableFile(const std::string& path) {
    Append(path, {});
    return std::make_unique<WholeFileWritable>(*this, path);
}

std::unique_ptr<IWritableFile> IFileSystem::NewExclusiveFile(const std::string& path) {
    if (GetFileType(path) != FileType::Missing)
        throw FileSystemError("cannot create '" + path + "': something is already there");
    return NewWritableFile(path);
}

FileType IFileSystem::GetFileType(const std::string& path) {
    // Exists alone cannot tell kinds apart, so anything present counts as a regular file. A file
    // system with directories needs its own version.
    return Exists(path) ? FileType::Regular : FileType::Missing;
}

// Accepts "\n", "\r" and "\r\n" as line ends. "a\r\n\nb\n" gives "a", "" and "b": blank lines are
// kept, but a final line end adds no empty line.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n' || c == '\r') {
            lines.emplace_back(text.substr(start, i - start));
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

// "a/b" gives "a", "/a" gives "/" and "a" gives ".". Both "/" and "." return themselves, so a loop
// that climbs has to test for them.
std::string DirectoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void CreateDirectoriesDurably(IFileSystem& fs, const std::string& directory) {
    if (fs.GetFileType(directory) == FileType::Directory) return;
    std::vector<std::string> created;
    // The missing levels have to be noted before they are created, as nothing tells them apart
    // afterwards. If only /a exists, /a/b/c yields /a/b/c and then /a/b.
    for (std::string dir = directory; dir != "/" && dir != "." && fs.GetFileType(dir) == FileType::Missing;
         dir = DirectoryOf(dir)) {
        created.push_back(dir);
    }
    fs.CreateDirectories(directory);
    // A new directory's name is stored in its parent, so the parents are synced, outermost first:
    // in that example /a, then /a/b.
    for (auto it = created.rbegin(); it != created.rend(); ++it) fs.FsyncDirectory(DirectoryOf(*it));
}

void WriteFileAtomically(IFileSystem& fs, const std::string& path, std::string_view data) {
    const std::string temp = path + ".tmp";
    // A temp file left by an interrupted write is not reused: it may not be ours, nor private.
    fs.Delete(temp);
    try {
        auto file = fs.NewExclusiveFile(temp);
        file->Append(data);
        file->Sync();
        file->Close();
        fs.Replace(temp, path);
    } catch (...) {
        try {
            fs.Delete(temp);
        } catch (...) {
        }
        throw;
    }
    fs.FsyncDirectory(DirectoryOf(path));
}

}  // namespace engine::platform
