// Linux/POSIX-only: fork, pipes, file locks and a pseudo-terminal.
// The vantrel program in console mode, end to end: a real process sending to a simulated terminal
// on a pseudo-terminal, answering the retry question from its standard input.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include "PtyTerminal.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

struct Outcome {
    int status = -1;
    std::string err;
};

// How to run the program besides its arguments.
struct Launch {
    std::string device;                   // the port COM1
    std::string input;                    // standard input
    std::string out;                      // where standard output goes, when given
    std::atomic<pid_t>* child = nullptr;  // receives its process id
    std::string program = VANTREL_PROGRAM;
    // Variables set (or, with an empty value, removed) besides the console mode and COM1.
    std::vector<std::pair<std::string, std::string>> environment;
    bool holdInput = false;  // standard input stays open, without end, while it runs
    // Called about every 50 ms with what it wrote to standard error so far.
    std::function<void(const std::string& err, pid_t pid)> watch;
};

// Runs vantrel with `args` as `launch` says; kills it when it has not ended within 30 seconds.
Outcome RunProgram(const std::vector<std::string>& args, const Launch& launch) {
    int in[2], err[2];
    if (::pipe(in) != 0 || ::pipe(err) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(err[1], 2);
        ::close(in[1]);
        ::close(err[0]);
        if (!launch.out.empty()) {
            const int fd = ::open(launch.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
        }
        ::setenv("VANTREL_CONSOLE", "1", 1);
        ::setenv("VANTREL_COM1", launch.device.c_str(), 1);
        ::unsetenv("VANTREL_LOG");
        for (const auto& [name, value] : launch.environment) {
            if (value.empty()) {
                ::unsetenv(name.c_str());
            } else {
                ::setenv(name.c_str(), value.c_str(), 1);
            }
        }
        std::vector<char*> argv{const_cast<char*>(launch.program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(launch.program.c_str(), argv.data());
        ::_exit(127);
    }
    if (launch.child) *launch.child = pid;
    ::close(in[0]);
    ::close(err[1]);
    [[maybe_unused]] ssize_t w = ::write(in[1], launch.input.data(), launch.input.size());
    if (!launch.holdInput) ::close(in[1]);

    Outcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    char buf[512];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            ADD_FAILURE() << "vantrel did not end";
            break;
        }
        if (launch.watch) launch.watch(outcome.err, pid);
        pollfd p{err[0], POLLIN, 0};
        if (::poll(&p, 1, int(std::min<long long>(left.count(), 50))) <= 0) continue;
        const ssize_t n = ::read(err[0], buf, sizeof buf);
        if (n <= 0) break;
        outcome.err.append(buf, std::size_t(n));
    }
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (launch.holdInput) ::close(in[1]);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

Outcome RunProgram(const std::vector<std::string>& args, const std::string& device,
                   const std::string& input, const std::string& out = {},
                   std::atomic<pid_t>* child = nullptr) {
    Launch launch;
    launch.device = device;
    launch.input = input;
    launch.out = out;
    launch.child = child;
    return RunProgram(args, launch);
}

Outcome RunVantrel(const std::string& argument, const std::string& device,
                   const std::string& input) {
    return RunProgram({argument}, device, input);
}

std::string Content(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ConsoleRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("vantrel-console-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // A port device that does not exist, for runs that must end before they open it.
    std::string NoPort() const { return (dir_ / "no-port").string(); }
    std::string Lookup(const std::string& content) {
        const fs::path path = dir_ / "shop.txt";
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
    fs::path dir_;
    fake::PtyTerminal terminal_;
};

TEST_F(ConsoleRunTest, SendsTheFileAtTheRateOfTheCommandLine) {
    terminal_.Start();
    const Outcome run = RunVantrel(Lookup("AB\r\nCD\r\nEF"), terminal_.Device(), "");
    terminal_.Stop();
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(terminal_.Lines(), ElementsAre("AB", "CD", "EF"));
    EXPECT_EQ(terminal_.BadChecksums(), 0);
    EXPECT_THAT(run.err, HasSubstr("Downloading... 100%\nVantrel File: Downloaded completely!\n"));

    fake::PtyTerminal slow;
    slow.Start();
    const Outcome at9600 = RunVantrel(Lookup("AB\r\n") + ",1,5,0", slow.Device(), "");
    slow.Stop();
    EXPECT_EQ(at9600.status, 0);
    EXPECT_THAT(slow.Speeds(), ElementsAre(9600u, 9600u, 9600u));
}

TEST_F(ConsoleRunTest, FailedAttemptIsRetriedWhenTheAnswerIsYes) {
    struct Case {
        std::string answer;
        int status;
        std::vector<std::string> lines;
    };
    for (const Case& c : {Case{"y\n", 0, {"AB"}}, Case{"n\n", 1, {}}, Case{"", 1, {}}}) {
        SCOPED_TRACE(c.answer);
        fake::PtyTerminal terminal;
        // The first three handshakes are refused: "Terminal is not ready!".
        terminal.Start([](int index, const std::string&, bool) -> std::string {
            return index < 3 ? "NAK\r" : "ACK\r";
        });
        const Outcome run = RunVantrel(Lookup("AB\r\n"), terminal.Device(), c.answer);
        terminal.Stop();
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(terminal.Lines(), c.lines);
        EXPECT_THAT(run.err, HasSubstr("Vantrel File: Terminal is not ready!\n"
                                       "No \"ACK\" to 3 handshakes from the terminal on " +
                                       terminal.Device() +
                                       "; the last answer was \"NAK<0D>\".\nCheck that the "
                                       "terminal shows its download screen, the cable (or the "
                                       "infrared transceiver and its distance), and that the "
                                       "port and speed are the terminal's.\n"
                                       "Vantrel File: Failed to download, would you like to "
                                       "retry?"));
    }
}

TEST_F(ConsoleRunTest, LineTooLongIsRefusedBeforeAnythingIsSent) {
    terminal_.Start();
    const Outcome run =
        RunVantrel(Lookup("AB\r\n" + std::string(254, 'x') + "\r\n"), terminal_.Device(), "");
    terminal_.Stop();
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "Vantrel File: Line 2 is too long to download (more than 253 bytes)!\n");
    EXPECT_THAT(terminal_.Frames(), IsEmpty());
}

TEST_F(ConsoleRunTest, UsageMissingFileAndMissingPortHaveTheirOwnStatus) {
    for (const char* line : {"", ",2,5,1"}) {
        const Outcome run = RunVantrel(line, NoPort(), "");
        EXPECT_EQ(run.status, 2);
        EXPECT_THAT(run.err, HasSubstr("Usage: vantrel"));
    }
    const std::string none = (dir_ / "none.txt").string();
    const Outcome missing = RunVantrel(none, NoPort(), "");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err,
              "Vantrel File: Can't open the file!\n" + none + ": No such file or directory\n");

    const Outcome noPort = RunVantrel(Lookup("AB\r\n"), "/dev/vantrel-no-such-port", "");
    EXPECT_EQ(noPort.status, 3);
    EXPECT_THAT(noPort.err, StartsWith("Vantrel File: Can't open the COM port!\n"
                                       "/dev/vantrel-no-such-port does not exist."));
}

TEST_F(ConsoleRunTest, FifoAsLookupFileIsRefusedAtOnce) {
    const fs::path fifo = dir_ / "shop.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    terminal_.Start();
    const auto start = std::chrono::steady_clock::now();
    const Outcome run = RunVantrel(fifo.string() + ",1,5,0", terminal_.Device(), "");
    terminal_.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "Vantrel File: Can't open the file!\n" + fifo.string() + " is not a regular file\n");
    EXPECT_THAT(terminal_.Frames(), IsEmpty());
}

// Another program holding the device under another name: it locks the open device, which the
// name does not change.
TEST_F(ConsoleRunTest, DeviceHeldUnderAnotherNameIsNotOpened) {
    const fs::path link = dir_ / "terminal-link";
    fs::create_symlink(terminal_.Device(), link);
    const int held = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    terminal_.Start();
    const Outcome busy = RunVantrel(Lookup("AB\r\n"), terminal_.Device(), "");
    ::close(held);
    const Outcome freed = RunVantrel(Lookup("AB\r\n"), terminal_.Device(), "");
    terminal_.Stop();

    EXPECT_EQ(busy.status, 3);
    EXPECT_THAT(busy.err, StartsWith("Vantrel File: Can't open the COM port!\n" +
                                     terminal_.Device() + " is in use by another program ("));
    EXPECT_EQ(freed.status, 0);
    EXPECT_THAT(terminal_.Lines(), ElementsAre("AB"));
}

TEST_F(ConsoleRunTest, OptionsAnswerWithoutSendingAndOthersAreUsageErrors) {
    const std::string out = (dir_ / "out.txt").string();
    const Outcome help = RunProgram({"--help"}, NoPort(), "", out);
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(Content(out), StartsWith("Usage: vantrel [OPTIONS] <lookup file>"));
    EXPECT_EQ(help.err, "");

    const Outcome version = RunProgram({"--version"}, NoPort(), "", out);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(Content(out), "vantrel " VANTREL_VERSION "\n");

    // The ports as the dialog lists them, COM1 on the device its variable names.
    const Outcome ports = RunProgram({"--list-ports"}, terminal_.Device(), "", out);
    EXPECT_EQ(ports.status, 0);
    EXPECT_THAT(Content(out), StartsWith("COM1 — " + terminal_.Device() + "\nCOM2 — "));

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-v", "shop.txt"}, {"--device"}, {"--frobnicate"}}) {
        const Outcome usage = RunProgram(args, NoPort(), "", out);
        EXPECT_EQ(usage.status, 2) << args[0];
        EXPECT_THAT(usage.err, StartsWith("vantrel: "));
        EXPECT_THAT(usage.err, HasSubstr("\nUsage: vantrel"));
        EXPECT_EQ(Content(out), "");
    }

    // Digits that are not valid keep their defaults, and say so.
    terminal_.Start();
    const Outcome digits = RunVantrel(Lookup("AB\r\n") + ",7,9,2", terminal_.Device(), "");
    terminal_.Stop();
    EXPECT_EQ(digits.status, 0);
    EXPECT_THAT(digits.err, StartsWith("vantrel: port digit 7 is not 1..6; using COM1\n"
                                       "vantrel: rate digit 9 is not 1..5; using 115200\n"
                                       "vantrel: infrared digit 2 is not 0 or 1; using no "
                                       "infrared\n"));
    EXPECT_THAT(terminal_.Speeds(), ElementsAre(115200u, 115200u, 115200u));
}

// Ctrl+C in the middle of a transfer: the record on the line is answered, nothing more is sent,
// and the user is told what the terminal now holds.
TEST_F(ConsoleRunTest, InterruptMidTransferStopsAfterTheRecordOnTheLine) {
    std::string file;
    for (int i = 0; i < 20; ++i)
        file += "LINE" + std::to_string(i) + "\r\n";
    const std::string lookup = Lookup(file);
    const fs::path log = dir_ / "run.log";
    std::atomic<pid_t> child{0};
    terminal_.Start([&](int index, const std::string&, bool) -> std::string {
        if (index == 5) {
            ::kill(child, SIGINT);
            // Give the signal time to land before the answer does.
            ::usleep(200000);
        }
        return "ACK\r";
    });
    // The device comes from --device; COM1 would be a device that does not exist.
    const auto start = std::chrono::steady_clock::now();
    const Outcome run =
        RunProgram({"--device", terminal_.Device(), "--log", log.string(), lookup + ",1,1,0"},
                   "/dev/vantrel-no-such-port", "", {}, &child);
    const auto took = std::chrono::steady_clock::now() - start;
    terminal_.Stop();

    EXPECT_EQ(run.status, 4);
    EXPECT_THAT(run.err, HasSubstr("\nVantrel File: Download cancelled after line 5 of 20: the "
                                   "terminal now holds a partial file.\n"));
    EXPECT_THAT(run.err, Not(HasSubstr("retry")));
    // The handshake and five records; no sixth record and no end frame.
    EXPECT_EQ(terminal_.Frames().size(), 6u);
    EXPECT_THAT(terminal_.Lines(), ElementsAre("LINE0", "LINE1", "LINE2", "LINE3", "LINE4"));
    EXPECT_LT(took, std::chrono::seconds(5));

    std::vector<std::string> lines;
    std::istringstream in(Content(log));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_THAT(lines[0], EndsWith(" ! vantrel " VANTREL_VERSION));
    EXPECT_THAT(Content(log), HasSubstr(" = 115200 bit/s 8N1, DTR off, RTS off\n"));
    EXPECT_THAT(Content(log), HasSubstr(" > 50 44 42 31 0D 00 0D  \"PDB1...\"\n"));
    EXPECT_THAT(Content(log), HasSubstr(" < 41 43 4B 0D  \"ACK.\"\n"));
    EXPECT_THAT(lines[lines.size() - 2],
                EndsWith(" ! cancelled by the user; the port is purged and closed"));
    EXPECT_THAT(lines.back(), EndsWith(" ! message: Download cancelled after line 5 of 20: the "
                                       "terminal now holds a partial file."));
}

// The log's lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string TwentyLines() {
    std::string file;
    for (int i = 1; i <= 20; ++i)
        file += "LINE" + std::to_string(i) + "\r\n";
    return file;
}

// A terminal that answers line 5 late. Within the quiet window the late answer is line 5's; after
// it, the answers are out of step and the download fails naming line 5 - never a success with a
// line lost or doubled.
TEST_F(ConsoleRunTest, LateAnswerIsTheFramesOwnOrTheDownloadFailsAsOutOfStep) {
    const std::string lookup = Lookup(TwentyLines());
    std::vector<std::string> all;
    for (int i = 1; i <= 20; ++i)
        all.push_back("LINE" + std::to_string(i));
    // The lines the terminal keeps: those it acknowledges.
    std::vector<std::string> kept;
    const auto lateTerminal = [&kept](int lateMs) {
        return [lateMs, &kept, seen = std::map<std::string, int>()](int, const std::string& frame,
                                                                    bool) mutable -> std::string {
            const std::string line = frame.substr(0, frame.size() - 3);
            const int n = seen[frame]++;
            if (line == "LINE5" && n == 0) ::usleep(useconds_t(lateMs) * 1000);
            if (line == "LINE6" && n == 0) {
                ::usleep(800000);
                return "NAK\r";
            }
            if (line.rfind("LINE", 0) == 0) kept.push_back(line);
            return "ACK\r";
        };
    };

    // As the fault was first seen: line 5 answered 3.5 s late, line 6 refused 0.8 s after it
    // came. Whichever side of the quiet window the answer lands on, the outcome is true.
    fake::PtyTerminal edge;
    edge.Start(lateTerminal(3500));
    const Outcome atEdge = RunProgram({"--no-retry", lookup}, edge.Device(), "");
    edge.Stop();
    if (atEdge.status == 0) {
        EXPECT_EQ(kept, all);
    } else {
        EXPECT_EQ(atEdge.status, 1);
        EXPECT_THAT(atEdge.err, HasSubstr("The terminal's answers went out of step"));
    }

    kept.clear();
    const fs::path log = dir_ / "late.log";
    terminal_.Start(lateTerminal(4500));
    const Outcome late =
        RunProgram({"--no-retry", "--log", log.string(), lookup}, terminal_.Device(), "");
    terminal_.Stop();
    EXPECT_EQ(late.status, 1);
    EXPECT_THAT(late.err, HasSubstr("Vantrel File: Error on downloading!\nThe terminal's answers "
                                    "went out of step: "));
    EXPECT_THAT(late.err, HasSubstr(". Line 5 of 20 or a line after it may be missing or doubled "
                                    "on the terminal"));
    EXPECT_THAT(late.err, HasSubstr("Line 5: no answer, sending again (2 of 4)\n"));
    EXPECT_THAT(late.err, HasSubstr("\nFailed to download, would you like to retry? No "
                                    "(--no-retry).\n"));
    EXPECT_THAT(Content(log), HasSubstr(" ! out of step: "));
    EXPECT_NE(kept, all);  // what the terminal holds is not the file
}

// The file is read whole before the handshake: rewritten in place while it is sent (and
// between two attempts), the terminal still gets the file as it was chosen, both times.
TEST_F(ConsoleRunTest, FileRewrittenInPlaceWhileSentIsSentAsItWasChosen) {
    std::string content;
    std::vector<std::string> lines;
    for (int i = 0; i < 2000; ++i) {
        char line[16];
        std::snprintf(line, sizeof line, "ITEM%04d", i);
        lines.push_back(line);
        content += std::string(line) + "\r\n";
    }
    const std::string lookup = Lookup(content);
    const auto rewrite = [&](char letter) {
        std::string changed = content;
        for (std::size_t at = 0; (at = changed.find("ITEM", at)) != std::string::npos; at += 4)
            changed[at + 3] = letter;
        std::fstream file(lookup, std::ios::binary | std::ios::in | std::ios::out);
        file << changed;  // same file, same size: nothing but its bytes change
    };
    terminal_.Start([&](int index, const std::string&, bool) -> std::string {
        if (index == 0) rewrite('X');  // during the first attempt, which the terminal refuses
        if (index < 3) return "NAK\r";
        if (index == 3 + 300) rewrite('Y');  // at line 300 of the retry
        return "ACK\r";
    });
    const Outcome run = RunProgram({"--retries", "1", lookup}, terminal_.Device(), "");
    terminal_.Stop();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(terminal_.Lines(), lines);
    EXPECT_EQ(terminal_.BadChecksums(), 0);
}

// A file without CR has LF line ends, and says so; the end message tells what was sent, on the
// console and as the log's last line.
TEST_F(ConsoleRunTest, LfLineEndsAndTheSummaryOfAFinishedDownload) {
    const fs::path log = dir_ / "run.log";
    terminal_.Start();
    const Outcome lf =
        RunProgram({"--log", log.string(), Lookup("one\ntwo\nthree\n")}, terminal_.Device(), "");
    const Outcome cr = RunVantrel(Lookup("one\ntwo\r\nthree"), terminal_.Device(), "");
    terminal_.Stop();
    EXPECT_EQ(lf.status, 0);
    EXPECT_EQ(cr.status, 0);
    EXPECT_THAT(terminal_.Lines(), ElementsAre("one", "two", "three", "onetwo", "three"));
    const std::regex summary(
        "Vantrel File: Downloaded completely!\n3 lines \\(LF line ends\\), 14 bytes sent in "
        "[0-9]+\\.[0-9] s \\([0-9.]+ lines/s, [0-9.]+ bytes/s\\); 0 frames repeated\\.\n$");
    EXPECT_TRUE(std::regex_search(lf.err, summary)) << lf.err;
    EXPECT_THAT(cr.err, HasSubstr("Downloaded completely!\n2 lines, 14 bytes sent in "));
    const std::vector<std::string> logged = Lines(Content(log));
    ASSERT_FALSE(logged.empty());
    EXPECT_THAT(logged.back(), HasSubstr(" ! message: Downloaded completely! (3 lines (LF line "
                                         "ends), 14 bytes sent in "));
}

// --retries and --no-retry answer the question without standard input; Ctrl+C at the question
// cancels.
TEST_F(ConsoleRunTest, RetryQuestionAnsweredByOptionsOrCancelledBySigint) {
    const std::string lookup = Lookup("AB\r\n");
    const auto refuse = [](int, const std::string&, bool) { return std::string("NAK\r"); };
    struct Case {
        std::vector<std::string> args;
        std::size_t frames;
        std::string said;
    };
    const Case cases[] = {
        {{"--retries", "2", lookup},
         9,
         "retry? Yes (1 of --retries 2): sending the whole file again, from line 1.\n"},
        {{"--no-retry", lookup}, 3, "retry? No (--no-retry).\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        fake::PtyTerminal terminal;
        terminal.Start(refuse);
        Launch launch;
        launch.device = terminal.Device();
        launch.holdInput = true;  // nothing comes on standard input, and it does not end
        const Outcome run = RunProgram(c.args, launch);
        terminal.Stop();
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(terminal.Frames().size(), c.frames);
        EXPECT_THAT(run.err, HasSubstr(c.said));
        EXPECT_THAT(run.err, Not(HasSubstr("[y/N]")));
    }

    terminal_.Start(refuse);
    Launch launch;
    launch.device = terminal_.Device();
    launch.holdInput = true;
    bool sent = false;
    launch.watch = [&](const std::string& err, pid_t pid) {
        if (!sent && err.find("[y/N] ") != std::string::npos) {
            sent = true;
            ::kill(pid, SIGINT);
        }
    };
    const Outcome run = RunProgram({lookup}, launch);
    terminal_.Stop();
    EXPECT_EQ(run.status, 4);
    EXPECT_THAT(run.err, HasSubstr("Yes sends the whole file again, from line 1. [y/N] \n"
                                   "Vantrel File: Download cancelled while waiting for the "
                                   "terminal: no line was sent.\n"));
    EXPECT_EQ(terminal_.Frames().size(), 3u);
}

// The desktop's Open With: a copy of the program in a folder of its own, a vantrel.ini from an
// older version beside it. --choose opens Comm Properties with the file chosen (a comma in its
// name is part of it) and sends nothing meanwhile; the folder goes to the user's configuration
// folder, never beside the program; SIGTERM cancels the dialog.
TEST_F(ConsoleRunTest, ChooseSendsNothingUnconfirmedAndSettingsNeverGoBesideTheProgram) {
    const fs::path bin = dir_ / "bin", config = dir_ / "config", data = dir_ / "data";
    fs::create_directories(bin);
    fs::create_directories(data);
    fs::copy_file(VANTREL_PROGRAM, bin / "vantrel");
    std::ofstream(bin / "vantrel.ini", std::ios::binary) << "/srv/old";
    const fs::path lookup = data / "shop,2,5,0.txt";
    std::ofstream(lookup, std::ios::binary) << "AB\r\n";
    const fs::path stored = config / "vantrel" / "vantrel.conf";

    terminal_.Start();
    Launch launch;
    launch.program = (bin / "vantrel").string();
    launch.device = terminal_.Device();
    launch.environment = {{"VANTREL_CONSOLE", ""},
                          {"DISPLAY", ":vantrel-test"},
                          {"QT_QPA_PLATFORM", "offscreen"},
                          {"XDG_CONFIG_HOME", config.string()},
                          {"HOME", (dir_ / "home").string()}};
    // Once the folder is remembered the dialog is up: wait a little more, then stop it.
    std::optional<std::chrono::steady_clock::time_point> seen;
    bool sent = false;
    launch.watch = [&](const std::string&, pid_t pid) {
        if (!seen && fs::exists(stored)) seen = std::chrono::steady_clock::now();
        if (!sent && seen && std::chrono::steady_clock::now() - *seen > std::chrono::seconds(1)) {
            sent = true;
            ::kill(pid, SIGTERM);
        }
    };
    const Outcome run = RunProgram({"--choose", lookup.string()}, launch);
    terminal_.Stop();
    EXPECT_EQ(run.status, 4);
    EXPECT_THAT(terminal_.Frames(), IsEmpty());
    EXPECT_THAT(Content(stored), HasSubstr("folder=" + data.string() + "\n"));
    EXPECT_EQ(Content(bin / "vantrel.ini"), "/srv/old");
    std::vector<std::string> besideProgram;
    for (const auto& entry : fs::directory_iterator(bin))
        besideProgram.push_back(entry.path().filename().string());
    EXPECT_THAT(besideProgram, ::testing::UnorderedElementsAre("vantrel", "vantrel.ini"));

    // Without a display, --choose is refused rather than sending unasked.
    const Outcome console = RunProgram({"--choose", lookup.string()}, terminal_.Device(), "");
    EXPECT_EQ(console.status, 2);
    EXPECT_THAT(console.err, StartsWith("vantrel: --choose opens the Comm Properties dialog"));
}

}  // namespace
}  // namespace vantrel
