// What the program tells and takes around the protocol: options, digit warnings, the port list,
// the reasons of failures, cancelling, and the protocol log.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Console.h"
#include "Fakes.h"
#include "PortDevice.h"
#include "Program.h"
#include "Protocol.h"
#include "ProtocolLog.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using namespace fake;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

const std::string kHs = Bytes(kHandshakeFrame);
const std::string kOver = Bytes(kEndFrame);

// Each case lists what ParseOptions should yield for one argument list; the members after `args`
// default to empty or false, so a case that expects an error gives only `args` and the message.
TEST(OptionsTest, OptionsComeBeforeTheArgumentAndAnyOtherDashIsAUsageError) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
        // Brace-or-equal defaults let the error cases stop after `error`; their remaining fields
        // are never compared.
        std::string device = {}, log = {};
        bool help = false, version = false, listPorts = false;
        std::vector<std::string> arguments = {};
    };
    const Case cases[] = {
        {{"shop.txt,2,5,0"}, "", "", "", false, false, false, {"shop.txt,2,5,0"}},
        {{"my", "shop.txt"}, "", "", "", false, false, false, {"my", "shop.txt"}},
        {{}, "", "", "", false, false, false, {}},
        {{"--device", "/dev/ttyUSB0", "shop.txt,1"},
         "",
         "/dev/ttyUSB0",
         "",
         false,
         false,
         false,
         {"shop.txt,1"}},
        {{"--device=/dev/ttyACM0", "--log", "run.log", "shop.txt"},
         "",
         "/dev/ttyACM0",
         "run.log",
         false,
         false,
         false,
         {"shop.txt"}},
        {{"--log=run.log"}, "", "", "run.log", false, false, false, {}},
        {{"--help"}, "", "", "", true, false, false, {}},
        {{"-h"}, "", "", "", true, false, false, {}},
        {{"--version"}, "", "", "", false, true, false, {}},
        {{"--list-ports"}, "", "", "", false, false, true, {}},
        // After the argument begins, everything belongs to it; "--" ends the options.
        {{"shop.txt", "--help"}, "", "", "", false, false, false, {"shop.txt", "--help"}},
        {{"--", "-shop.txt,1"}, "", "", "", false, false, false, {"-shop.txt,1"}},
        {{"-x", "shop.txt"}, "unknown option -x"},
        {{"--devices", "/dev/x"}, "unknown option --devices"},
        {{"-"}, "unknown option -"},
        {{"--device"}, "option --device needs a value"},
        {{"--log="}, "option --log needs a value"},
    };
    // SCOPED_TRACE prints the argument list with any failure, so a failing row can be found
    // without an index.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ProgramOptions o = ParseOptions(c.args);
        EXPECT_EQ(o.error, c.error);
        // When parsing fails, the other fields are left unchecked; only the exact error text
        // matters for those rows.
        if (!c.error.empty()) continue;
        EXPECT_EQ(o.device, c.device);
        EXPECT_EQ(o.log, c.log);
        EXPECT_EQ(o.help, c.help);
        EXPECT_EQ(o.version, c.version);
        EXPECT_EQ(o.listPorts, c.listPorts);
        EXPECT_EQ(o.arguments, c.arguments);
    }
    // The unattended answers to the retry question, and --choose.
    EXPECT_EQ(ParseOptions({"--retries", "3", "shop.txt"}).retries, 3);
    // Both `--retries=0` and `--no-retry` give 0, while leaving the option out gives nullopt, so
    // "no count given" stays distinct from a count of zero.
    EXPECT_EQ(ParseOptions({"--retries=0", "shop.txt"}).retries, 0);
    EXPECT_EQ(ParseOptions({"--no-retry", "shop.txt"}).retries, 0);
    EXPECT_EQ(ParseOptions({"shop.txt"}).retries, std::nullopt);
    // The message repeats the rejected text. `x3` is not a number, and `-1` lies outside 0..9999,
    // so both are refused with the same wording.
    EXPECT_EQ(ParseOptions({"--retries", "x3"}).error,
              "option --retries needs a count 0..9999, not x3");
    EXPECT_EQ(ParseOptions({"--retries", "-1"}).error,
              "option --retries needs a count 0..9999, not -1");
    // With `--choose`, the argument keeps its space and comma in one piece, as ElementsAre with a
    // single element shows.
    const ProgramOptions choose = ParseOptions({"--choose", "my shop,2.txt"});
    EXPECT_TRUE(choose.choose);
    EXPECT_THAT(choose.arguments, ElementsAre("my shop,2.txt"));
    // The usage text must name the `--device PATH` option and explain exit status 4, a cancelled
    // download.
    EXPECT_THAT(Usage(), HasSubstr("--device PATH"));
    EXPECT_THAT(Usage(), HasSubstr("4 the\ndownload was cancelled"));
}

// Each out-of-range digit falls back to index 0 (COM1, 115200, no infrared) and gets its own
// warning that quotes the bad digit and the value used instead.
TEST(OptionsTest, InvalidDigitKeepsItsDefaultAndIsNamed) {
    // Port 7 is above 6, rate 9 is above 5, and infrared 2 is neither 0 nor 1, so all three
    // defaults and all three warnings apply at once.
    const CommandLine bad = ParseCommandLine("shop.txt,7,9,2");
    EXPECT_EQ(bad.link.portIndex, 0);
    EXPECT_EQ(bad.link.rateIndex, 0);
    EXPECT_EQ(bad.link.infrared, 0);
    EXPECT_EQ(bad.portWarning, "vantrel: port digit 7 is not 1..6; using COM1");
    EXPECT_EQ(bad.rateWarning, "vantrel: rate digit 9 is not 1..5; using 115200");
    EXPECT_EQ(bad.infraredWarning, "vantrel: infrared digit 2 is not 0 or 1; using no infrared");

    // A digit that is missing is no mistake; a valid one neither.
    for (const char* line : {"shop.txt", "shop.txt,3", "shop.txt,3,", "shop.txt,2,5,1", ",9,9,9"}) {
        // The lines cover no digits, one digit, a trailing empty field, three valid digits, and
        // even ",9,9,9" with an empty file name; none of them may warn.
        const CommandLine ok = ParseCommandLine(line);
        // Joining the three warnings and comparing with "" checks that every one of them is empty
        // in a single expectation.
        EXPECT_EQ(ok.portWarning + ok.rateWarning + ok.infraredWarning, "") << line;
    }
    // With an empty port field, the character read where the digit belongs is the comma itself,
    // and the warning names it as given.
    EXPECT_EQ(ParseCommandLine("shop.txt,,4,1").portWarning,
              "vantrel: port digit , is not 1..6; using COM1");
}

#ifndef _WIN32
// Sets environment variables for one test and restores them after it.
class PortEnvironment : public ::testing::Test {
protected:
    // Clearing VANTREL_COM1..VANTREL_COM6 before each test means that a COM name maps to its
    // default device unless the test sets the variable itself.
    void SetUp() override {
        for (int i = 1; i <= 6; ++i)
            ::unsetenv(("VANTREL_COM" + std::to_string(i)).c_str());
    }
    // TearDown repeats the clearing so that values set by one test never reach later tests in the
    // same process.
    void TearDown() override { SetUp(); }
};

using PortListTest = PortEnvironment;

// ListPortChoices gets the machine's serial devices (path, by-id link, product, maker) and a
// predicate that says whether a device exists, and returns the COM entries first, then the machine
// devices.
TEST_F(PortListTest, ComPortsWithTheirDevicesThenTheMachinesDevices) {
    ::setenv("VANTREL_COM2", "/dev/ttyUSB0", 1);
    ::setenv("VANTREL_COM3", "", 1);
    // The predicate reports /dev/ttyS3 and /dev/ttyS5 as absent, so COM4 and COM6 must carry the
    // "(not on this machine)" mark.
    const std::vector<PortChoice> choices = ListPortChoices(
        {
            {"/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0",
             "FT232R USB UART", "FTDI"},
            {"/dev/ttyACM0", "", "", ""},
        },
        [](const std::string& device) { return device != "/dev/ttyS3" && device != "/dev/ttyS5"; });
    std::vector<std::string> labels;
    for (const PortChoice& c : choices)
        labels.push_back(c.label);
    // COMn defaults to /dev/ttyS(n-1). VANTREL_COM2 redirects COM2 to /dev/ttyUSB0, and the empty
    // VANTREL_COM3 falls back to /dev/ttyS2. A device with no product details is labelled by its
    // path alone.
    EXPECT_THAT(labels, ElementsAre("COM1 — /dev/ttyS0", "COM2 — /dev/ttyUSB0", "COM3 — /dev/ttyS2",
                                    "COM4 — /dev/ttyS3 (not on this machine)", "COM5 — /dev/ttyS4",
                                    "COM6 — /dev/ttyS5 (not on this machine)",
                                    "/dev/ttyUSB0 — FT232R USB UART (FTDI) — "
                                    "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0",
                                    "/dev/ttyACM0"));
    // portIndex is zero-based, so COM2 is 1; its device stays empty because the COM name, not the
    // path, is what gets opened.
    EXPECT_EQ(choices[1].portIndex, 1);
    EXPECT_EQ(choices[1].device, "");  // COM2 stays COM2: the port name is what is opened
    // Index 6 is the first machine device. It has no COM index (-1) and is opened by its path.
    EXPECT_EQ(choices[6].portIndex, -1);
    EXPECT_EQ(choices[6].device, "/dev/ttyUSB0");

    struct Case {
        std::string text;
        int portIndex;
        std::string device;
    };
    // ChoiceForText maps a full label back to its entry, reads "COM4" as index 3, trims
    // surrounding spaces from a path, passes "COM7" through as a device name, and turns empty text
    // into COM1 with no device.
    const Case typed[] = {
        {"COM2 — /dev/ttyUSB0", 1, ""},
        {choices[6].label, -1, "/dev/ttyUSB0"},
        {"COM4", 3, ""},
        {"  /dev/ttyS9 ", -1, "/dev/ttyS9"},
        {"COM7", -1, "COM7"},  // beyond COM6: a name the opener takes as it is
        {"", 0, ""},
    };
    for (const Case& c : typed) {
        // The typed texts are resolved against the same list built above, so the labels must
        // round-trip exactly.
        const PortChoice choice = ChoiceForText(c.text, choices);
        EXPECT_EQ(choice.portIndex, c.portIndex) << c.text;
        EXPECT_EQ(choice.device, c.device) << c.text;
    }
}

// LinkTo looks in a folder for the link whose target is the given device and returns that link's
// full path. The relative target "../ttyUSB7" must still count as a match.
TEST(ByIdLinkTest, StableNameIsTheLinkThatLeadsToTheDevice) {
    // The process id in the folder name keeps concurrent test runs from sharing a folder.
    const fs::path dir = fs::temp_directory_path() / ("vantrel-byid-" + std::to_string(::getpid()));
    fs::create_directories(dir / "by-id");
    // Creating the empty files gives both links real targets to resolve to.
    std::ofstream(dir / "ttyUSB7");
    std::ofstream(dir / "ttyUSB8");
    // A link to a different device sits beside the right one, so a search that took the first link
    // it found would fail.
    fs::create_symlink(dir / "ttyUSB8", dir / "by-id" / "usb-Other-port0");
    fs::create_symlink("../ttyUSB7", dir / "by-id" / "usb-FTDI-port0");
    EXPECT_EQ(LinkTo((dir / "ttyUSB7").string(), (dir / "by-id").string()),
              (dir / "by-id" / "usb-FTDI-port0").string());
    // With no link to the device, or no such folder, the result is an empty string rather than an
    // error.
    EXPECT_EQ(LinkTo((dir / "ttyUSB9").string(), (dir / "by-id").string()), "");
    EXPECT_EQ(LinkTo((dir / "ttyUSB7").string(), (dir / "none").string()), "");
    fs::remove_all(dir);
}

using PortReasonTest = PortEnvironment;

// PortFailureReason turns the requested port name, the failure and the machine's serial device
// list into one explanation that names the device, the cause and what to do.
TEST_F(PortReasonTest, EachFailureNamesTheDeviceTheCauseAndTheRemedy) {
    ::setenv("VANTREL_COM2", "/dev/ttyUSB0", 1);
    ::setenv("VANTREL_COM4", "", 1);
    struct Case {
        const char* name;
        std::string port;
        PortFailure failure;
        std::vector<std::string> devices;
        std::string reason;
    };
    // Going by the expected texts, the fourth field of PortFailure names the process holding the
    // device, the fifth the device's group, and the sixth its owner. A default PortFailure gives
    // an empty reason.
    const Case cases[] = {
        {"permission",
         "COM2",
         {PortProblem::PermissionDenied, "/dev/ttyUSB0", "Permission denied", "", "dialout", ""},
         {},
         "/dev/ttyUSB0: Permission denied. Add your user to the dialout group: sudo usermod -aG "
         "dialout $USER, then log in again. COM2 is /dev/ttyUSB0 (from VANTREL_COM2)."},
        {"permission, other group",
         "/dev/ttyACM0",
         {PortProblem::PermissionDenied, "/dev/ttyACM0", "Permission denied", "", "uucp", ""},
         {},
         "/dev/ttyACM0: Permission denied. Add your user to the uucp group: sudo usermod -aG uucp "
         "$USER, then log in again."},
        {"permission, only the owner may",
         "/dev/ttyS7",
         {PortProblem::PermissionDenied, "/dev/ttyS7", "Permission denied", "", "root", "root"},
         {},
         "/dev/ttyS7: Permission denied. Only its owner (root) may open it: ask an administrator "
         "for access (for example a udev rule that gives the device to a group you are in)."},
        {"busy, holder known",
         "/dev/ttyUSB0",
         {PortProblem::Busy, "/dev/ttyUSB0", "", "minicom, process 812", "", ""},
         {},
         "/dev/ttyUSB0 is in use by another program (minicom, process 812)."},
        {"busy",
         "/dev/ttyUSB0",
         {PortProblem::Busy, "/dev/ttyUSB0", "", "", "", ""},
         {},
         "/dev/ttyUSB0 is in use by another program."},
        {"missing, others there",
         "COM1",
         {PortProblem::Missing, "/dev/ttyS0", "No such file or directory", "", "", ""},
         {"/dev/ttyUSB0", "/dev/ttyACM0"},
         "/dev/ttyS0 does not exist. Serial devices here: /dev/ttyUSB0, /dev/ttyACM0. COM1 is "
         "/dev/ttyS0 (VANTREL_COM1 is not set)."},
        {"missing, empty variable",
         "COM4",
         {PortProblem::Missing, "/dev/ttyS3", "No such file or directory", "", "", ""},
         {},
         "/dev/ttyS3 does not exist. No serial devices were found on this machine. COM4 is "
         "/dev/ttyS3 (VANTREL_COM4 is set but empty)."},
        {"no serial line",
         "/dev/null",
         {PortProblem::NotSerial, "/dev/null", "Inappropriate ioctl for device", "", "", ""},
         {},
         "/dev/null is not a serial line (Inappropriate ioctl for device)."},
        {"unknown", "COM1", {}, {}, ""},
    };
    // A reason for a COM name ends by saying where its device came from: from the variable,
    // because the variable is unset, or because it is set but empty. A reason for a plain path has
    // no such ending.
    for (const Case& c : cases) {
        EXPECT_EQ(PortFailureReason(c.port, c.failure, c.devices), c.reason) << c.name;
    }
}
#endif

// A host that records what the run showed, with the reasons, and cancels when told to.
class FakeHost final : public Host {
public:
    // Messages go to FakeUser, which records each text (and reason) and returns the answers a test
    // has queued.
    MsgAnswer Message(std::string_view text, std::string_view title, MsgIcon icon,
                      MsgButtons buttons) override {
        return user.Message(text, title, icon, buttons);
    }
    MsgAnswer MessageWithReason(std::string_view text, std::string_view reason,
                                std::string_view title, MsgIcon icon, MsgButtons buttons) override {
        return user.MessageWithReason(text, reason, title, icon, buttons);
    }
    // Progress calls are forwarded to FakeProgress, whose event list lets tests check that an
    // opened bar ends with "close".
    void Open() override { progress.Open(); }
    void SetPosition(int p) override { progress.SetPosition(p); }
    void Close() override { progress.Close(); }
    // Every status is kept in order, including the empty one that clears the status line at the
    // end.
    void Status(std::string_view text) override { statuses.emplace_back(text); }
    // With no `cancel` function set, a cancel is never requested.
    bool CancelRequested() override { return cancel && cancel(); }
    // No file is ever chosen, and the link settings are returned unchanged, so a run never stops
    // to ask the user about them.
    std::optional<std::string> ChooseFile(const std::string&) override { return std::nullopt; }
    std::optional<LinkSettings> AskLinkSettings(const LinkSettings& link) override { return link; }
    FakeUser user;
    FakeProgress progress;
    std::vector<std::string> statuses;
    std::function<bool()> cancel;
};

// Hands out a fresh fake port for every opening, or fails with a given reason.
class Opener final : public PortOpener {
public:
    explicit Opener(FakeClock& clock) : clock_(clock) {}
    // Every requested name is recorded, including the failed attempts, so tests can count openings
    // and see which name was used.
    std::unique_ptr<SerialPort> Open(std::string_view name) override {
        names.emplace_back(name);
        // While `failures` is positive, each opening returns nullptr and uses up one failure; the
        // run then explains the problem using LastFailure and SerialDevices.
        if (failures > 0) {
            --failures;
            return nullptr;
        }
        // Each successful opening keeps its FakePort in `ports`, so tests can inspect its frames
        // and settings after the run has ended.
        ports.push_back(std::make_unique<FakePort>(clock_));
        // Every port calls itself /dev/ttyUSB0, and this is the name that appears in the status
        // and reason texts.
        ports.back()->device = "/dev/ttyUSB0";
        // `prepare` receives the port and its 1-based opening number, so a test can make only the
        // first opening misbehave.
        if (prepare) prepare(*ports.back(), int(ports.size()));
        // The run receives a PortHandle built on the stored FakePort, while the FakePort itself
        // stays owned by `ports`.
        return std::make_unique<PortHandle>(*ports.back());
    }
    PortFailure LastFailure() const override { return failure; }
    // This fixed device list is what a Missing reason offers as "Serial devices here".
    std::vector<std::string> SerialDevices() const override { return {"/dev/ttyACM0"}; }

    std::vector<std::string> names;
    std::vector<std::unique_ptr<FakePort>> ports;
    // A test sets this before Run to install the terminal's behaviour on each port as it is
    // opened.
    std::function<void(FakePort&, int number)> prepare;
    PortFailure failure;
    // This is the number of upcoming openings that should fail; prepare may raise it from inside a
    // run.
    int failures = 0;

private:
    // The clock is the one the fixture passes to the run, so port delays and time-outs all advance
    // a single timeline.
    FakeClock& clock_;
};

class FeedbackRunTest : public ::testing::Test {
protected:
    // The folder name includes the pid and the test's name, so tests never see each other's files.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("vantrel-feedback-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        lookup_ = (dir_ / "shop.txt").string();
        // Four CRLF lines give the "of 4" counts in the expected texts. Binary mode keeps the CRLF
        // bytes unchanged on every platform.
        std::ofstream(lookup_, std::ios::binary) << "AB\r\nCD\r\nEF\r\nGH\r\n";
    }
    void TearDown() override { fs::remove_all(dir_); }
    // An empty `device` leaves the port chosen by the digit; a non-empty one replaces it, as
    // `--device` does.
    int Run(const std::string& line, const std::string& device = {}) {
        CommandLine command = ParseCommandLine(line);
        command.link.device = device;
        // The context uses the fake host, opener and clock, the test folder, and an ini path
        // inside that folder, so a run touches nothing outside it.
        RunContext context{
            host_, opener_, clock_, dir_.string(), {(dir_ / "v.ini").string(), false, {}},
            log_,  {}};
        return RunVantrel(command, context);
    }
    fs::path dir_;
    std::string lookup_;
    FakeClock clock_;
    Opener opener_{clock_};
    FakeHost host_;
    Monitor* log_ = nullptr;
};

// The opener fails once with a Missing problem for /dev/ttyUSB3. The device wins over port digit
// 2, so the only name opened is the path and not COM2.
TEST_F(FeedbackRunTest, PortFailureCarriesItsReasonAndDeviceOptionWinsOverTheDigit) {
    opener_.failures = 1;
    opener_.failure = {
        PortProblem::Missing, "/dev/ttyUSB3", "No such file or directory", "", "", ""};
    EXPECT_EQ(Run(lookup_ + ",2,5,0", "/dev/ttyUSB3"), kExitBadPort);
    EXPECT_THAT(opener_.names, ElementsAre("/dev/ttyUSB3"));
    // The message stays short, and the reason carries the details: the device, the opener's device
    // list, and no "COM is" ending, because a path was given.
    EXPECT_THAT(host_.user.Texts(), ElementsAre("Can't open the COM port!"));
    EXPECT_EQ(host_.user.reasons[0],
              "/dev/ttyUSB3 does not exist. Serial devices here: /dev/ttyACM0.");
}

TEST_F(FeedbackRunTest, DownloadFailureTellsTheLineTheAnswerAndTheTransmissions) {
    struct Case {
        const char* name;
        std::function<Reply(const std::string&)> terminal;
        std::string message, reason;
    };
    const std::string cd = MakeRecord("CD");
    const Case cases[] = {
        {"record refused",
         [&](const std::string& f) {
             return f == cd ? Reply{{5, "NAK\r"}} : Reply{{5, "ACK\r"}};
         },
         "Error on downloading!",
         "Line 2 of 4 was sent 4 times and refused; the last answer was \"NAK<0D>\"."},
        {"record not answered",
         [&](const std::string& f) {
             // An empty Reply means no answer, so the reason reports the 3 s time limit instead of
             // a quoted answer.
             return f == cd ? Reply{} : Reply{{5, "ACK\r"}};
         },
         "Error on downloading!",
         "Line 2 of 4 was sent 4 times and refused; the last time there was no answer within 3 s."},
        {"end frame refused",
         [&](const std::string& f) {
             // An answer that begins with "ACK" but ends with byte 01 instead of a carriage return
             // still counts as a refusal of the end frame.
             return f == kOver ? Reply{{5, "ACK \x01"}} : Reply{{5, "ACK\r"}};
         },
         "Error on downloading!",
         "The end frame was sent 4 times and refused; the last answer was \"ACK <01>\"."},
        {"terminal silent", [&](const std::string&) { return Reply{}; }, "Terminal is not ready!",
         "No \"ACK\" to 3 handshakes from the terminal on /dev/ttyUSB0; the last time there was no "
         "answer within 3 s.\nCheck that the terminal shows its download screen, the cable (or the "
         "infrared transceiver and its distance), and that the port and speed are the "
         "terminal's."},
    };
    // Resetting the host clears the messages and reasons left by the previous case. The opener's
    // name list keeps growing, but no case checks it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host_ = FakeHost();
        // The lambda refers to `c`, which is still alive while Run executes within the same loop
        // pass.
        opener_.prepare = [&](FakePort& port, int) {
            port.respond = [&](const std::string& f, const PortConfig&) { return c.terminal(f); };
        };
        EXPECT_EQ(Run(lookup_), kExitDownloadFailed);
        // Exactly two messages are shown, and only the first one and its reason are compared.
        ASSERT_EQ(host_.user.Texts().size(), 2u);
        EXPECT_EQ(host_.user.Texts()[0], c.message);
        EXPECT_EQ(host_.user.reasons[0], c.reason);
    }
}

// The first handshake goes unanswered and the second is accepted. The statuses show both waiting
// tries, one line per record, and then an empty status that clears the line.
TEST_F(FeedbackRunTest, StatusTellsTheWaitThenEachLine) {
    int handshakes = 0;
    opener_.prepare = [&](FakePort& port, int) {
        port.respond = [&](const std::string& f, const PortConfig&) {
            // `++handshakes < 2` is true only for the first handshake; every later frame,
            // including the records, gets an ACK after 5 ms.
            if (f == kHs && ++handshakes < 2) return Reply{};
            return Reply{{5, "ACK\r"}};
        };
    };
    EXPECT_EQ(Run(lookup_), kExitDone);
    EXPECT_THAT(host_.statuses,
                ElementsAre("Waiting for the terminal on /dev/ttyUSB0 (try 1 of 3)...",
                            "Waiting for the terminal on /dev/ttyUSB0 (try 2 of 3)...",
                            "Line 1 of 4", "Line 2 of 4", "Line 3 of 4", "Line 4 of 4", ""));
}

// An unplugged adapter: reading fails. Answering Yes opens the device again, and a device that
// is back takes the whole file from its first line.
TEST_F(FeedbackRunTest, DeviceThatWentAwayIsOpenedAgainOnRetry) {
    opener_.prepare = [&](FakePort& port, int number) {
        if (number != 1) return;
        FakePort* p = &port;
        // The counter lives inside this lambda, one per port. Capturing the pointer lets the reply
        // mark its own port broken.
        port.respond = [p, frames = 0](const std::string&, const PortConfig&) mutable {
            if (++frames == 3) p->broken = true;
            return Reply{{1, "ACK\r"}};
        };
    };
    // Ok dismisses the error, and Yes answers the retry question, which opens COM3 a second time.
    host_.user.answers = {MsgAnswer::Ok, MsgAnswer::Yes};
    EXPECT_EQ(Run(lookup_ + ",3,5,0"), kExitDone);
    EXPECT_THAT(opener_.names, ElementsAre("COM3", "COM3"));
    EXPECT_THAT(host_.user.Texts(), ElementsAre("Error on downloading!", std::string(kMsgRetry),
                                                "Downloaded completely!"));
    EXPECT_EQ(host_.user.reasons[0],
              "The device /dev/ttyUSB0 went away while line 2 of 4 was sent (reading from it "
              "failed). Plug it back in and answer Yes to try again.");
    ASSERT_EQ(opener_.ports.size(), 2u);
    // The first device got no more frames once gone; the second is configured afresh.
    EXPECT_EQ(opener_.ports[0]->Frames().size(), 3u);
    // The new device receives the whole file again from the handshake on, not just the lines left
    // over.
    EXPECT_THAT(opener_.ports[1]->Frames(), ElementsAre(kHs, MakeRecord("AB"), MakeRecord("CD"),
                                                        MakeRecord("EF"), MakeRecord("GH"), kOver));
    // Rate digit 5 is index 4, which gives 9600 bit/s, the rate the new port is set to again.
    EXPECT_EQ(opener_.ports[1]->current.baudRate, 9600u);

    // Still away: the retry question comes again, and No ends as a port that does not open.
    host_ = FakeHost();
    opener_.ports.clear();
    opener_.names.clear();
    opener_.failure = {
        PortProblem::Missing, "/dev/ttyUSB0", "No such file or directory", "", "", ""};
    host_.user.answers = {MsgAnswer::Ok, MsgAnswer::Yes};
    // Every port is broken from the start, and each opening arms one failure, so the retry after
    // Yes cannot open the port. The queued answers are then used up.
    opener_.prepare = [&](FakePort& port, int) {
        port.broken = true;
        opener_.failures = 1;
    };
    EXPECT_EQ(Run(lookup_), kExitBadPort);
    EXPECT_THAT(host_.user.Texts(),
                ElementsAre("Terminal is not ready!", std::string(kMsgRetry),
                            "Can't open the COM port!", std::string(kMsgRetry)));
}

// Cancelling at each stage: the frame on the line is answered or times out, then nothing more
// is sent, the port is purged and closed, and the run ends with status 4.
TEST_F(FeedbackRunTest, CancelStopsAfterTheFrameOnTheLineAtEveryStage) {
    // These are the record frames of the four lines, compared against what each port received.
    const std::string ab = MakeRecord("AB"), cd = MakeRecord("CD"), ef = MakeRecord("EF"),
                      gh = MakeRecord("GH");
    struct Case {
        const char* name;
        std::string cancelDuring;  // the frame on the line when the user cancels
        bool refuse;               // the terminal refuses that frame
        std::vector<std::string> frames;
        std::string message;
    };
    const Case cases[] = {
        {"handshake unanswered",
         kHs,
         true,
         {kHs},
         "Download cancelled while waiting for the terminal: no line was sent."},
        {"handshake answered",
         kHs,
         false,
         {kHs},
         "Download cancelled after line 0 of 4: the terminal now holds a partial file."},
        {"second record",
         cd,
         false,
         {kHs, ab, cd},
         "Download cancelled after line 2 of 4: the terminal now holds a partial file."},
        {"second record refused, no retransmission",
         cd,
         true,
         {kHs, ab, cd},
         "Download cancelled after line 1 of 4: the terminal now holds a partial file."},
        {"last record: no end frame",
         gh,
         false,
         {kHs, ab, cd, ef, gh},
         "Download cancelled after line 4 of 4: the terminal now holds a partial file."},
        {"end frame refused",
         kOver,
         true,
         {kHs, ab, cd, ef, gh, kOver},
         "Download cancelled after line 4 of 4: the terminal now holds a partial file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host_ = FakeHost();
        opener_.ports.clear();
        bool cancelled = false;
        std::uint64_t cancelledAt = 0;
        // The cancel is flagged the first time the chosen frame arrives, and its time is noted. A
        // refused frame gets no reply; every other frame gets an ACK after 40 ms.
        opener_.prepare = [&](FakePort& port, int) {
            port.respond = [&](const std::string& f, const PortConfig&) {
                if (f == c.cancelDuring && !cancelled) {
                    cancelled = true;
                    cancelledAt = clock_.Elapsed();
                }
                return f == c.cancelDuring && c.refuse ? Reply{} : Reply{{40, "ACK\r"}};
            };
        };
        // The host reports a cancel once the flag is set, so the run notices it after the frame on
        // the line is finished.
        host_.cancel = [&] { return cancelled; };
        EXPECT_EQ(Run(lookup_), kExitCancelled);
        // A cancel never leads to a second opening, so exactly one port exists.
        ASSERT_EQ(opener_.ports.size(), 1u);
        const FakePort& port = *opener_.ports[0];
        EXPECT_EQ(port.Frames(), c.frames);
        EXPECT_THAT(host_.user.Texts(), ElementsAre(c.message));  // no retry question
        EXPECT_EQ(port.purges, 1);
        // It waited for the answer (40 ms) or the time limit and the quiet window, no longer.
        EXPECT_EQ(clock_.Elapsed() - cancelledAt, c.refuse ? 3501u : 40u);
        // Progress may never open, as when the handshake is the frame cancelled; when it did open,
        // it must end closed.
        if (!host_.progress.events.empty()) {
            EXPECT_EQ(host_.progress.events.back(), "close");
        }
        EXPECT_EQ(host_.statuses.back(), "");
    }

    // Cancelled during the end frame that the terminal accepts: the file is complete.
    host_ = FakeHost();
    opener_.ports.clear();
    bool cancelled = false;
    // The cancel comes during the end frame, but the ACK completes the file, so the run reports
    // success instead of a cancel.
    opener_.prepare = [&](FakePort& port, int) {
        port.respond = [&](const std::string& f, const PortConfig&) {
            cancelled = cancelled || f == kOver;
            return Reply{{40, "ACK\r"}};
        };
    };
    host_.cancel = [&] { return cancelled; };
    EXPECT_EQ(Run(lookup_), kExitDone);
    EXPECT_THAT(host_.user.Texts(), ElementsAre("Downloaded completely!"));
}

// Each log line has the time in seconds, then a mark: = for port settings, > for bytes sent, < for
// bytes received, ! for notes. Bytes are shown in hex and then as text, with a dot for each
// unprintable byte.
TEST(ProtocolLogTest, WorkedExampleLineByLine) {
    FakeClock clock;
    FakePort port(clock);
    // The second record goes unanswered once, to show a time-out.
    int refusals = 0;
    port.respond = [&](const std::string& f, const PortConfig&) {
        // `refusals++ == 0` holds only the first time, so the retransmission of that frame is
        // answered.
        if (f == std::string("C\x00\x43\r", 4) && refusals++ == 0) return Reply{};
        return Reply{{5, "ACK\r"}};
    };
    std::string log;
    ProtocolLog protocolLog(clock, [&](std::string_view line) { log += line; });
    FakeUser user;
    FakeProgress progress;
    // Rate index 0 without infrared sets 115200 bit/s with DTR and RTS off, which is the first log
    // line.
    EXPECT_TRUE(ConfigurePort(port, 0, false, clock, user, protocolLog));
    // The last line has no CRLF and is still sent as a record, followed by the end frame.
    MemoryFile file("AB\r\nC");
    const AttemptResult result = DownloadAttempt(port, file, progress, clock, user, protocolLog);
    EXPECT_EQ(result.outcome, AttemptOutcome::Complete);
    // The trace runs as follows: the frame is sent at 0.010; no answer at 3.011 (3001 ms); 500 ms
    // of listening until 3.511; the resend is acknowledged 5 ms later. After the end frame the log
    // notes a 3500 ms listen.
    EXPECT_EQ(log,
              "    0.000 = 115200 bit/s 8N1, DTR off, RTS off\n"
              "    0.000 > 50 44 42 31 0D 00 0D  \"PDB1...\"\n"
              "    0.005 < 41 43 4B 0D  \"ACK.\"\n"
              "    0.005 > 41 42 00 83 0D  \"AB...\"\n"
              "    0.010 < 41 43 4B 0D  \"ACK.\"\n"
              "    0.010 > 43 00 43 0D  \"C.C.\"\n"
              "    3.011 ! no answer within 3000 ms; listening 500 ms more\n"
              "    3.511 > 43 00 43 0D  \"C.C.\"\n"
              "    3.516 < 41 43 4B 0D  \"ACK.\"\n"
              "    3.516 > 4F 56 45 52 0D  \"OVER.\"\n"
              "    3.521 < 41 43 4B 0D  \"ACK.\"\n"
              "    3.521 ! listening 3500 ms for an answer left over\n");
}

TEST(ProtocolLogTest, InfraredSetUpShowsEverySettingAndProbe) {
    FakeClock clock;
    FakePort port(clock);
    // The transceiver echoes 0F only at 38400 bit/s, so the probe at 9600 gets no echo and the one
    // at 38400 does.
    port.respond = [](const std::string& f, const PortConfig& c) {
        return f == "\x0F" && c.baudRate == 38400 ? Reply{{10, "\x0F"}} : Reply{};
    };
    std::vector<std::string> lines;
    // substr(10) drops the time column, which is ten characters wide ("    0.000 "), leaving the
    // mark and the text.
    ProtocolLog log(clock, [&](std::string_view line) { lines.emplace_back(line.substr(10)); });
    FakeUser user;
    // Rate index 4 with infrared tries the transceiver at 9600 and then at 38400. Each probe turns
    // RTS off, sends 0F and turns RTS on again. Three command bytes are then sent at 38400, and
    // the port ends at 9600 with RTS on.
    EXPECT_TRUE(ConfigurePort(port, 4, true, clock, user, log));
    EXPECT_THAT(lines, ElementsAreArray<std::string>({
                           "= 38400 bit/s 8N1, DTR on, RTS on\n",
                           "= 9600 bit/s 8N1, DTR on, RTS off\n",
                           "> 0F  \".\"\n",
                           "= 9600 bit/s 8N1, DTR on, RTS on\n",
                           "! no echo from the transceiver at 9600 bit/s\n",
                           "= 38400 bit/s 8N1, DTR on, RTS off\n",
                           "> 0F  \".\"\n",
                           "< 0F  \".\"\n",
                           "= 38400 bit/s 8N1, DTR on, RTS on\n",
                           "! the transceiver answers at 38400 bit/s\n",
                           "= 38400 bit/s 8N1, DTR on, RTS off\n",
                           "> 07  \".\"\n",
                           "> 32  \"2\"\n",
                           "> 51  \"Q\"\n",
                           "= 9600 bit/s 8N1, DTR on, RTS on\n",
                           "= 9600 bit/s 8N1, DTR on, RTS on\n",
                       }));
}

TEST(ProtocolLogTest, LogFileIsWrittenAsItGoesAndAFifoWithoutReaderFailsAtOnce) {
    const fs::path dir = fs::temp_directory_path() / ("vantrel-log-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    FakeClock clock;
    {
        // OpenLogFile returns either a writer or a reason. The writer is handed to the
        // ProtocolLog, which owns it from then on.
        LogFileOpening opening = OpenLogFile((dir / "run.log").string());
        ASSERT_TRUE(opening.writer);
        ProtocolLog log(clock, std::move(opening.writer));
        log.Note("first");
        std::ifstream in(dir / "run.log");
        std::string line;
        std::getline(in, line);
        // The line can be read while the log is still open, so each line reaches the file as it is
        // written.
        EXPECT_EQ(line, "    0.000 ! first");  // there before the log is closed
    }                                          // closed, so that Windows lets the folder be removed

    // A folder that does not exist gives the path followed by the system's error text.
    EXPECT_EQ(OpenLogFile((dir / "none" / "run.log").string()).reason,
              (dir / "none" / "run.log").string() + ": No such file or directory");
#ifndef _WIN32
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // A FIFO with no reader gives no writer, and the test still reaches its cleanup, so the
    // opening did not wait for a reader.
    EXPECT_FALSE(OpenLogFile((dir / "fifo").string()).writer);
#endif
    fs::remove_all(dir);
}

// Without a terminal, the waiting status and the progress percentages each print as a whole line,
// while the line status, closing and the empty status print nothing.
TEST(ConsoleStatusTest, WaitingLinesAndTheLineNumberOnTheBar) {
    std::ostringstream err;
    std::istringstream in;
    ConsoleHost log(err, in, false);
    log.Status("Waiting for the terminal on /dev/pts/3 (try 1 of 3)...");
    log.Open();
    log.Status("Line 1 of 2");
    log.SetPosition(100);
    log.Close();
    log.Status("");
    EXPECT_EQ(err.str(),
              "Waiting for the terminal on /dev/pts/3 (try 1 of 3)...\nDownloading... 0%\n"
              "Downloading... 100%\n");

    std::ostringstream tty;
    // With a terminal, each update begins with a carriage return and redraws the 40-wide bar in
    // place, with the line status appended after it.
    ConsoleHost bar(tty, in, true);
    // A waiting line longer than the bar is blanked where the bar does not cover it.
    const std::string waiting =
        "Waiting for the terminal on /dev/serial/by-id/usb-FTDI-port0 (try 1 of 3)...";
    bar.Status(waiting);
    bar.Open();
    bar.Status("Line 1 of 2");
    bar.MessageWithReason("Error on downloading!", "Line 1 of 2 was sent 4 times", kTitleFile,
                          MsgIcon::Warning, MsgButtons::Ok);
    // The bar at 0% is built the same way the expected output draws it: forty spaces between
    // brackets.
    const std::string empty = "Downloading... [" + std::string(40, ' ') + "] 0%";
    // The waiting text must be longer than the bar for the blanking spaces to appear in the
    // expected output.
    ASSERT_GT(waiting.size(), empty.size());
    // A message first ends the bar's line with a newline, then prints the title and text, and puts
    // the reason on its own line.
    EXPECT_EQ(tty.str(),
              "\r" + waiting + "\r" + empty + std::string(waiting.size() - empty.size(), ' ') +
                  "\r" + empty + "\r" + empty + "  Line 1 of 2" +
                  "\nVantrel File: Error on downloading!\nLine 1 of 2 was sent 4 times\n");
}

}  // namespace
}  // namespace vantrel
