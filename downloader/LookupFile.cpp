/*
 * Loads a lookup file whole into memory, then serves reads from that copy through the LookupFile
 * interface. Anything that is not a regular file, or that is larger than the limit, is refused
 * with a reason that names the path. DetectLineEnds, FindLongLine and CountRecords each rewind the
 * file, scan it block by block and rewind it again, so they can run in any order before sending.
 * Each scan stops at an empty or failed read.
 */
#include "LookupFile.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "Protocol.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include "InputFile.h"
#include "PathText.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vantrel {

std::unique_ptr<DiskLookupFile> DiskLookupFile::Open(const std::string& path, std::uint64_t limit) {
    // The reason is dropped; a null file means a refusal that OpenWithReason would have described.
    return OpenWithReason(path, limit).file;
}

namespace {

// "64 MiB" for whole mebibytes, else the bytes.
std::string SizeText(std::uint64_t bytes) {
    // Example: 64 << 20 bytes gives "64 MiB", and 1000 bytes gives "1000 bytes".
    if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

LookupFileOpening DiskLookupFile::OpenWithReason(const std::string& path, std::uint64_t limit) {
    LookupFileOpening opening;
    // Every refusal returns with opening.file still null, so callers tell success from failure by
    // the file alone.
    const auto refuse = [&](const std::string& reason) {
        opening.reason = reason;
        return std::move(opening);
    };
#ifdef _WIN32
    // A folder cannot be opened at all, and a device name (CON, COM1) would be read as a stream:
    // both are refused by name first.
    const DWORD attributes = ::GetFileAttributesW(pictoma::PathFromText(path).c_str());
    if ((attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) ||
        !pictoma::NonRegularInputProblem(path).empty())
        return refuse(path + " is not a regular file");
    // _SH_DENYRW keeps other programs from opening the file while it is read. The attribute check
    // above goes by name; the stat below checks the open stream.
    std::FILE* f = _wfsopen(pictoma::PathFromText(path).c_str(), L"rb", _SH_DENYRW);
    if (!f) return refuse(path + ": " + std::strerror(errno));
    struct _stat64 st {};
    if (_fstat64(_fileno(f), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
        std::fclose(f);
        return refuse(path + " is not a regular file");
    }
#else
    // Without O_NONBLOCK, opening a FIFO waits for a writer, forever if none comes; the type is
    // checked on the descriptor itself so that nothing can swap the file in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return refuse(path + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(path + " is not a regular file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        // errno is saved first because close may overwrite it.
        const int error = errno;
        ::close(fd);
        return refuse(path + ": " + std::strerror(error));
    }
#endif
    // From here on the stream is closed on every return, whether a refusal or a success.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(f, std::fclose);
    const std::string tooLarge =
        path + " is larger than " + SizeText(limit) + ", the largest lookup file Vantrel sends";
    // This is an early refusal on the reported size, before anything is read. Example: a 65 MiB
    // file against the 64 MiB default is refused here.
    if (st.st_size > 0 && std::uint64_t(st.st_size) > limit) return refuse(tooLarge);
    // Read to the end rather than to the size seen above: the file may grow meanwhile, and the
    // limit holds for what is read.
    std::string content;
    content.reserve(std::size_t(st.st_size > 0 ? st.st_size : 0));
    std::array<char, 1 << 16> block{};
    for (;;) {
        const std::size_t n = std::fread(block.data(), 1, block.size(), f);
        if (n == 0) break;
        // The limit is checked before appending, so content never grows past it, even when the
        // file grew after the stat.
        if (content.size() + n > limit) return refuse(tooLarge);
        content.append(block.data(), n);
    }
    // fread returns 0 both at the end and on an error, and ferror tells the two apart. EIO is
    // named when errno holds no code.
    if (std::ferror(f)) return refuse(path + ": " + std::strerror(errno ? errno : EIO));
    opening.file.reset(new DiskLookupFile(std::move(content)));
    return opening;
}

std::uint64_t DiskLookupFile::Size() {
    return content_.size();
}

// Reading at the end gives 0, which callers take as the end of the file; reading from memory never
// fails.
std::optional<std::size_t> DiskLookupFile::Read(std::span<std::uint8_t> into) {
    const std::size_t n = std::min(into.size(), content_.size() - position_);
    std::copy_n(content_.begin() + std::ptrdiff_t(position_), n, into.begin());
    position_ += n;
    return n;
}

void DiskLookupFile::Rewind() {
    position_ = 0;
}

// The loop stops at the first block holding a CR, because one CR decides Cr; an LF is remembered
// across blocks. Example: "a\nb\n" gives Lf, "a\r\nb\r\n" gives Cr, and an empty file gives Cr.
LineEnds DetectLineEnds(LookupFile& file) {
    file.Rewind();
    std::array<std::uint8_t, kFileBlockSize> block{};
    bool lf = false;
    bool cr = false;
    while (!cr) {
        const std::optional<std::size_t> got = file.Read(block);
        if (!got || *got == 0) break;
        const auto bytes = std::span(block).first(*got);
        cr = std::find(bytes.begin(), bytes.end(), kCr) != bytes.end();
        lf = lf || std::find(bytes.begin(), bytes.end(), kLf) != bytes.end();
    }
    file.Rewind();
    return lf && !cr ? LineEnds::Lf : LineEnds::Cr;
}

// length counts the bytes since the last line end, skipping LF. In Lf mode the LF is the end byte
// and resets the count. The byte that makes length kMaxLineBytes + 1 marks the current line as too
// long.
std::uint64_t FindLongLine(LookupFile& file, LineEnds ends) {
    const std::uint8_t end = ends == LineEnds::Lf ? kLf : kCr;
    file.Rewind();
    std::array<std::uint8_t, kFileBlockSize> block{};
    std::uint64_t line = 1;
    std::size_t length = 0;
    std::uint64_t found = 0;
    while (found == 0) {
        const std::optional<std::size_t> got = file.Read(block);
        if (!got || *got == 0) break;
        // Testing found here stops the scan at the first long line, even in the middle of a block.
        for (std::size_t i = 0; i < *got && found == 0; ++i) {
            if (block[i] == end) {
                ++line;
                length = 0;
            } else if (block[i] != kLf && ++length > kMaxLineBytes) {
                found = line;
            }
        }
    }
    file.Rewind();
    return found;
}

std::uint64_t CountRecords(LookupFile& file, LineEnds ends) {
    const std::uint8_t end = ends == LineEnds::Lf ? kLf : kCr;
    file.Rewind();
    std::array<std::uint8_t, kFileBlockSize> block{};
    std::uint64_t records = 0;
    // Example: "a\rb" and "a\rb\r" both give 2. "a\r\n" gives 1, since an LF never opens a record.
    // "\r\r" gives 2, and an empty file gives 0.
    bool open = false;  // bytes of a record that no line end has ended yet
    for (;;) {
        const std::optional<std::size_t> got = file.Read(block);
        if (!got || *got == 0) break;
        for (std::size_t i = 0; i < *got; ++i) {
            if (block[i] == end) {
                ++records;
                open = false;
            } else if (block[i] != kLf) {
                open = true;
            }
        }
    }
    file.Rewind();
    return records + (open ? 1 : 0);
}

}  // namespace vantrel
