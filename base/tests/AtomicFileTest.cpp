// Linux/POSIX-only: forks, FIFOs, device nodes and file modes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <csignal>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AtomicFile.h"

namespace pictoma {
namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so CR LF pairs and zero bytes come back unchanged.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class AtomicFile : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder per process id, so two runs of the suite at once do not share one; it is
        // removed first in case a killed run left it behind.
        dir = fs::path(::testing::TempDir()) / ("atomic_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(AtomicFile, WritesBytesExactlyAndReplacesAWholeFile) {
    const fs::path target = dir / "out.txt";
    std::ofstream(target) << "a much longer old content that must vanish entirely";
    // The length is given explicitly so that the embedded zero byte is kept and the comparison can
    // show any text translation.
    const std::string data("a\r\nb\0c", 6);
    EXPECT_EQ(WriteFileAtomically(target.string(), data), "");
    EXPECT_EQ(Slurp(target), data);
    // One entry means the temporary file was renamed onto the target, not left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(AtomicFile, FailureNamesTheFileAndKeepsTheOldOne) {
    // A name so long that no temporary file can be made beside it fails even for root; for other
    // users a read-only folder fails too.
    std::vector<fs::path> targets = {dir / std::string(250, 'k')};
    if (::geteuid() != 0) targets.push_back(dir / "ro" / "keep.txt");
    fs::create_directories(dir / "ro");
    for (const fs::path& target : targets) {
        std::ofstream(target) << "old";
        // The folder is made read-only only after the old content is written, and opened again at
        // the end of each pass, so that the next target and TearDown can still work in it.
        fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
        const std::string err = WriteFileAtomically(target.string(), "new");
        // The message has to contain the full target path, not just some error text.
        EXPECT_NE(err.find(target.string()), std::string::npos) << err;
        EXPECT_EQ(Slurp(target), "old");
        fs::permissions(dir / "ro", fs::perms::owner_all);
    }
}

// Counts only the folder's own entries, not those in subfolders.
std::size_t Entries(const fs::path& dir) {
    return std::size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Pieces made while writing land in order; a piece that cannot be written (the file size limit
// of a child process) fails the whole write, the pieces after it go nowhere, and the old file
// stays.
TEST_F(AtomicFile, ProducedPiecesAreWrittenInOrderAndAFailedOneKeepsTheOldFile) {
    const fs::path target = dir / "made.pbm";
    const std::string big(1 << 20, 'x');
    EXPECT_EQ(WriteFileAtomically(target.string(),
                                  [&](const PutData& put) {
                                      put("P4\n");
                                      put(big);
                                      put("");
                                      put("end");
                                  }),
              "");
    // The empty piece adds nothing, so the three other pieces appear back to back.
    EXPECT_EQ(Slurp(target), "P4\n" + big + "end");

    std::ofstream(target) << "old";
    // The file size limit and the ignored SIGXFSZ are set in a child, so they never reach the test
    // process itself.
    const pid_t child = ::fork();
    if (child == 0) {
        // With the signal ignored, going past the limit makes write fail with an error instead of
        // killing the child.
        std::signal(SIGXFSZ, SIG_IGN);
        // The first 3000-byte piece fits. The second piece reaches 4096 after 1096 bytes, and its
        // next write fails, so the third and fourth pieces are never written.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        int pieces = 0;
        const std::string err = WriteFileAtomically(target.string(), [&](const PutData& put) {
            for (int i = 0; i < 4; ++i, ++pieces)
                put(std::string(3000, 'n'));
        });
        // pieces == 4 shows that produce still runs to its end while put does nothing. One entry
        // shows that the temporary file is gone.
        const bool ok = err.find("writing failed") != std::string::npos && pieces == 4 &&
                        Slurp(target) == "old" && Entries(dir) == 1;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Slurp(target), "old");
}

TEST_F(AtomicFile, SymbolicLinksAreFollowedAndStayLinks) {
    fs::create_directories(dir / "real");
    std::ofstream(dir / "real" / "target.txt") << "old";
    // Two links deep, the second relative to its own folder; and one whose target is missing.
    fs::create_symlink("real/target.txt", dir / "first");
    fs::create_symlink(dir / "first", dir / "second");
    fs::create_symlink("real/new.txt", dir / "dangling");

    EXPECT_EQ(WriteFileAtomically((dir / "second").string(), "new"), "");
    EXPECT_EQ(WriteFileAtomically((dir / "dangling").string(), "made"), "");
    EXPECT_TRUE(fs::is_symlink(dir / "first"));
    EXPECT_TRUE(fs::is_symlink(dir / "second"));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
    EXPECT_EQ(Slurp(dir / "real" / "target.txt"), "new");
    EXPECT_EQ(Slurp(dir / "real" / "new.txt"), "made");
    EXPECT_EQ(Entries(dir / "real"), 2u);  // no temporary file beside the targets

    // A link to itself. ResolveLinks gives up after 40 hops with ELOOP, so the write must fail.
    fs::create_symlink("loop", dir / "loop");
    EXPECT_NE(WriteFileAtomically((dir / "loop").string(), "x"), "");
}

TEST_F(AtomicFile, AFifoIsWrittenIntoNotReplaced) {
    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO for writing blocks until a reader opens it, so the reader runs on its own
    // thread.
    std::thread reader([&] { received = Slurp(fifo); });
    EXPECT_EQ(WriteFileAtomically(fifo.string(), "through the pipe"), "");
    reader.join();
    EXPECT_EQ(received, "through the pipe");
    // Still a FIFO and still the only entry: nothing was renamed over it.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(Entries(dir), 1u);
}

TEST_F(AtomicFile, ADeviceIsWrittenIntoNotReplaced) {
    if (::geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
    // Our own node of the null device, inside the scratch folder.
    const fs::path node = dir / "null";
    ASSERT_EQ(::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    EXPECT_EQ(WriteFileAtomically(node.string(), "discarded"), "");
    EXPECT_TRUE(fs::is_character_file(node));
    EXPECT_EQ(Entries(dir), 1u);
}

TEST_F(AtomicFile, AReplacedFileKeepsItsModeOwnerAndGroup) {
    const fs::path target = dir / "kept.txt";
    std::ofstream(target) << "old";
    // The kept mode is checked against this value after the write.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const bool root = ::geteuid() == 0;
    // Only root may give a file arbitrary owner and group ids, so those are set and checked only
    // then.
    if (root) {
        ASSERT_EQ(::chown(target.c_str(), 1234, 5678), 0);
    }
    EXPECT_EQ(WriteFileAtomically(target.string(), "new"), "");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 5678u);
    }
    EXPECT_EQ(Slurp(target), "new");
}

TEST_F(AtomicFile, AnInterruptedWriteLeavesNoTemporaryFile) {
    const fs::path target = dir / "big.bin";
    // 64 MiB makes each write last long enough for the signal to arrive during one.
    const std::string data(64 << 20, 'z');
    // Different delays let the signal land at different points of the write loop.
    for (int delayMs : {0, 5, 20}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child loops forever, so only the signal can end it.
            for (;;)
                WriteFileAtomically(target.string(), data);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(child, SIGINT);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The held signal must still end the process once the write is over.
        EXPECT_TRUE(WIFSIGNALED(status));
        for (const auto& e : fs::directory_iterator(dir)) {
            // Anything else would be a leftover temporary file, whose name starts with a dot.
            EXPECT_EQ(e.path().filename(), "big.bin") << "left behind: " << e.path();
            // The target, when present, must be whole: a completed write replaced it entirely.
            EXPECT_EQ(e.file_size(), data.size());
        }
    }
}

// Writers on several threads: an interrupt, whichever thread the kernel hands it to, ends the
// process by that signal between writes, never leaving a temporary file.
TEST_F(AtomicFile, AnInterruptWithWritersOnSeveralThreadsEndsTheProcessBetweenWrites) {
    const std::string data(16 << 20, 'y');
    for (int delayMs : {0, 10, 40}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(20);  // a swallowed signal fails the test by SIGALRM instead of hanging it
            // Made before the writer threads start, so they inherit the blocked signals and only
            // the taker thread receives SIGINT.
            const InterruptsWaitForWrites interrupts;
            std::vector<std::thread> writers;
            for (int t = 0; t < 3; ++t)
                writers.emplace_back([&, t] {
                    for (;;)
                        WriteFileAtomically((dir / ("w" + std::to_string(t))).string(), data);
                });
            // The joins never return. The process ends only when the taker thread raises the
            // signal again.
            for (std::thread& w : writers)
                w.join();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(child, SIGINT);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        // The taker restores the default action and raises the same signal, so the status shows
        // SIGINT, not SIGALRM.
        EXPECT_EQ(WTERMSIG(status), SIGINT);
        for (const auto& e : fs::directory_iterator(dir)) {
            // Temporary names begin with "." followed by the base name, so a first character other
            // than 'w' means one was left behind.
            EXPECT_EQ(e.path().filename().string().substr(0, 1), "w") << "left: " << e.path();
            EXPECT_EQ(e.file_size(), data.size());
        }
    }
}

TEST_F(AtomicFile, MissingFolderOrAFolderAsTargetFails) {
    // Fails because the folder that would hold the temporary file cannot be opened.
    EXPECT_NE(WriteFileAtomically((dir / "no/such/file.txt").string(), "x"), "");
    const std::string err = WriteFileAtomically(dir.string(), "x");
    EXPECT_NE(err.find("it is a folder"), std::string::npos) << err;
    // The folder given as the target is refused and left in place.
    EXPECT_TRUE(fs::is_directory(dir));
}

}  // namespace
}  // namespace pictoma
