#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/platform/FileSystem.h"

namespace engine::platform {
namespace {
[[noreturn]] void Fail(const std::string& what, const std::string& path, int err = errno) {
    throw FileSystemError(what + " '" + path + "': " + std::strerror(err));
}

class Fd {
  public:
    Fd(const std::string& path, int flags, mode_t mode = 0644)
        : _fd(::open(path.c_str(), flags | O_CLOEXEC, mode)) {
        if (_fd < 0) Fail("cannot open", path);
    }
    ~Fd() {
        if (_fd >= 0) ::close(_fd);
    }
    int get() const { return _fd; }
    void Close(const std::string& path) {
        int fd = _fd;
        _fd = -1;
        if (::close(fd) != 0) Fail("cannot close", path);
    }

  private:
    int _fd;
};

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
}  // namespace

bool PosixFileSystem::Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

void PosixFileSystem::WriteAll(const std::string& path, std::string_view data) {
    Fd fd(path, O_WRONLY | O_CREAT | O_TRUNC);
    WriteFully(fd.get(), data, path);
    fd.Close(path);
}

void PosixFileSystem::Append(const std::string& path, std::string_view data) {
    Fd fd(path, O_WRONLY | O_CREAT | O_APPEND);
    WriteFully(fd.get(), data, path);
    fd.Close(path);
}

std::string PosixFileSystem::ReadAll(const std::string& path) {
    Fd fd(path, O_RDONLY);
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
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) Fail("cannot delete", path);
}

void PosixFileSystem::Replace(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) Fail("cannot rename to '" + to + "'", from);
}

void PosixFileSystem::Move(const std::string& from, const std::string& to) {
    // link + unlink refuses an existing target without a window in which both names are gone.
    if (::link(from.c_str(), to.c_str()) != 0) Fail("cannot move to '" + to + "'", from);
    if (::unlink(from.c_str()) != 0) Fail("cannot remove after move", from);
}

std::uint64_t PosixFileSystem::FileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) Fail("cannot stat", path);
    return static_cast<std::uint64_t>(st.st_size);
}

FileTime PosixFileSystem::CreationTime(const std::string& path) {
    struct statx stx {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_CTIME, &stx) != 0) Fail("cannot stat", path);
    const auto& ts = (stx.stx_mask & STATX_BTIME) ? stx.stx_btime : stx.stx_ctime;
    auto since = std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
    return FileTime(std::chrono::duration_cast<FileTime::duration>(since));
}

void PosixFileSystem::Fsync(const std::string& path) {
    Fd fd(path, O_RDONLY);
    if (::fsync(fd.get()) != 0) Fail("cannot fsync", path);
}

void PosixFileSystem::FsyncDirectory(const std::string& directory) {
    Fd fd(directory, O_RDONLY | O_DIRECTORY);
    if (::fsync(fd.get()) != 0) Fail("cannot fsync", directory);
}

void PosixFileSystem::CreateDirectories(const std::string& directory) {
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec) throw FileSystemError("cannot create '" + directory + "': " + ec.message());
}

void PosixFileSystem::SetMode(const std::string& path, unsigned mode) {
    if (::chmod(path.c_str(), static_cast<mode_t>(mode)) != 0) Fail("cannot chmod", path);
}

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

std::string DirectoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void WriteFileAtomically(IFileSystem& fs, const std::string& path, std::string_view data, unsigned mode) {
    const std::string temp = path + ".tmp";
    try {
        fs.WriteAll(temp, data);
        fs.SetMode(temp, mode);
        fs.Fsync(temp);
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
