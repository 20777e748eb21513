/*
 * Checks the program level around the transfer: the command-line parser, where settings are
 * stored, the console host, and whole runs of RunVantrel. The whole runs use a FakeHost that
 * answers dialogs from a script and a FakeOpener that lends one FakePort on a shared FakeClock.
 * RunTest builds on SettingsTest's per-test temporary folder, writes a two-line lookup file into
 * it, and points the settings file at a folder not yet created. Each run can then be checked for
 * its exit status, the ports it opened, the frames it sent, the messages and dialogs it showed,
 * and whether it stored the chosen folder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Console.h"
#include "Fakes.h"
#include "Program.h"
#include "Protocol.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using namespace fake;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The path runs up to the first comma. The port digit is read 1 place after that comma, the rate
// digit 3 places after it, and the infrared digit 5 places after it, whatever characters lie
// between. Port and rate digits become indexes one lower, and the infrared digit is kept as it is.
// For example, "C:\data\shop.txt,2,5,1" gives port 1, rate 4 and infrared 1. The case "9,0,7"
// comes back as all zeros, as does ",,4,1", where every digit sits one place off. An empty path is
// not command-line mode, and its digits read as 0.
TEST(CommandLineTest, PathThenDigitsAtFixedDistancesFromTheFirstComma) {
    struct Case {
        std::string line;
        bool commandLineMode;
        std::string path;
        int port, rate, infrared;
    };
    const Case cases[] = {
        {R"(C:\data\shop.txt,2,5,1)", true, R"(C:\data\shop.txt)", 1, 4, 1},
        {R"(C:\data\shop.txt)", true, R"(C:\data\shop.txt)", 0, 0, 0},
        {"shop.txt,9,0,7", true, "shop.txt", 0, 0, 0},
        {"shop.txt,6;1;0", true, "shop.txt", 5, 0, 0},  // separators of any value
        {"shop.txt,3", true, "shop.txt", 2, 0, 0},
        {"shop.txt,3,", true, "shop.txt", 2, 0, 0},
        {"shop.txt,,4,1", true, "shop.txt", 0, 0, 0},  // every digit one place off
        {"shop.txt,", true, "shop.txt", 0, 0, 0},
        {"\"my shop.txt\",1,2,1", true, "\"my shop.txt\"", 0, 1, 1},
        {",2,5,1", false, "", 0, 0, 0},
        {"", false, "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The line is traced so a failing case names its input.
        SCOPED_TRACE(c.line);
        const CommandLine command = ParseCommandLine(c.line);
        EXPECT_EQ(command.commandLineMode, c.commandLineMode);
        EXPECT_EQ(command.path, c.path);
        EXPECT_EQ(command.link.portIndex, c.port);
        EXPECT_EQ(command.link.rateIndex, c.rate);
        EXPECT_EQ(command.link.infrared, c.infrared);
    }
    // Arguments are joined with single spaces, so a path containing a blank survives the shell
    // splitting it up.
    EXPECT_EQ(JoinArguments({"my", "shop.txt,2,5,1"}), "my shop.txt,2,5,1");
    EXPECT_EQ(JoinArguments({}), "");
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("vantrel-settings-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Content(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        // The file is read whole in binary mode, so stored line ends, or their absence, can be
        // checked byte for byte.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir_;
};

TEST_F(SettingsTest, StoresTheFolderOfTheChosenFileAlone) {
    // Only the parent folder is stored; the root stays "/" rather than becoming empty.
    EXPECT_EQ(DirectoryOfChosen("/home/ann/data/shop.txt"), "/home/ann/data");
    EXPECT_EQ(DirectoryOfChosen("/shop.txt"), "/");
#ifdef _WIN32
    EXPECT_EQ(DirectoryOfChosen(R"(C:\data\shop.txt)"), R"(C:\data)");
    // A drive root comes back as "C:" with no trailing backslash.
    EXPECT_EQ(DirectoryOfChosen(R"(C:\shop.txt)"), "C:");
#endif

    const std::string path = (dir_ / "sub" / "vantrel.ini").string();
    // The "sub" folder does not exist yet, so reading finds nothing, and the write must create the
    // folder itself.
    EXPECT_EQ(ReadSettings(path), std::nullopt);
    WriteSettings(path, "/home/ann/data");
    EXPECT_EQ(Content(path), "/home/ann/data");  // no line end, no terminating zero
    EXPECT_EQ(ReadSettings(path), "/home/ann/data");
    WriteSettings(path, "/");
    EXPECT_EQ(ReadSettings(path), "/");

    // The file holds 399 'd' followed by "TAIL", and only the first 399 bytes come back as the
    // folder.
    std::ofstream(path, std::ios::binary) << std::string(399, 'd') << "TAIL";
    EXPECT_EQ(ReadSettings(path), std::string(399, 'd'));
}

// Elsewhere than on Windows the folder, the port and the rate live in the user's configuration
// folder; a "vantrel.ini" beside the program is read while that holds no folder, never written.
TEST_F(SettingsTest, UserFileKeepsEveryKeyAndTheFileBesideTheProgramIsOnlyRead) {
    // The first argument is the program's folder and the second is the user's configuration
    // folder.
    const SettingsPlace place = LocateSettings((dir_ / "bin").string(), (dir_ / "cfg").string());
#ifdef _WIN32
    EXPECT_EQ(place.file, (dir_ / "bin" / "vantrel.ini").string());
    EXPECT_FALSE(place.keyed);
#else
    EXPECT_EQ(place.file, (dir_ / "cfg" / "vantrel" / "vantrel.conf").string());
    EXPECT_TRUE(place.keyed);
    EXPECT_EQ(place.readOnce, (dir_ / "bin" / "vantrel.ini").string());

    // Neither file exists yet, so no folder is found.
    EXPECT_EQ(LoadFolder(place), std::nullopt);
    fs::create_directories(dir_ / "bin");
    std::ofstream(dir_ / "bin" / "vantrel.ini", std::ios::binary) << "/srv/old";
    // With no user file present, the folder comes from the file beside the program.
    EXPECT_EQ(LoadFolder(place), "/srv/old");

    // An older version's per-user file: its section line and keys stay.
    fs::create_directories(dir_ / "cfg" / "vantrel");
    // The existing file keeps its section line and keys; storing the folder appends a "folder="
    // key after them.
    std::ofstream(place.file, std::ios::binary) << "[General]\nport=/dev/ttyUSB0\nrate=4\n";
    StoreFolder(place, "/home/ann/data");
    EXPECT_EQ(LoadFolder(place), "/home/ann/data");
    // An existing key is rewritten in place, so "rate=4" becomes "rate=2" without moving its line.
    WriteSetting(place.file, "rate", "2");
    // A value containing a line end leaves the file unchanged, because storing it would create a
    // line of its own.
    WriteSetting(place.file, "port", "bad\nvalue");  // not stored
    EXPECT_EQ(Content(place.file), "[General]\nport=/dev/ttyUSB0\nrate=2\nfolder=/home/ann/data\n");
    EXPECT_EQ(ReadSetting(place.file, "port"), "/dev/ttyUSB0");
    EXPECT_EQ(ReadSetting(place.file, "none"), std::nullopt);
    // Storing never touches the file beside the program.
    EXPECT_EQ(Content(dir_ / "bin" / "vantrel.ini"), "/srv/old");
#endif
}

// Case does not matter, and surrounding blanks and CR are trimmed. Only "y" and "yes" count as
// yes, so "ye", "yess" and "y e s" are all no.
TEST(ConsoleTest, RetryAnswersYesOnlyForYOrYes) {
    for (const char* yes : {"y", "Y", "yes", "YES", "yEs", " yes \r"})
        EXPECT_TRUE(IsYes(yes)) << yes;
    for (const char* no : {"", "n", "no", "yess", "ye", "y e s", "oui"})
        EXPECT_FALSE(IsYes(no)) << no;

    struct Case {
        std::string input;
        MsgAnswer answer;
    };
    for (const Case& c :
         {Case{"YES\n", MsgAnswer::Yes}, Case{"nope\n", MsgAnswer::No}, Case{"", MsgAnswer::No}}) {
        std::ostringstream err;
        std::istringstream in(c.input);
        ConsoleHost host(err, in, false);
        EXPECT_EQ(host.Message(kMsgRetry, kTitleFile, MsgIcon::Question, MsgButtons::YesNo),
                  c.answer);
        // rfind with position 0 is a prefix test: the question is printed first, prefixed with its
        // title.
        EXPECT_EQ(err.str().rfind("Vantrel File: Failed to download, would you like to retry?", 0),
                  0u);
    }
}

// Without a terminal, progress is printed as whole tenths, each one once when the rounded-down
// tenth changes. From 3, 9, 10, 42, 85, 100 and 100, the lines printed are 0, 10, 40, 80 and 100.
// On a terminal the bar is 40 cells wide and is redrawn in place after a CR, so 50% fills 20
// cells. A message shown while the bar is up first ends the bar's line.
TEST(ConsoleTest, MessagesAreOneLineAndProgressALinePerTenthOrABarOnATerminal) {
    std::ostringstream err;
    std::istringstream in;
    ConsoleHost log(err, in, false);
    log.Open();
    for (int p : {3, 9, 10, 42, 85, 100, 100})
        log.SetPosition(p);
    log.Close();
    log.Message("Downloaded completely!", kTitleFile, MsgIcon::Warning, MsgButtons::Ok);
    EXPECT_EQ(err.str(),
              "Downloading... 0%\nDownloading... 10%\nDownloading... 40%\nDownloading... 80%\n"
              "Downloading... 100%\nVantrel File: Downloaded completely!\n");

    std::ostringstream tty;
    ConsoleHost bar(tty, in, true);
    bar.Open();
    bar.SetPosition(50);
    bar.Message("Error on downloading!", kTitleFile, MsgIcon::Warning, MsgButtons::Ok);
    bar.Close();
    EXPECT_EQ(tty.str(), "\rDownloading... [" + std::string(40, ' ') + "] 0%" +
                             "\rDownloading... [" + std::string(20, '#') + std::string(20, ' ') +
                             "] 50%\nVantrel File: Error on downloading!\n");
}

// A host that records what the run showed and answers from a script.
class FakeHost final : public Host {
public:
    MsgAnswer Message(std::string_view text, std::string_view title, MsgIcon icon,
                      MsgButtons buttons) override {
        return user.Message(text, title, icon, buttons);
    }
    void Open() override { progress.Open(); }
    void SetPosition(int p) override { progress.SetPosition(p); }
    void Close() override { progress.Close(); }
    std::optional<std::string> ChooseFile(const std::string& initialDir) override {
        startedIn.push_back(initialDir);
        return chosen;
    }
    std::optional<LinkSettings> AskLinkSettings(const LinkSettings& link) override {
        presets.push_back(link);
        return confirmed;
    }
    FakeUser user;
    FakeProgress progress;
    std::optional<std::string> chosen;
    std::optional<LinkSettings> confirmed;
    std::vector<std::string> startedIn;
    std::vector<LinkSettings> presets;
};

// Hands out one fake port and remembers what was asked.
class FakeOpener final : public PortOpener {
public:
    // The FakePort is owned here rather than by the handle that Open returns, so the test can
    // still inspect the fake after the run.
    explicit FakeOpener(FakeClock& clock) : port(std::make_unique<FakePort>(clock)) {}
    std::unique_ptr<SerialPort> Open(std::string_view name) override {
        names.emplace_back(name);
        // Every name asked for is recorded before the failure switch is checked, so refused opens
        // show up too.
        if (fail) return nullptr;
        return std::make_unique<PortHandle>(*port);
    }
    std::unique_ptr<FakePort> port;
    std::vector<std::string> names;
    bool fail = false;
};

class RunTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        lookup_ = (dir_ / "shop.txt").string();
        // Two CR LF lines: a successful send writes the handshake, two records and the end frame,
        // four frames in all.
        std::ofstream(lookup_, std::ios::binary) << "AB\r\nCD\r\n";
        port_ = opener_.port.get();
        // This settings path sits in a folder that does not exist, so a test can tell whether a
        // run stored anything.
        settings_ = dir_ / "config" / "vantrel.ini";
    }
    int Run(const std::string& line) { return Run(ParseCommandLine(line)); }
    int Run(const CommandLine& command) {
        // dir_ is given as the folder the open-file dialog starts in while no folder is stored.
        RunContext context{host_,   opener_, clock_, dir_.string(), {settings_.string(), false, {}},
                           nullptr, retries_};
        return RunVantrel(command, context);
    }
    FakeClock clock_;
    FakeOpener opener_{clock_};
    FakePort* port_ = nullptr;
    FakeHost host_;
    std::string lookup_;
    fs::path settings_;
    std::optional<int> retries_;
};

TEST_F(RunTest, CommandLineSendsWithoutDialogs) {
    // Port digit 2 opens COM2, and rate digit 5 gives rate index 4, which is 9600 baud.
    EXPECT_EQ(Run(lookup_ + ",2,5,0"), kExitDone);
    EXPECT_THAT(opener_.names, ElementsAre("COM2"));
    EXPECT_EQ(port_->current.baudRate, 9600u);
    EXPECT_EQ(port_->Frames().size(), 4u);
    EXPECT_THAT(host_.user.Texts(), ElementsAre("Downloaded completely!"));
    EXPECT_THAT(host_.startedIn, IsEmpty());
    EXPECT_THAT(host_.presets, IsEmpty());
    // A command-line send stores no folder.
    EXPECT_FALSE(fs::exists(settings_));
}

TEST_F(RunTest, ExitStatusTellsWhatFailed) {
    const std::string longFile = (dir_ / "long.txt").string();
    std::ofstream(longFile, std::ios::binary) << "ok\r\n" << std::string(254, 'x') << "\r\n";
    struct Case {
        const char* name;
        std::string line;
        std::function<void(FakeOpener&, FakePort&)> setUp;
        int status;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"missing file",
         (dir_ / "none.txt").string(),
         nullptr,
         kExitBadFile,
         {"Can't open the file!"}},
        {"path over 255 characters",
         "/" + std::string(255, 'p'),
         nullptr,
         kExitBadFile,
         {"Can't open the file!"}},
        {"line too long",
         longFile,
         nullptr,
         kExitBadFile,
         {"Line 2 is too long to download (more than 253 bytes)!"}},
        {"port missing",
         lookup_,
         [](FakeOpener& o, FakePort&) { o.fail = true; },
         kExitBadPort,
         {"Can't open the COM port!"}},
        {"port refuses the rate",
         lookup_,
         [](FakeOpener&, FakePort& p) { p.acceptConfig = false; },
         kExitBadPort,
         {"Failed to set communication state"}},
        {"no transceiver",
         lookup_ + ",1,1,1",
         [](FakeOpener&, FakePort& p) {
             // An empty reply means the transceiver never echoes its probe, so infrared setup
             // fails.
             p.respond = [](const std::string&, const PortConfig&) { return Reply{}; };
         },
         kExitBadPort,
         {"Can't set the IR device !!!"}},
        {"failed, no retry",
         lookup_,
         [](FakeOpener&, FakePort& p) {
             // Every frame, the handshake included, is refused after 1 ms; with no scripted
             // answers, the retry question that follows ends the run.
             p.respond = [](const std::string&, const PortConfig&) { return Reply{{1, "NAK\r"}}; };
         },
         kExitDownloadFailed,
         {"Terminal is not ready!", std::string(kMsgRetry)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new port, a working opener and a new host, so state from the previous
        // case cannot carry over.
        opener_.port = std::make_unique<FakePort>(clock_);
        opener_.fail = false;
        port_ = opener_.port.get();
        host_ = FakeHost();
        if (c.setUp) c.setUp(opener_, *port_);
        EXPECT_EQ(Run(c.line), c.status);
        EXPECT_EQ(host_.user.Texts(), c.texts);
        // A refused file never reaches the port.
        if (c.status == kExitBadFile) {
            EXPECT_THAT(opener_.names, IsEmpty());
        }
        opener_.names.clear();
    }
}

TEST_F(RunTest, RetryAfterAFailedAttemptPurgesAndStartsOver) {
    int handshakes = 0;
    port_->respond = [&](const std::string& frame, const PortConfig&) {
        // The first three frames with this prefix are refused, which uses up every handshake of
        // the first attempt; the fourth, in the retry, is accepted.
        if (frame.rfind("PDB1", 0) == 0 && ++handshakes <= 3) return Reply{{1, "NAK\r"}};
        return Reply{{1, "ACK\r"}};
    };
    // Ok closes "Terminal is not ready!" and Yes answers the retry question.
    host_.user.answers = {MsgAnswer::Ok, MsgAnswer::Yes};
    EXPECT_EQ(Run(lookup_), kExitDone);
    EXPECT_THAT(host_.user.Texts(), ElementsAre("Terminal is not ready!", std::string(kMsgRetry),
                                                "Downloaded completely!"));
    EXPECT_EQ(host_.user.shown[1].icon, MsgIcon::Question);
    EXPECT_EQ(host_.user.shown[1].buttons, MsgButtons::YesNo);
    // One purge comes before the retry and one at the end of the run.
    EXPECT_EQ(port_->purges, 2);  // before the retry, and at the end
}

TEST_F(RunTest, InteractiveRunRemembersTheFolderEvenWhenCancelledLater) {
    host_.chosen = lookup_;
    host_.confirmed = std::nullopt;
    // Cancelling Comm Properties still ends the run with kExitDone, and nothing is sent.
    EXPECT_EQ(Run(""), kExitDone);
    EXPECT_THAT(host_.startedIn, ElementsAre(dir_.string()));  // no settings yet
    EXPECT_EQ(host_.presets.size(), 1u);
    EXPECT_THAT(opener_.names, IsEmpty());
    // The folder is stored as soon as a file is chosen, before the link settings are asked for.
    EXPECT_EQ(ReadSettings(settings_.string()), dir_.string());

    host_ = FakeHost();
    host_.chosen = std::nullopt;
    WriteSettings(settings_.string(), "/srv/lookup");
    // A run whose line has no path is interactive; cancelling the file dialog leaves the stored
    // folder as it was.
    EXPECT_EQ(Run(",3,3,1"), kExitDone);
    EXPECT_THAT(host_.startedIn, ElementsAre("/srv/lookup"));
    EXPECT_EQ(ReadSettings(settings_.string()), "/srv/lookup");  // cancelled: unchanged

    host_ = FakeHost();
    host_.chosen = lookup_;
    host_.confirmed = LinkSettings{3, 2, 0};
    EXPECT_EQ(Run(",3,3,1"), kExitDone);
    // Run as a whole line, ",3,3,1" would give port index 2, but the dialog is preset with 0.
    EXPECT_EQ(host_.presets.at(0).portIndex, 0);  // an interactive run ignores the digits
    EXPECT_THAT(opener_.names, ElementsAre("COM4"));
    // Confirmed port index 3 opens COM4, and rate index 2 gives 38400 baud.
    EXPECT_EQ(port_->current.baudRate, 38400u);
}

// --retries N answers Yes N times and then No, --no-retry No at once; neither asks.
TEST_F(RunTest, RetriesAnswerTheQuestionWithoutAsking) {
    // With 0 retries there is one attempt, and with 2 there are three. Each attempt writes three
    // refused handshakes and shows "Terminal is not ready!", so 2 retries give 9 frames and three
    // messages, and no question.
    for (int retries : {0, 2}) {
        SCOPED_TRACE(retries);
        opener_.port = std::make_unique<FakePort>(clock_);
        port_ = opener_.port.get();
        port_->respond = [](const std::string&, const PortConfig&) { return Reply{{1, "NAK\r"}}; };
        host_ = FakeHost();
        retries_ = retries;
        EXPECT_EQ(Run(lookup_), kExitDownloadFailed);
        EXPECT_EQ(host_.user.Texts(),
                  std::vector<std::string>(std::size_t(retries + 1), "Terminal is not ready!"));
        EXPECT_EQ(port_->Frames().size(), std::size_t(3 * (retries + 1)));
    }
}

// --choose: the file is taken as it is, commas included, without the open-file dialog; its folder
// is remembered, and nothing is sent unless Comm Properties is confirmed.
TEST_F(RunTest, ChosenFileStartsAtCommPropertiesAndSendsOnlyOnceConfirmed) {
    const std::string odd = (dir_ / "shop,2,5,0.txt").string();
    std::ofstream(odd, std::ios::binary) << "AB\r\n";
    // The commas belong to the file name; they are not read as port, rate and infrared digits.
    EXPECT_EQ(Run(ChooseCommand(odd)), kExitDone);
    EXPECT_THAT(host_.startedIn, IsEmpty());
    EXPECT_EQ(host_.presets.size(), 1u);
    EXPECT_THAT(opener_.names, IsEmpty());
    EXPECT_EQ(ReadSettings(settings_.string()), dir_.string());

    host_ = FakeHost();
    // Port index 1 opens COM2, and rate index 4 gives 9600 baud.
    host_.confirmed = LinkSettings{1, 4, 0};
    EXPECT_EQ(Run(ChooseCommand(odd)), kExitDone);
    EXPECT_THAT(opener_.names, ElementsAre("COM2"));
    EXPECT_EQ(port_->current.baudRate, 9600u);
    EXPECT_THAT(host_.user.Texts(), ElementsAre("Downloaded completely!"));
}

}  // namespace
}  // namespace vantrel
