/*
 * Checks the code that measures and opens lookup files, and the mapping of port names to devices.
 * FindLongLine, DetectLineEnds and CountRecords run over in-memory fakes. DiskLookupFile runs over
 * real files in a temporary folder per test, and DeviceForPort runs against environment variables.
 * The line checks rest on one rule: a file with any CR ends its lines at CR and drops every LF,
 * while a file with no CR ends its lines at LF. Each scan must also leave the file rewound to
 * offset 0 for the transfer that follows.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Fakes.h"
#include "LookupFile.h"
#include "PortDevice.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using fake::MemoryFile;

TEST(FindLongLineTest, NamesTheFirstLineARecordCannotHold) {
    const std::string fits(253, 'a');
    const std::string over(254, 'a');
    struct Case {
        std::string file;
        std::uint64_t line;
    };
    const Case cases[] = {
        {"", 0},
        {fits, 0},
        {fits + "\r\n" + fits + "\r\n", 0},
        {over, 1},
        {"x\r\n" + over + "\r\n", 2},
        {"\r\r\r" + over, 4},                                              // empty lines count
        {std::string(100, 'a') + "\n" + std::string(153, 'a') + "\r", 0},  // LF is never sent
        {"a\nb\n\r" + over, 2},  // nor is it a line end where a CR is
        // Without any CR, LF ends the lines.
        {"a\nb\n" + over, 3},
        {fits + "\n" + fits + "\n", 0},
    };
    for (const Case& c : cases) {
        MemoryFile file(c.file);
        // Starting away from offset 0 checks that both scans read from the beginning and rewind
        // afterwards. The modulo keeps the offset inside the file: an empty file gives 7 % 1 = 0,
        // and a 253-byte file gives 7.
        file.position = 7 % (c.file.size() + 1);
        // The file size is streamed into the failure message, because the contents of the cases
        // are too long to print usefully.
        EXPECT_EQ(FindLongLine(file, DetectLineEnds(file)), c.line) << c.file.size();
        EXPECT_EQ(file.position, 0u);
    }
}

// An empty file is reported as CR with 0 records. A file without any line end is one record. With
// LF ends, the trailing "\n" of "one\ntwo\nthree\n" adds no fourth record, while "\n\n" gives two
// empty ones. In the 300-byte case, the CR after the first 300 bytes makes the file CR-ended, and
// the 300 LFs that follow add nothing, so the count is 1.
TEST(LineEndsTest, LfEndsLinesOnlyInAFileWithoutAnyCr) {
    struct Case {
        std::string file;
        LineEnds ends;
        std::uint64_t records;
    };
    const Case cases[] = {
        {"one\ntwo\nthree\n", LineEnds::Lf, 3},
        {"one\ntwo\nthree", LineEnds::Lf, 3},
        {"\n\n", LineEnds::Lf, 2},
        {"one\r\ntwo\r\n", LineEnds::Cr, 2},
        {"one\ntwo\nthree\r", LineEnds::Cr, 1},  // a single CR anywhere: LF is ignored
        {std::string(300, 'x') + "\r" + std::string(300, '\n'), LineEnds::Cr, 1},
        {"one", LineEnds::Cr, 1},
        {"", LineEnds::Cr, 0},
    };
    for (const Case& c : cases) {
        MemoryFile file(c.file);
        EXPECT_EQ(DetectLineEnds(file), c.ends) << c.file;
        EXPECT_EQ(CountRecords(file, c.ends), c.records) << c.file;
        // Counting must also rewind, since the same file object is handed to the transfer
        // afterwards.
        EXPECT_EQ(file.position, 0u);
    }
}

class DiskFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed and the test name go into the folder name, so runs with different seeds
        // and different tests each get a folder of their own.
        dir_ =
            fs::temp_directory_path() /
            ("vantrel-file-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(DiskFileTest, ReadsSizesAndRewinds) {
    const fs::path path = dir_ / "shop.txt";
    // Binary mode keeps "\r\n" as two bytes on every platform, which is why the size comes to 5.
    std::ofstream(path, std::ios::binary) << "AB\r\nC";
    auto file = DiskLookupFile::Open(path.string());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Size(), 5u);
    std::array<std::uint8_t, 8> buf{};
    // Read returns the number of bytes it got; the second call returns 0 because the first one
    // already reached the end.
    EXPECT_EQ(file->Read(buf), 5u);
    EXPECT_EQ(file->Read(buf), 0u);
    file->Rewind();
    // The span limits the read to its own length, so only "AB" is taken after the rewind.
    EXPECT_EQ(file->Read(std::span(buf).first(2)), 2u);
    EXPECT_EQ(buf[1], 'B');
}

// What is sent is the file as it was opened: rewriting it in place, truncating or removing it
// afterwards changes nothing, also after a rewind (a retry).
TEST_F(DiskFileTest, ContentIsTakenWholeWhenOpened) {
    const fs::path path = dir_ / "shop.txt";
    std::ofstream(path, std::ios::binary) << "ITEM1\r\nITEM2\r\n";
    auto file = DiskLookupFile::Open(path.string());
    ASSERT_NE(file, nullptr);
    // The first four bytes are overwritten in place, then the file is truncated to 3 bytes, then
    // removed; the object opened earlier must show none of these changes.
    std::fstream(path, std::ios::binary | std::ios::in | std::ios::out) << "ITEX";
    fs::resize_file(path, 3);
    fs::remove(path);
    for (int pass = 0; pass < 2; ++pass) {
        std::array<std::uint8_t, 32> buf{};
        // Read returns an empty optional on failure, so the value is asserted to be present before
        // it is dereferenced.
        const std::optional<std::size_t> got = file->Read(buf);
        ASSERT_TRUE(got);
        EXPECT_EQ(std::string(buf.begin(), buf.begin() + std::ptrdiff_t(*got)),
                  "ITEM1\r\nITEM2\r\n");
        // 14 bytes is two lines of five characters, each followed by CR LF.
        EXPECT_EQ(file->Size(), 14u);
        file->Rewind();
    }
}

TEST_F(DiskFileTest, FileOverTheLimitIsRefusedNamingTheLimit) {
    const std::string path = (dir_ / "big.txt").string();
    std::ofstream(path, std::ios::binary) << std::string(1025, 'x');
    // The limit is inclusive: a file of exactly 1025 bytes opens under a limit of 1025.
    EXPECT_NE(DiskLookupFile::Open(path, 1025), nullptr);
    const LookupFileOpening opening = DiskLookupFile::OpenWithReason(path, 1024);
    EXPECT_EQ(opening.file, nullptr);
    // The refusal reason names both the path and the limit that was exceeded.
    EXPECT_EQ(opening.reason,
              path + " is larger than 1024 bytes, the largest lookup file Vantrel sends");
    EXPECT_EQ(DiskLookupFile::OpenWithReason(path, 1u << 20).file->Size(), 1025u);
    // The default limit is 64 MiB, which is 67108864 bytes.
    EXPECT_EQ(kMaxLookupFileBytes, 64u << 20);
}

TEST_F(DiskFileTest, MissingFileOrFolderDoesNotOpen) {
    EXPECT_EQ(DiskLookupFile::Open((dir_ / "none.txt").string()), nullptr);
    // A folder path also yields no file, just like a path that does not exist.
    EXPECT_EQ(DiskLookupFile::Open(dir_.string()), nullptr);
}

TEST_F(DiskFileTest, AnythingButARegularFileIsRefusedAtOnceNamingIt) {
    const std::string none = (dir_ / "none.txt").string();
    // For a missing path, the reason is the path followed by the system's error text.
    EXPECT_EQ(DiskLookupFile::OpenWithReason(none).reason, none + ": No such file or directory");
    EXPECT_EQ(DiskLookupFile::OpenWithReason(dir_.string()).reason,
              dir_.string() + " is not a regular file");
#ifndef _WIN32
    // A FIFO without a writer: opening it must not wait for one.
    const std::string fifo = (dir_ / "shop.txt").string();
    // 0600 lets only the owner read and write the FIFO.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A plain blocking open of a FIFO with no writer waits for one under POSIX, so this call would
    // hang rather than fail if the type were not checked first.
    const LookupFileOpening opening = DiskLookupFile::OpenWithReason(fifo);
    EXPECT_EQ(opening.file, nullptr);
    EXPECT_EQ(opening.reason, fifo + " is not a regular file");
#endif
    const std::string good = (dir_ / "good.txt").string();
    // "AB" has no line end, so text mode writes the same two bytes on every platform.
    std::ofstream(good) << "AB";
    const LookupFileOpening ok = DiskLookupFile::OpenWithReason(good);
    ASSERT_NE(ok.file, nullptr);
    // On success the reason is empty.
    EXPECT_EQ(ok.reason, "");
    std::array<std::uint8_t, 4> buf{};
    EXPECT_EQ(ok.file->Read(buf), 2u);  // reads block as usual once open
}

#ifndef _WIN32
// COMn maps to the VANTREL_COMn variable when that variable is set and non-empty; otherwise it
// maps to /dev/ttyS with n minus 1. COM4 has an empty variable, so it falls back to /dev/ttyS3.
// Names that are not COMn pass through unchanged. The variables this test sets are unset again at
// the end, so later tests in the process do not see them.
TEST(PortDeviceTest, ComNameIsTheVariableOrTheMatchingTtyS) {
    ::unsetenv("VANTREL_COM2");
    ::setenv("VANTREL_COM3", "/dev/pts/7", 1);
    ::setenv("VANTREL_COM4", "", 1);
    EXPECT_EQ(DeviceForPort("COM1"), "/dev/ttyS0");
    EXPECT_EQ(DeviceForPort("COM2"), "/dev/ttyS1");
    EXPECT_EQ(DeviceForPort("COM3"), "/dev/pts/7");
    EXPECT_EQ(DeviceForPort("COM4"), "/dev/ttyS3");
    EXPECT_EQ(DeviceForPort("/dev/ttyUSB0"), "/dev/ttyUSB0");
    ::unsetenv("VANTREL_COM3");
    ::unsetenv("VANTREL_COM4");
}
#endif

}  // namespace
}  // namespace vantrel
