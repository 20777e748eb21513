// Windows-only: the writer's Windows road (ReplaceFileW / MoveFileExW), run under Wine on Linux.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "AtomicFile.h"
#include "PathText.h"

namespace pictoma {
namespace {

namespace fs = std::filesystem;

// Reads the file in binary mode, so the bytes come back exactly as they are stored, with no
// newline translation.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts only the folder's direct entries. The tests use this count to show that no temporary file
// was left beside the target.
std::size_t Entries(const fs::path& dir) {
    return std::size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

class AtomicFileWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder and a file named outside any ANSI code page, as held by the program: UTF-8.
        dir = fs::path(::testing::TempDir()) / fs::path(u8"atomic_Ordner ß_");
        // The process id keeps this folder apart from folders made by other test processes running
        // at the same time.
        dir += std::to_wstring(::GetCurrentProcessId());
        // Removes anything left by an earlier run that had the same process id, so each test
        // starts with an empty folder.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // Resets every entry's attributes first, because Windows refuses to delete read-only files
        // and remove_all would then fail.
        for (const auto& e : fs::recursive_directory_iterator(dir))
            ::SetFileAttributesW(e.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(AtomicFileWindows, WritesBytesExactlyUnderANonAsciiNameAndLeavesNothingElse) {
    const fs::path target = dir / fs::path(u8"图片 ü.txt");
    const std::string name = TextFromPath(target);
    // The length is given explicitly so that the string keeps the embedded NUL byte and the Ctrl+Z
    // byte after it.
    const std::string data("a\r\nb\n\0c\x1a", 8);  // no newline translation, no end at Ctrl+Z
    // Writing a longer text first shows that the second, shorter write leaves none of the old
    // bytes behind.
    EXPECT_EQ(WriteFileAtomically(name, "a much longer old content that must vanish entirely"), "");
    EXPECT_EQ(WriteFileAtomically(name, data), "");
    EXPECT_EQ(Slurp(target), data);
    // Exactly one entry means the temporary file used for the replacement did not stay in the
    // folder.
    EXPECT_EQ(Entries(dir), 1u);
}

TEST_F(AtomicFileWindows, AReplacedFileKeepsItsAttributes) {
    const fs::path target = dir / "kept.txt";
    std::ofstream(target) << "old";
    ASSERT_TRUE(
        ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(WriteFileAtomically(TextFromPath(target), "new"), "");
    EXPECT_EQ(Slurp(target), "new");
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    // Streaming the raw attribute value prints it when the check fails.
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN) << attributes;
    EXPECT_EQ(Entries(dir), 1u);
}

// Each refusal names the file, keeps the old one whole and leaves no temporary file behind.
TEST_F(AtomicFileWindows, RefusalsKeepTheOldFile) {
    const fs::path readOnly = dir / fs::path(u8"nur lesen ß.txt");
    std::ofstream(readOnly) << "old";
    // A read-only target must be refused. The message has to name the file and say why.
    ASSERT_TRUE(::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    std::string err = WriteFileAtomically(TextFromPath(readOnly), "new");
    EXPECT_NE(err.find(TextFromPath(readOnly)), std::string::npos) << err;
    EXPECT_NE(err.find("read-only"), std::string::npos) << err;
    EXPECT_EQ(Slurp(readOnly), "old");

    // Passing the folder itself as the target must be refused with its own message.
    err = WriteFileAtomically(TextFromPath(dir), "x");
    EXPECT_NE(err.find("it is a folder"), std::string::npos) << err;
    // A missing parent folder gives some error; its wording is not checked.
    EXPECT_NE(WriteFileAtomically(TextFromPath(dir / "no" / "such.txt"), "x"), "");
    EXPECT_EQ(WriteFileAtomically("", "x"), "Cannot write a file without a name");
    // The single entry left is the read-only file, so none of the failed writes created anything.
    EXPECT_EQ(Entries(dir), 1u);
}

TEST_F(AtomicFileWindows, ATargetHeldOpenByAnotherProgramIsNotReplacedUntilItIsClosed) {
    const fs::path target = dir / "held.txt";
    std::ofstream(target) << "old";
    // Another program's handle that does not share deletion: the file cannot be replaced.
    HANDLE held = ::CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The write runs while the handle is still open. The handle is closed right after, so the
    // retry below finds the file free.
    const std::string err = WriteFileAtomically(TextFromPath(target), "new");
    ::CloseHandle(held);
    EXPECT_NE(err.find("held.txt"), std::string::npos) << err;
    EXPECT_EQ(Slurp(target), "old");
    EXPECT_EQ(Entries(dir), 1u);

    EXPECT_EQ(WriteFileAtomically(TextFromPath(target), "new"), "");
    EXPECT_EQ(Slurp(target), "new");
}

TEST_F(AtomicFileWindows, ADeviceIsWrittenIntoNotReplaced) {
    const fs::path before = fs::current_path();
    // Moves into the test folder so that a file wrongly made under the name NUL would land there
    // and be counted.
    fs::current_path(dir);
    // NUL is the Windows null device. Writing into it succeeds and the data is discarded.
    EXPECT_EQ(WriteFileAtomically("NUL", "discarded"), "");
    fs::current_path(before);
    // Zero entries show that neither a temporary file nor a real file was made for the device.
    EXPECT_EQ(Entries(dir), 0u);
}

TEST_F(AtomicFileWindows, AFailingProducerKeepsTheOldFile) {
    const fs::path target = dir / "produced.txt";
    std::ofstream(target) << "old";
    // The producer writes part of the text and then throws. The exception leaves
    // WriteFileAtomically as std::runtime_error, and the old content stays.
    EXPECT_THROW(WriteFileAtomically(TextFromPath(target),
                                     [](const PutData& put) {
                                         put("first");
                                         throw std::runtime_error("made no more");
                                     }),
                 std::runtime_error);
    EXPECT_EQ(Slurp(target), "old");
    // Each put call appends its piece, so "one " followed by "two" gives "one two".
    EXPECT_EQ(WriteFileAtomically(TextFromPath(target),
                                  [](const PutData& put) {
                                      put("one ");
                                      put("two");
                                  }),
              "");
    EXPECT_EQ(Slurp(target), "one two");
}

}  // namespace
}  // namespace pictoma
