#include "AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#else
#include <windows.h>

#include <algorithm>

#include <iterator>
#include <random>
#include "InputFile.h"
#endif

namespace pictoma {
namespace fs = std::filesystem;

namespace {

using Producer = std::function<void(const PutData& put)>;

std::string Failure(const std::string& path, std::string_view what, int err) {
    std::string msg = "Cannot write \"" + path + "\": ";
    msg += what;
    if (err != 0) {
        msg += ": ";
        msg += std::strerror(err);
    }
    return msg;
}

}  // namespace

#ifndef _WIN32

namespace {

sigset_t InterruptSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

// Writes under way on any thread, and whether an interrupt is ending the process (then no other
// write starts): see InterruptsWaitForWrites.
std::mutex g_writesMutex;
std::condition_variable g_writesChanged;
int g_writes = 0;
bool g_ending = false;

// Blocks SIGINT, SIGTERM and SIGHUP while a named temporary file exists, so that an interrupted
// program never leaves one behind: the signal arrives once the file is renamed or removed. The
// write is counted, for a program whose other threads take those signals.
class SignalsHeld {
public:
    SignalsHeld() {
        const sigset_t set = InterruptSignals();
        pthread_sigmask(SIG_BLOCK, &set, &m_old);
        std::unique_lock<std::mutex> lock(g_writesMutex);
        g_writesChanged.wait(lock, [] { return !g_ending; });
        ++g_writes;
    }
    ~SignalsHeld() {
        {
            const std::lock_guard<std::mutex> lock(g_writesMutex);
            --g_writes;
        }
        g_writesChanged.notify_all();
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t m_old;
};

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    void Reset(int fd) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }
    // Closes now and reports whether the close succeeded (a late write error shows up here).
    bool Close() {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Writes every piece `produce` gives; false, with errno from the failed write, once one fails.
bool WriteAll(int fd, const Producer& produce) {
    int failure = 0;
    produce([&](std::string_view data) {
        const char* p = data.data();
        std::size_t left = data.size();
        while (failure == 0 && left > 0) {
            const ssize_t n = ::write(fd, p, left);
            if (n < 0) {
                if (errno != EINTR) failure = errno;
                continue;
            }
            p += n;
            left -= std::size_t(n);
        }
    });
    errno = failure;
    return failure == 0;
}

// fsync that accepts what cannot be synced (a pipe, a terminal, a read-only medium).
bool Sync(int fd) {
    return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP;
}

// Follows symbolic links (relative ones from their own folder) to the name that is finally
// written: an existing object that is not a link, or a name that does not exist yet.
std::optional<fs::path> ResolveLinks(fs::path path, int& err) {
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::error_code ec;
        fs::path next = fs::read_symlink(path, ec);
        if (ec) {
            err = ec.value();
            return std::nullopt;
        }
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    err = ELOOP;
    return std::nullopt;
}

std::string RandomSuffix() {
    // One generator a thread: the converter writes several files at once.
    thread_local std::mt19937_64 rng(std::random_device{}() ^ std::uint64_t(::getpid()) << 32);
    static constexpr char kChars[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string s(6, 'x');
    for (char& c : s)
        c = kChars[rng() % (sizeof kChars - 1)];
    return s;
}

// Gives the anonymous file `fd` (opened with O_TMPFILE) the name `name` in the folder `dirFd`.
bool LinkAnonymous(int fd, int dirFd, const std::string& name) {
    if (::linkat(fd, "", dirFd, name.c_str(), AT_EMPTY_PATH) == 0) return true;
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, proc.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Writes into an existing object that is not a regular file (a device, a FIFO): no temporary
// file and no rename, which would replace the object itself.
std::string WriteStraight(const std::string& shown, const fs::path& target,
                          const Producer& produce) {
    Fd fd(::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return Failure(shown, "cannot open it for writing", errno);
    if (!WriteAll(fd.get(), produce)) return Failure(shown, "writing failed", errno);
    if (!fd.Close()) return Failure(shown, "writing failed", errno);
    return {};
}

}  // namespace

std::string WriteFileAtomically(const std::string& path, const Producer& produce) {
    if (path.empty()) return "Cannot write a file without a name";
    int err = 0;
    const std::optional<fs::path> resolved = ResolveLinks(path, err);
    if (!resolved) return Failure(path, "cannot follow its symbolic link", err);
    const fs::path& target = *resolved;

    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return Failure(path, "it is a folder", 0);
    if (exists && !S_ISREG(st.st_mode)) return WriteStraight(path, target, produce);

    // A file being replaced keeps its permission bits, owner and group (as far as the process may
    // set them); a new one gets the usual 0666 & ~umask.
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    const std::string base = target.filename().string();
    Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() < 0) return Failure(path, "cannot open its folder", errno);

    // Preferably an anonymous file that gets a name only once complete, so that not even a kill
    // leaves a half-written file behind; a named temporary file where the filesystem cannot.
    const SignalsHeld held;
    std::string tmpName;
    Fd fd(::openat(dirFd.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    const bool anonymous = fd.get() >= 0;
    if (!anonymous) {
        for (int attempt = 0; attempt < 100 && fd.get() < 0; ++attempt) {
            const std::string name = "." + base + "." + RandomSuffix();
            fd.Reset(
                ::openat(dirFd.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            if (fd.get() >= 0)
                tmpName = name;
            else if (errno != EEXIST)
                break;
        }
        if (fd.get() < 0) return Failure(path, "cannot create a file in its folder", errno);
    }
    const auto fail = [&](std::string_view what, int code) {
        if (!tmpName.empty()) ::unlinkat(dirFd.get(), tmpName.c_str(), 0);
        return Failure(path, what, code);
    };

    if (exists && ::fchown(fd.get(), st.st_uid, st.st_gid) != 0) {
        // Not the owner: keep at least the group where the process belongs to it.
        (void)!::fchown(fd.get(), uid_t(-1), st.st_gid);
    }
    if (::fchmod(fd.get(), mode) != 0) return fail("cannot set its permissions", errno);
    if (!WriteAll(fd.get(), produce) || !Sync(fd.get())) return fail("writing failed", errno);

    if (anonymous) {
        // A name that does not exist yet is taken directly; otherwise a fresh name is renamed
        // over the old file, which stays whole until that moment.
        if (!exists && LinkAnonymous(fd.get(), dirFd.get(), base)) {
            fd.Close();
            Sync(dirFd.get());
            return {};
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            tmpName = "." + base + "." + RandomSuffix();
            if (LinkAnonymous(fd.get(), dirFd.get(), tmpName)) break;
            const int code = errno;
            tmpName.clear();
            if (code != EEXIST) return fail("cannot create a file in its folder", code);
        }
        if (tmpName.empty()) return fail("cannot create a file in its folder", EEXIST);
    }
    if (!fd.Close()) return fail("writing failed", errno);
    if (::renameat(dirFd.get(), tmpName.c_str(), dirFd.get(), base.c_str()) != 0)
        return fail("cannot replace it", errno);
    Sync(dirFd.get());
    return {};
}

InterruptsWaitForWrites::InterruptsWaitForWrites() {
    const sigset_t set = InterruptSignals();
    pthread_sigmask(SIG_BLOCK, &set, &m_old);
    m_taker = std::thread([this] {
        const sigset_t signals = InterruptSignals();
        for (;;) {
            siginfo_t info{};
            const int sig = ::sigwaitinfo(&signals, &info);
            if (sig < 0) continue;
            // The destructor's own signal to this thread (from this process: the C library
            // reports a signal to a thread as sent by kill): done.
            if (m_stopping && info.si_pid == ::getpid()) return;
            std::unique_lock<std::mutex> lock(g_writesMutex);
            g_ending = true;
            g_writesChanged.wait(lock, [] { return g_writes == 0; });
            // As the signal would have ended the process itself.
            ::signal(sig, SIG_DFL);
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, sig);
            pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
            ::raise(sig);
        }
    });
}

InterruptsWaitForWrites::~InterruptsWaitForWrites() {
    m_stopping = true;
    pthread_kill(m_taker.native_handle(), SIGHUP);
    m_taker.join();
    pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
}

#else

namespace {

// The system's text for a Windows error code, without its line break.
std::string SystemMessage(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string msg;
    if (n > 0 && text) {
        std::wstring w(text, n);
        while (!w.empty() && (w.back() == L'\n' || w.back() == L'\r' || w.back() == L' '))
            w.pop_back();
        const std::u8string u8 = fs::path(w).u8string();
        msg.assign(u8.begin(), u8.end());
    }
    if (text) ::LocalFree(text);
    if (msg.empty()) msg = "error " + std::to_string(code);
    return msg;
}

std::string WinFailure(const std::string& path, std::string_view what, DWORD code) {
    std::string msg = "Cannot write \"" + path + "\": ";
    msg += what;
    if (code != 0) msg += ": " + SystemMessage(code);
    return msg;
}

class Handle {
public:
    explicit Handle(HANDLE h) : m_h(h) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return m_h; }
    bool valid() const { return m_h != INVALID_HANDLE_VALUE; }
    // Closes now and reports whether the close succeeded.
    bool Close() {
        const HANDLE h = m_h;
        m_h = INVALID_HANDLE_VALUE;
        return h == INVALID_HANDLE_VALUE || ::CloseHandle(h) != 0;
    }

private:
    HANDLE m_h;
};

std::wstring RandomSuffix() {
    thread_local std::mt19937_64 rng(std::random_device{}() ^ std::uint64_t(::GetCurrentProcessId())
                                                                  << 32);
    static constexpr wchar_t kChars[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::wstring s(6, L'x');
    for (wchar_t& c : s)
        c = kChars[rng() % (std::size(kChars) - 1)];
    return s;
}

}  // namespace

// Paths are UTF-8. The data goes to a new hidden file in the target's folder, written through to
// the disk, which then replaces the target in one step: ReplaceFileW keeps the old file's
// attributes and security; a new name is moved into place with MoveFileExW. A read-only target
// is refused, as is a target another program holds open without sharing deletion; in every
// failure the old file stays as it was and the temporary file is removed.
// Writes into a device (NUL, CON, COM1, a named pipe) as it is: no temporary file, no rename.
std::string WriteStraight(const std::string& path, const Producer& produce) {
    Handle device(::CreateFileW(fs::u8path(path).c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!device.valid()) return WinFailure(path, "cannot open it for writing", ::GetLastError());
    DWORD failure = 0;
    produce([&](std::string_view data) {
        while (failure == 0 && !data.empty()) {
            const DWORD chunk = DWORD(std::min<std::size_t>(data.size(), 1u << 30));
            DWORD written = 0;
            if (!::WriteFile(device.get(), data.data(), chunk, &written, nullptr) || written == 0)
                failure = ::GetLastError() != 0 ? ::GetLastError() : ERROR_WRITE_FAULT;
            data.remove_prefix(written);
        }
    });
    if (failure != 0) return WinFailure(path, "writing failed", failure);
    return {};
}

std::string WriteFileAtomically(const std::string& path, const Producer& produce) {
    if (path.empty()) return "Cannot write a file without a name";
    if (!NonRegularInputProblem(path).empty()) return WriteStraight(path, produce);
    const fs::path target = fs::u8path(path);
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Failure(path, "it is a folder", 0);
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY))
        return Failure(path, "it is read-only", 0);
    if (exists) {
        // Another program's handle that does not share deletion keeps the file from being
        // replaced: found out before anything is written (a failed ReplaceFileW may leave a
        // file of its own behind).
        Handle probe(::CreateFileW(target.c_str(), DELETE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!probe.valid())
            return WinFailure(path, "cannot replace it (is it open in another program?)",
                              ::GetLastError());
    }

    fs::path dir = target.parent_path();
    if (dir.empty()) dir = L".";
    const std::wstring base = target.filename().wstring();
    fs::path tmp;
    HANDLE created = INVALID_HANDLE_VALUE;
    DWORD code = 0;
    for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
        tmp = dir / (L"." + base + L"." + RandomSuffix() + L".tmp");
        created = ::CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_WRITE_THROUGH, nullptr);
        code = ::GetLastError();
        if (created == INVALID_HANDLE_VALUE && code != ERROR_FILE_EXISTS &&
            code != ERROR_ALREADY_EXISTS)
            break;
    }
    Handle file(created);
    if (!file.valid()) return WinFailure(path, "cannot create a file in its folder", code);
    const auto fail = [&](std::string_view what, DWORD err) {
        file.Close();
        ::DeleteFileW(tmp.c_str());
        return WinFailure(path, what, err);
    };

    DWORD failure = 0;
    try {
        produce([&](std::string_view data) {
            while (failure == 0 && !data.empty()) {
                const DWORD chunk = DWORD(std::min<std::size_t>(data.size(), 1u << 30));
                DWORD written = 0;
                if (!::WriteFile(file.get(), data.data(), chunk, &written, nullptr)) {
                    failure = ::GetLastError();
                    if (failure == 0) failure = ERROR_WRITE_FAULT;
                    break;
                }
                data.remove_prefix(written);
            }
        });
    } catch (...) {
        fail("writing failed", 0);
        throw;
    }
    if (failure != 0) return fail("writing failed", failure);
    if (!::FlushFileBuffers(file.get())) return fail("writing failed", ::GetLastError());
    if (!file.Close()) return fail("writing failed", ::GetLastError());

    // Hidden while it was being written; a replaced file keeps the old one's attributes.
    ::SetFileAttributesW(tmp.c_str(), exists ? attributes : FILE_ATTRIBUTE_NORMAL);
    if (exists && ::ReplaceFileW(target.c_str(), tmp.c_str(), nullptr,
                                 REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return {};
    // A new name, or a file system where ReplaceFileW cannot work: a plain replacing move.
    if (::MoveFileExW(tmp.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    code = ::GetLastError();
    ::DeleteFileW(tmp.c_str());
    if (code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED ||
        code == ERROR_LOCK_VIOLATION || code == ERROR_UNABLE_TO_REMOVE_REPLACED)
        return WinFailure(path, "cannot replace it (is it open in another program?)", code);
    return WinFailure(path, "cannot replace it", code);
}

InterruptsWaitForWrites::InterruptsWaitForWrites() = default;
InterruptsWaitForWrites::~InterruptsWaitForWrites() = default;

#endif

std::string WriteFileAtomically(const std::string& path, std::string_view data) {
    return WriteFileAtomically(path, std::span<const std::string_view>(&data, 1));
}

std::string WriteFileAtomically(const std::string& path, std::span<const std::string_view> parts) {
    return WriteFileAtomically(path, [parts](const PutData& put) {
        for (std::string_view part : parts)
            put(part);
    });
}

}  // namespace pictoma
