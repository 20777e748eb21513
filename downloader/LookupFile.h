#pragma once
// The lookup file as it was when it was chosen: read whole into memory before the first frame,
// so that what is sent (and sent again on a retry) is that file even when it is rewritten
// meanwhile. Also how its lines end and the check that every line fits a record.

#include <cstdint>
#include <memory>
#include <string>

#include "Link.h"

namespace vantrel {

// The largest lookup file that is sent: a terminal's whole memory is far less, and the file is
// held in memory for the whole run.
inline constexpr std::uint64_t kMaxLookupFileBytes = std::uint64_t(64) << 20;

class DiskLookupFile;

// An opened lookup file, or why it could not be opened ("shop.txt is not a regular file").
struct LookupFileOpening {
    std::unique_ptr<DiskLookupFile> file;
    std::string reason;
};

class DiskLookupFile final : public LookupFile {
public:
    // Reads an existing regular file whole (on Windows without sharing while it is read) and
    // closes it; null when it cannot. A FIFO, a device or a folder is refused at once, without
    // waiting for a writer, and so is a file larger than `limit` bytes.
    static std::unique_ptr<DiskLookupFile> Open(const std::string& path,
                                                std::uint64_t limit = kMaxLookupFileBytes);
    // The same, with the reason of a refusal, naming the file.
    static LookupFileOpening OpenWithReason(const std::string& path,
                                            std::uint64_t limit = kMaxLookupFileBytes);

    // The size of the copy in memory: it never changes.
    std::uint64_t Size() override;
    std::optional<std::size_t> Read(std::span<std::uint8_t> into) override;
    void Rewind() override;

private:
    explicit DiskLookupFile(std::string content) : content_(std::move(content)) {}
    std::string content_;
    std::size_t position_ = 0;
};

// How the lines of a lookup file end.
enum class LineEnds {
    Cr,  // CR ends a line, LF is ignored
    Lf,  // the file holds no CR at all: each LF ends a line (a text file made on Linux)
};

// Lf for a file that holds at least one LF and no CR byte; Cr otherwise. Reads the file from
// its start and leaves it at its start.
LineEnds DetectLineEnds(LookupFile& file);

// The number (counted from 1) of the first line with more bytes than a record holds, or 0 when
// every line fits. LF bytes are never counted: they are either line ends or not sent. Reads the
// file from its start and leaves it at its start; a failed read ends the scan.
std::uint64_t FindLongLine(LookupFile& file, LineEnds ends);

// The number of records the file makes: one per line end, and one for a last line without one.
// Reads the file from its start and leaves it at its start; a failed read ends the count.
std::uint64_t CountRecords(LookupFile& file, LineEnds ends);

}  // namespace vantrel
