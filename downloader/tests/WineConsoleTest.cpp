// Linux/POSIX-only: fork, pipes and a pseudo-terminal, driving the Windows program under Wine.
// vantrel.exe in console mode, end to end: Wine maps the port COM7 to a pseudo-terminal on whose
// far side the simulated terminal answers. Runs when VANTREL_WINDOWS_EXE names the program and
// WINEPREFIX a prepared Wine prefix (scripts/test.sh sets both); skipped otherwise.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PtyTerminal.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

struct Outcome {
    int status = -1;
    std::string err;
};

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

class WineConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = Variable("VANTREL_WINDOWS_EXE");
        prefix_ = Variable("WINEPREFIX");
        if (program_.empty() || prefix_.empty())
            GTEST_SKIP() << "VANTREL_WINDOWS_EXE and WINEPREFIX are not both set";
        dir_ = fs::temp_directory_path() / ("vantrel-wine-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
        if (!prefix_.empty()) fs::remove(fs::path(prefix_) / "dosdevices" / "com7");
    }

    // Wine opens the Unix device behind a COM name through the prefix's dosdevices links.
    void MapCom7(const std::string& device) {
        const fs::path link = fs::path(prefix_) / "dosdevices" / "com7";
        fs::remove(link);
        fs::create_symlink(device, link);
    }

    std::string Lookup(const std::string& content) {
        std::ofstream(dir_ / "shop.txt", std::ios::binary) << content;
        return "shop.txt";
    }

    // Runs vantrel.exe in the scratch folder under Wine with `args`; standard input is `input`.
    // Killed when it has not ended within two minutes (a hang must not stop the test run).
    Outcome Run(const std::vector<std::string>& args, const std::string& input = "") {
        int in[2], err[2];
        if (::pipe(in) != 0 || ::pipe(err) != 0) return {};
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(err[1], 2);
            ::close(in[1]);
            ::close(err[0]);
            if (::chdir(dir_.c_str()) != 0) ::_exit(126);
            ::setenv("VANTREL_CONSOLE", "1", 1);
            ::setenv("WINEDEBUG", "-all", 1);
            ::unsetenv("VANTREL_LOG");
            const std::string wine = "/usr/lib/wine/wine64";
            std::vector<char*> argv{const_cast<char*>(wine.c_str()),
                                    const_cast<char*>(program_.c_str())};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(wine.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(err[1]);
        [[maybe_unused]] ssize_t w = ::write(in[1], input.data(), input.size());
        ::close(in[1]);
        Outcome outcome;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        char buf[512];
        for (;;) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ADD_FAILURE() << "vantrel.exe did not end";
                break;
            }
            pollfd p{err[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = ::read(err[0], buf, sizeof buf);
            if (n <= 0) break;
            outcome.err.append(buf, std::size_t(n));
        }
        ::close(err[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Standard error is in text mode on Windows: CR LF line ends.
        std::erase(outcome.err, '\r');
        return outcome;
    }

    std::string program_, prefix_;
    fs::path dir_;
};

TEST_F(WineConsoleTest, SendsTheWholeFileOnAComPortAndLogsIt) {
    fake::PtyTerminal terminal;
    MapCom7(terminal.Device());
    terminal.Start();
    const Outcome run =
        Run({"--device", "COM7", "--log", "run.log", Lookup("AB\r\nCD\r\nEF") + ",1,5,0"});
    terminal.Stop();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(terminal.Lines(), ElementsAre("AB", "CD", "EF"));
    EXPECT_EQ(terminal.BadChecksums(), 0);
    EXPECT_THAT(terminal.Speeds(), ::testing::Each(9600u));
    EXPECT_TRUE(terminal.LineWasRaw());
    EXPECT_THAT(run.err, HasSubstr("Vantrel File: Downloaded completely!\n"));
    std::ifstream log(dir_ / "run.log", std::ios::binary);
    const std::string logged{std::istreambuf_iterator<char>(log), {}};
    EXPECT_THAT(logged, HasSubstr("vantrel "));
}

TEST_F(WineConsoleTest, ASilentTerminalAndAMissingPortAreReportedAsOnLinux) {
    fake::PtyTerminal silent;
    MapCom7(silent.Device());
    silent.Start([](int, const std::string&, bool) { return std::string(); });  // never answers
    const Outcome run = Run({"--no-retry", "--device", "COM7", Lookup("AB\r\n")});
    silent.Stop();
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr("Vantrel File: Terminal is not ready!\nNo \"ACK\" to 3 "
                                   "handshakes from the terminal on COM7"));
    EXPECT_THAT(silent.Frames(), ::testing::Not(IsEmpty()));

    const Outcome noPort = Run({"--device", "COM9", Lookup("AB\r\n")});
    EXPECT_EQ(noPort.status, 3) << noPort.err;
    EXPECT_THAT(noPort.err, HasSubstr("Vantrel File: Can't open the COM port!\n"));

    const Outcome noFile = Run({"--device", "COM7", "none.txt"});
    EXPECT_EQ(noFile.status, 2) << noFile.err;
}

}  // namespace
}  // namespace vantrel
