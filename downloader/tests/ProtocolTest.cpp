/*
 * Checks the download protocol on fake hardware. It covers how a line becomes a record, which
 * frames one attempt writes, how the replies to them are collected and judged, the handshake and
 * retransmission limits, keeping answers matched to frames, fault handling, and the setup of
 * serial and infrared ports. Rig wires one FakeClock into a FakePort, a FakeUser and a
 * FakeProgress, so reply delays, timeouts and the time an attempt takes are all measured on the
 * same clock. A scripted respond function plays the terminal, and SequentialTerminal adds a
 * terminal that answers frames strictly in turn. Every failing attempt is expected to show one
 * message and leave the file rewound to offset 0.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "Fakes.h"
#include "Protocol.h"

namespace vantrel {
namespace {

using namespace fake;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Pair;

// The handshake and end frames are kept as strings so they can be compared with the frames the
// fake port recorded.
const std::string kHs = Bytes(kHandshakeFrame);
const std::string kOver = Bytes(kEndFrame);

std::string Rec(std::string_view line) {
    return MakeRecord(line);
}

// A port, a clock, a user and a progress display, wired together.
struct Rig {
    FakeClock clock;
    FakePort port{clock};
    FakeUser user;
    FakeProgress progress;

    bool Download(MemoryFile& file) { return DownloadOnce(port, file, progress, clock, user); }
};

// A record is the line bytes, then their 16-bit sum high byte first, then CR. Any checksum byte
// equal to 0x0D becomes 0x0E, so the closing CR is the record's only CR. For "ABC", 0x41 + 0x42 +
// 0x43 = 0x00C6. For 13 x 0x01 + 13 x 0xFF = 13 + 3315 = 0x0D00, only the high byte changes. For
// "\xFF\x0E", 255 + 14 = 0x010D, and only the low byte changes.
TEST(RecordTest, ChecksumFieldIsBigEndianSumWithCrEscapedPerByte) {
    struct Case {
        std::string line;
        std::string expected;
    };
    const Case cases[] = {
        {"ABC", std::string("ABC\x00\xC6\r", 6)},
        {"", std::string("\x00\x00\r", 3)},
        {"\x06\x07", std::string("\x06\x07\x00\x0E\r", 5)},  // sum 0x000D
        {std::string(13, '\x01') + std::string(13, '\xFF'),  // sum 0x0D00
         std::string(13, '\x01') + std::string(13, '\xFF') + std::string("\x0E\x00\r", 3)},
        {"\xFF\x0E", std::string("\xFF\x0E\x01\x0E\r", 5)},  // sum 0x010D
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rec(c.line), c.expected) << c.line.size();

    // 13 x 255 = 3315 = 0x0CF3, and adding 0x1A makes 0x0D0D, so both checksum bytes become 0x0E.
    std::string line = std::string(13, '\xFF') + "\x1A";  // 0x0CF3 + 0x1A = 0x0D0D
    EXPECT_EQ(Rec(line).substr(line.size()), "\x0E\x0E\r");

    // The largest possible sum, 253 x 255 = 64515 = 0xFC03, still fits in 16 bits.
    const std::string longest(kMaxLineBytes, '\xFF');  // 253 x 255 = 0xFC03
    EXPECT_EQ(Rec(longest).substr(kMaxLineBytes), "\xFC\x03\r");
    // A line one byte over the limit gives an empty record rather than a truncated one.
    EXPECT_EQ(Rec(longest + "x"), "");
}

// The frames one attempt writes for a file, with a terminal that accepts everything.
TEST(DownloadTest, FileBecomesOneRecordPerLine) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> records;
    };
    const std::string line100(100, 'a');
    const Case cases[] = {
        {"worked example",
         "AB\r\nC",
         {std::string("AB\x00\x83\r", 5), std::string("C\x00\x43\r", 4)}},
        {"empty file", "", {}},
        {"CR LF at the end adds no record", "AB\r\nCD\r\n", {Rec("AB"), Rec("CD")}},
        {"last line without CR", "AB\r\nCD", {Rec("AB"), Rec("CD")}},
        {"CR CR", "\r\r", {Rec(""), Rec("")}},
        {"CR LF CR LF", "\r\n\r\n", {Rec(""), Rec("")}},
        {"LF ends the lines of a file without CR", "AB\nCD\nEF", {Rec("AB"), Rec("CD"), Rec("EF")}},
        {"LF is ignored in a file with a CR", "AB\nCD\nEF\r", {Rec("ABCDEF")}},
        {"sum 0x0D0D",
         std::string(13, '\xFF') + "\x1A\r",
         {std::string(13, '\xFF') + "\x1A\x0E\x0E\r"}},
        {"lines across 128-byte blocks",
         line100 + "\r\n" + line100 + "\r\n" + line100,
         {Rec(line100), Rec(line100), Rec(line100)}},
        {"line of 253 bytes", std::string(253, 'z') + "\r", {Rec(std::string(253, 'z'))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        MemoryFile file(c.file);
        EXPECT_TRUE(rig.Download(file));
        std::vector<std::string> expected{kHs};
        expected.insert(expected.end(), c.records.begin(), c.records.end());
        expected.push_back(kOver);
        EXPECT_THAT(rig.port.Frames(), ElementsAreArray(expected));
        EXPECT_THAT(rig.user.shown, ElementsAre(Shown{"Downloaded completely!", "Vantrel File",
                                                      MsgIcon::Warning, MsgButtons::Ok}));
        // The port timeouts are set exactly once per attempt.
        EXPECT_THAT(rig.port.timeouts, ElementsAre(kPortTimeouts));
    }
}

TEST(DownloadTest, IncrementalRecordsMatchWholeLineRecords) {
    // The fixed seed makes the 200 random lines the same on every run.
    std::mt19937 rng(20240607);
    std::string file;
    std::vector<std::string> expected{kHs};
    for (int i = 0; i < 200; ++i) {
        // Lengths run from 0 to 253, so empty lines and lines of the largest size can both occur.
        std::string line(rng() % 254, '\0');
        for (char& c : line) {
            do
                c = char(rng());
            while (c == '\r' || c == '\n');
        }
        // Every third line ends in CR LF and the others in CR alone, so a CR is always present and
        // LF is never a line end.
        file += line + (i % 3 == 0 ? "\r\n" : "\r");
        expected.push_back(Rec(line));
    }
    expected.push_back(kOver);
    Rig rig;
    MemoryFile mem(file);
    EXPECT_TRUE(rig.Download(mem));
    EXPECT_THAT(rig.port.Frames(), ElementsAreArray(expected));
}

// The file is 300 bytes, read in blocks of 128. After each block the percentage is rounded down:
// 128 of 300 gives 42, 256 gives 85, and 300 gives 100. A second 100 comes just before the end
// frame. An empty file reads no block, so only the 0 of opening and the final 100 appear.
TEST(DownloadTest, ProgressAfterEachBlockThenHundredBeforeTheEndFrame) {
    Rig rig;
    MemoryFile file(std::string(99, 'x') + "\r" + std::string(99, 'y') + "\r" +
                    std::string(99, 'z') + "\r");
    EXPECT_TRUE(rig.Download(file));
    // 128, 256 and 300 of 300 bytes read.
    EXPECT_THAT(rig.progress.events, ElementsAre("open", "0", "42", "85", "100", "100", "close"));

    Rig empty;
    MemoryFile none("");
    EXPECT_TRUE(empty.Download(none));
    EXPECT_THAT(empty.progress.events, ElementsAre("open", "0", "100", "close"));
}

// The reply rule, with the reply split into the pieces in which it reaches the port.
TEST(ExchangeTest, AcceptsOnlyAckWithOrWithoutItsCr) {
    struct Case {
        const char* name;
        Reply reply;
        bool accepted;
        std::string collected;
    };
    const Case cases[] = {
        {"ACK CR", {{2, "ACK\r"}}, true, "ACK"},
        {"ACK without CR", {{2, "ACK"}}, true, "ACK"},
        {"ACK CR in pieces", {{1, "A"}, {40, "C"}, {900, "K"}, {2500, "\r"}}, true, "ACK"},
        {"lower case", {{2, "ack\r"}}, false, "ack"},
        {"ACK and a blank", {{2, "ACK \r"}}, false, "ACK "},
        {"ACK CR and more in one read", {{2, "ACK\rX"}}, false, "ACK\rX"},
        {"ACK CR CR", {{2, "ACK\r\r"}}, false, "ACK\r"},
        {"refusal", {{2, "NAK\r"}}, false, "NAK"},
        {"no reply", {}, false, ""},
        {"endless noise stops at 12 bytes",
         {{2, std::string(40, 'x')}},
         false,
         std::string(12, 'x')},
        {"late reply within the quiet window", {{3002, "AC"}, {3400, "K\r"}}, true, "ACK"},
        {"reply after the quiet window is not waited for", {{3502, "ACK\r"}}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        FakePort port(clock);
        port.respond = [&](const std::string&, const PortConfig&) { return c.reply; };
        const std::string reply = Exchange(port, clock, kEndFrame);
        EXPECT_EQ(reply, c.collected);
        EXPECT_EQ(IsAck(reply), c.accepted);
        EXPECT_LE(clock.Elapsed(), 3501u);
        // The exchange sleeps until bytes arrive instead of polling.
        EXPECT_LE(port.reads, 8);
    }
}

// "ACK\rX" does not end in CR, so collection goes on. The reads reach 10 bytes with "12\r" at 200
// ms, that read ends in CR, and the CR is dropped. The chunk due at 300 ms is never waited for.
TEST(ExchangeTest, CrInsideAReadKeepsCollectingUntilTenBytesOrTheLimit) {
    FakeClock clock;
    FakePort port(clock);
    port.respond = [](const std::string&, const PortConfig&) {
        return Reply{{0, "ACK\rX"}, {100, "YZ"}, {200, "12\r"}, {300, "345"}};
    };
    EXPECT_EQ(Exchange(port, clock, kEndFrame), "ACK\rXYZ12");
    EXPECT_EQ(clock.Elapsed(), 200u);
}

TEST(ExchangeTest, SilentTerminalGivesUpJustAfterTheLimitAcrossTickWraparound) {
    // A start 1500 ms before the 32-bit tick count wraps makes the 3501 ms wait cross the wrap,
    // and the elapsed time must come out the same as from a start of 1000.
    for (std::uint32_t start : {1000u, 0xFFFFFFFFu - 1500u}) {
        FakeClock clock(start);
        FakePort port(clock);
        port.respond = [](const std::string&, const PortConfig&) { return Reply{}; };
        EXPECT_EQ(Exchange(port, clock, kEndFrame), "");
        EXPECT_EQ(clock.Elapsed(), 3501u);
        EXPECT_LE(port.reads, 3);
    }
}

TEST(HandshakeTest, SilentTerminalIsNotReadyAfterThreeHandshakes) {
    Rig rig;
    rig.port.respond = [](const std::string&, const PortConfig&) { return Reply{}; };
    MemoryFile file("AB\r");
    EXPECT_FALSE(rig.Download(file));
    EXPECT_THAT(rig.port.Frames(), ElementsAre(kHs, kHs, kHs));
    EXPECT_THAT(rig.user.shown, ElementsAre(Shown{"Terminal is not ready!", "Vantrel File",
                                                  MsgIcon::Warning, MsgButtons::Ok}));
    EXPECT_TRUE(rig.progress.events.empty());
    EXPECT_EQ(file.position, 0u);
    // Three handshakes of 3501 ms each make 10503 ms. Progress never opens, because no handshake
    // was accepted.
    EXPECT_EQ(rig.clock.Elapsed(), 3u * 3501u);
}

TEST(HandshakeTest, ThirdHandshakeAnsweredStartsTheTransfer) {
    Rig rig;
    int handshakes = 0;
    rig.port.respond = [&](const std::string& frame, const PortConfig&) {
        // The first two handshakes are refused and the third is accepted.
        if (frame == kHs && ++handshakes < 3) return Reply{{5, "NAK\r"}};
        return Reply{{5, "ACK\r"}};
    };
    MemoryFile file("AB\r");
    EXPECT_TRUE(rig.Download(file));
    EXPECT_THAT(rig.port.Frames(), ElementsAre(kHs, kHs, kHs, Rec("AB"), kOver));
}

// A terminal that refuses the n-th transmission of one frame a given number of times.
Reply RefuseTimes(const std::string& frame, const std::string& target, int& left) {
    // left counts down with each matching frame, so the same counter spans every transmission, and
    // later attempts too.
    if (frame == target && left > 0) {
        --left;
        return {{5, "NAK\r"}};
    }
    return {{5, "ACK\r"}};
}

TEST(RetransmitTest, RecordAcceptedOnItsFourthTransmission) {
    Rig rig;
    int refusals = 3;
    rig.port.respond = [&](const std::string& f, const PortConfig&) {
        // "CD" is refused three times and accepted the fourth time, so it is written four times in
        // all.
        return RefuseTimes(f, Rec("CD"), refusals);
    };
    MemoryFile file("AB\rCD\rEF\r");
    EXPECT_TRUE(rig.Download(file));
    EXPECT_THAT(rig.port.Frames(), ElementsAre(kHs, Rec("AB"), Rec("CD"), Rec("CD"), Rec("CD"),
                                               Rec("CD"), Rec("EF"), kOver));
}

TEST(RetransmitTest, FourRefusalsOfTheThirdRecordRewindAndTheNextAttemptStartsOver) {
    Rig rig;
    int refusals = 4;
    rig.port.respond = [&](const std::string& f, const PortConfig&) {
        return RefuseTimes(f, Rec("EF"), refusals);
    };
    MemoryFile file("AB\r\nCD\r\nEF\r\nGH\r\n");
    EXPECT_FALSE(rig.Download(file));
    EXPECT_THAT(rig.port.Frames(),
                ElementsAre(kHs, Rec("AB"), Rec("CD"), Rec("EF"), Rec("EF"), Rec("EF"), Rec("EF")));
    EXPECT_THAT(rig.user.Texts(), ElementsAre("Error on downloading!"));
    EXPECT_EQ(rig.progress.events.front(), "open");
    EXPECT_EQ(rig.progress.events.back(), "close");
    EXPECT_EQ(file.position, 0u);

    rig.port.writes.clear();
    EXPECT_TRUE(rig.Download(file));
    EXPECT_THAT(rig.port.Frames(),
                ElementsAre(kHs, Rec("AB"), Rec("CD"), Rec("EF"), Rec("GH"), kOver));
}

TEST(RetransmitTest, FailedEndFrameRewindsSoTheRetryResendsEveryRecord) {
    Rig rig;
    int refusals = 4;
    rig.port.respond = [&](const std::string& f, const PortConfig&) {
        return RefuseTimes(f, kOver, refusals);
    };
    MemoryFile file("AB\rCD");
    EXPECT_FALSE(rig.Download(file));
    // The end frame is refused four times, so the attempt fails even though every record was
    // accepted.
    EXPECT_THAT(rig.port.Frames(),
                ElementsAre(kHs, Rec("AB"), Rec("CD"), kOver, kOver, kOver, kOver));
    EXPECT_THAT(rig.user.Texts(), ElementsAre("Error on downloading!"));
    EXPECT_EQ(file.position, 0u);

    rig.port.writes.clear();
    EXPECT_TRUE(rig.Download(file));
    EXPECT_THAT(rig.port.Frames(), ElementsAre(kHs, Rec("AB"), Rec("CD"), kOver));
}

// A terminal that takes the frames one after the other, as a real one does: each is answered
// `script` tells it, counted from the moment the terminal is done with the frames before it;
// a record whose answer starts with "ACK" CR is kept. Unscripted frames get "ACK" CR after 10 ms.
struct SequentialTerminal {
    FakeClock& clock;
    std::function<std::optional<Reply>(const std::string& frame, int occurrence)> script;
    std::vector<std::string> held;
    std::map<std::string, int> seen;
    std::uint64_t busyUntil = 0;

    // occurrence counts the transmissions of this exact frame, from 0. An answer may not start
    // before the answers already due, so begin is the later of now and busyUntil. Each chunk's
    // delay is then made relative to now. Example: an answer due at 3600 ms keeps the terminal
    // busy. A repeat sent at 3501 ms gets its default 10 ms answer at 3610 ms, which is a delay of
    // 109 ms.
    Reply operator()(const std::string& frame) {
        const int occurrence = seen[frame]++;
        std::optional<Reply> scripted = script ? script(frame, occurrence) : std::nullopt;
        const Reply reply = scripted.value_or(Reply{{10, "ACK\r"}});
        const std::uint64_t begin = std::max<std::uint64_t>(clock.Elapsed(), busyUntil);
        Reply out;
        for (const Chunk& c : reply) {
            busyUntil = std::max(busyUntil, begin + c.delayMs);
            out.push_back({std::uint32_t(begin + c.delayMs - clock.Elapsed()), c.bytes});
        }
        // A record answered "ACK\r" counts as held however late that answer arrives. Its last 3
        // bytes, the checksum and CR, are cut off to give the line back.
        if (!reply.empty() && reply.front().bytes == "ACK\r" && frame != kHs && frame != kOver) {
            held.push_back(frame.substr(0, frame.size() - 3));
        }
        return out;
    }
};

// The notes of an attempt, for the protocol log's marks.
struct NoteMonitor final : Monitor {
    // Notes and alerts are kept in order, so the tests can check both their wording and their
    // number.
    void Note(std::string_view text) override { notes.emplace_back(text); }
    void Alert(std::string_view text) override { alerts.emplace_back(text); }
    std::vector<std::string> notes, alerts;
};

// Without sequence numbers, a late answer must never be taken for another frame's: the attempt
// reports success only when the terminal holds each line exactly once, and an answer that fits no
// frame fails it, naming the line that may be affected.
TEST(AnswerMatchingTest, SuccessOnlyWhenTheTerminalHoldsExactlyTheFile) {
    // The file is lines "L1" to "L8" with CR LF. A clean attempt writes 10 frames, the handshake,
    // 8 records and the end frame, and one repeat makes 11. An ACK at 3400 ms falls within the
    // 3500 ms window, so nothing is repeated. At 3600 ms it falls outside the window: the record
    // is sent again, and the late answer can no longer be told apart from the answer to the
    // repeat, so the attempt fails.
    const std::string l5 = Rec("L5"), l6 = Rec("L6"), l3 = Rec("L3");
    using Script = std::function<std::optional<Reply>(const std::string&, int)>;
    struct Case {
        const char* name;
        Script script;
        bool complete;
        int frames;            // frames written
        int repeated;          // frames repeated, for a complete attempt
        std::string affected;  // the line an out-of-step failure names
    };
    const Case cases[] = {
        {"late ACK within the quiet window: no repeat",
         [&](const std::string& f, int n) -> std::optional<Reply> {
             if (f == l5 && n == 0) return Reply{{3400, "ACK\r"}};
             return std::nullopt;
         },
         true, 10, 0, ""},
        {"late ACK after the window, then line 6 refused",
         [&](const std::string& f, int n) -> std::optional<Reply> {
             if (f == l5 && n == 0) return Reply{{3600, "ACK\r"}};
             if (f == l6 && n == 0) return Reply{{800, "NAK\r"}};
             return std::nullopt;
         },
         false, 0, 0, "Line 5 of 8 or a line after it"},
        {"late ACK after the window, repeat answered at once",
         [&](const std::string& f, int n) -> std::optional<Reply> {
             if (f == l5 && n == 0) return Reply{{3600, "ACK\r"}};
             if (f == l5) return Reply{{0, "ACK\r"}};
             return std::nullopt;
         },
         false, 0, 0, "Line 5 of 8 or a line after it"},
        {"first transmission lost, the repeat accepted",
         [&](const std::string& f, int n) -> std::optional<Reply> {
             if (f == l5 && n == 0) return Reply{};
             return std::nullopt;
         },
         true, 11, 1, ""},
        {"late refusal within the window: repeated as usual",
         [&](const std::string& f, int n) -> std::optional<Reply> {
             if (f == l5 && n == 0) return Reply{{3300, "NAK\r"}};
             return std::nullopt;
         },
         true, 11, 1, ""},
        {"two answers to one record",
         [&](const std::string& f, int n) -> std::optional<Reply> {
             if (f == l3 && n == 0) return Reply{{10, "ACK\r"}, {60, "ACK\r"}};
             return std::nullopt;
         },
         false, 0, 0, "Any line"},
        {"two answers in one reply",
         [&](const std::string& f, int n) -> std::optional<Reply> {
             if (f == l3 && n == 0) return Reply{{10, "ACK\rACK\r"}};
             return std::nullopt;
         },
         false, 0, 0, "Line 3 of 8 or a line after it"},
        {"a second answer to the handshake",
         [&](const std::string& f, int n) -> std::optional<Reply> {
             if (f == kHs && n == 0) return Reply{{10, "ACK\r"}, {30, "ACK\r"}};
             return std::nullopt;
         },
         false, 0, 0, "Any line"},
        {"late ACK to a handshake after the window",
         [&](const std::string& f, int n) -> std::optional<Reply> {
             if (f == kHs && n == 0) return Reply{{3700, "ACK\r"}};
             return std::nullopt;
         },
         false, 0, 0, "The handshake or a line after it"},
    };
    std::string file;
    std::vector<std::string> lines;
    for (int i = 1; i <= 8; ++i) {
        lines.push_back("L" + std::to_string(i));
        file += lines.back() + "\r\n";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        SequentialTerminal terminal{rig.clock, c.script, {}, {}, 0};
        rig.port.respond = [&](const std::string& f, const PortConfig&) { return terminal(f); };
        MemoryFile mem(file);
        NoteMonitor monitor;
        const AttemptResult result =
            DownloadAttempt(rig.port, mem, rig.progress, rig.clock, rig.user, monitor);
        // The test requires only what a case expects; when the attempt is complete, the next check
        // also requires that the terminal holds the file exactly.
        EXPECT_EQ(result.outcome == AttemptOutcome::Complete, c.complete);
        // An attempt may fail although the terminal happens to hold the file; it never succeeds
        // while it holds anything else.
        if (result.outcome == AttemptOutcome::Complete) {
            // Every line must be held exactly once and in file order; a line held twice, or one
            // missing, fails here.
            EXPECT_EQ(terminal.held, lines);
        }
        // Success and failure each show exactly one message.
        ASSERT_EQ(rig.user.shown.size(), 1u);
        if (c.complete) {
            EXPECT_EQ(rig.user.shown[0].text, "Downloaded completely!");
            EXPECT_EQ(int(rig.port.Frames().size()), c.frames);
            EXPECT_EQ(result.repeated, c.repeated);
            continue;
        }
        EXPECT_TRUE(result.outOfStep);
        EXPECT_EQ(rig.user.shown[0].text, "Error on downloading!");
        EXPECT_THAT(rig.user.reasons[0],
                    ::testing::StartsWith("The terminal's answers went out of step: "));
        EXPECT_THAT(rig.user.reasons[0],
                    ::testing::HasSubstr(". " + c.affected + " may be missing or doubled"));
        EXPECT_THAT(monitor.notes, ::testing::Contains(::testing::StartsWith("out of step: ")));
        // An out-of-step failure rewinds the file like any other failure.
        EXPECT_EQ(mem.position, 0u);
    }
}

// A frame that goes out again says so, with the transmission it is.
TEST(AnswerMatchingTest, RepeatIsAnnouncedWithItsNumber) {
    Rig rig;
    int left = 2;
    rig.port.respond = [&](const std::string& f, const PortConfig&) {
        // left-- compares before it decrements. The first "B" sees 2 and gets no reply. The second
        // sees 1 and gets NAK. The third sees 0 and gets ACK. So "B" goes out three times,
        // numbered 2 of 4 and 3 of 4 in the alerts.
        if (f == Rec("B") && left-- > 0) return left == 1 ? Reply{} : Reply{{5, "NAK\r"}};
        return Reply{{5, "ACK\r"}};
    };
    MemoryFile file("A\rB\r");
    NoteMonitor monitor;
    EXPECT_EQ(DownloadAttempt(rig.port, file, rig.progress, rig.clock, rig.user, monitor).outcome,
              AttemptOutcome::Complete);
    EXPECT_THAT(monitor.alerts, ElementsAre("Line 2: no answer, sending again (2 of 4)",
                                            "Line 2: refused, sending again (3 of 4)"));
    EXPECT_EQ(RepeatStatus(0, true, 4), "End frame: refused, sending again (4 of 4)");
}

// Faults of the port and of the file end the attempt with a message, never in a loop.
TEST(FaultTest, PortThatFailsEndsTheAttemptAtOnce) {
    Rig rig;
    rig.port.broken = true;
    MemoryFile file("AB\r");
    EXPECT_FALSE(rig.Download(file));
    EXPECT_THAT(rig.user.Texts(), ElementsAre("Terminal is not ready!"));
    // A broken port ends the attempt before any timeout runs, so no time passes at all.
    EXPECT_EQ(rig.clock.Elapsed(), 0u);

    Rig later;
    int frames = 0;
    later.port.respond = [&](const std::string&, const PortConfig&) {
        // The third frame is the second record: the handshake and "AB" have been answered, and
        // "CD" gets its ACK, but on a port that is now broken.
        if (++frames == 3) later.port.broken = true;  // unplugged after the first record
        return Reply{{1, "ACK\r"}};
    };
    MemoryFile two("AB\rCD\rEF\r");
    EXPECT_FALSE(later.Download(two));
    EXPECT_THAT(later.user.Texts(), ElementsAre("Error on downloading!"));
    EXPECT_LT(later.clock.Elapsed(), 100u);
    EXPECT_EQ(two.position, 0u);
}

TEST(FaultTest, FileThatShrinksOrFailsToReadEndsTheAttempt) {
    for (bool shrink : {true, false}) {
        SCOPED_TRACE(shrink ? "shrank" : "read error");
        Rig rig;
        MemoryFile file(std::string(200, 'a') + "\r");
        if (shrink) {
            // The reported size of 1000 bytes is far more than the 201 bytes there are, so the
            // file runs out before the transfer expects.
            file.reportedSize = 1000;
        } else {
            file.failAt = 128;
        }
        EXPECT_FALSE(rig.Download(file));
        EXPECT_THAT(rig.user.Texts(), ElementsAre("Error on downloading!"));
        // The shrunk file still sends its complete line before the shortfall shows; the failing
        // read ends the attempt with nothing after the handshake written.
        EXPECT_EQ(rig.port.Frames().back(), shrink ? Rec(std::string(200, 'a')) : kHs);
        EXPECT_EQ(rig.progress.events.back(), "close");
        EXPECT_EQ(file.position, 0u);
    }
}

TEST(FaultTest, LineTooLongForARecordIsRefusedNotSent) {
    Rig rig;
    MemoryFile file("AB\r" + std::string(254, 'x') + "\r");
    EXPECT_FALSE(rig.Download(file));
    // The too-long line is refused when it is reached, after "AB" has already been sent.
    EXPECT_THAT(rig.port.Frames(), ElementsAre(kHs, Rec("AB")));
    EXPECT_THAT(rig.user.Texts(), ElementsAre("Error on downloading!"));
    EXPECT_EQ(file.position, 0u);
}

TEST(PortTest, OpenPortNamesComOneToSixAndRequestsQueues) {
    struct Opener final : PortOpener {
        FakeClock clock;
        std::vector<std::string> names;
        bool fail = false;
        std::unique_ptr<SerialPort> Open(std::string_view name) override {
            names.emplace_back(name);
            if (fail) return nullptr;
            auto port = std::make_unique<FakePort>(clock);
            last = port.get();
            return port;
        }
        FakePort* last = nullptr;
    } opener;
    FakeUser user;
    // Index 0 to 5 opens COM1 to COM6, and each port is asked for an input queue of 256 bytes and
    // an output queue of 1200 bytes.
    for (int i = 0; i < kPortCount; ++i) {
        const std::unique_ptr<SerialPort> port = OpenPort(i, opener, user);
        ASSERT_EQ(port.get(), opener.last);
        EXPECT_EQ(opener.last->inputQueue, 256);
        EXPECT_EQ(opener.last->outputQueue, 1200);
    }
    EXPECT_THAT(opener.names, ElementsAre("COM1", "COM2", "COM3", "COM4", "COM5", "COM6"));
    EXPECT_TRUE(user.shown.empty());

    opener.fail = true;
    // A failed open returns null and shows one warning.
    EXPECT_EQ(OpenPort(2, opener, user), nullptr);
    EXPECT_THAT(user.shown, ElementsAre(Shown{"Can't open the COM port!", "Vantrel File",
                                              MsgIcon::Warning, MsgButtons::Ok}));
}

TEST(PortTest, DirectLinkIsTheChosenRateEightNOneWithDtrAndRtsOff) {
    // Rate index 0 to 4 runs from the fastest rate to the slowest.
    const std::uint32_t rates[] = {115200, 57600, 38400, 19200, 9600};
    for (int i = 0; i < 5; ++i) {
        FakeClock clock;
        FakePort port(clock);
        FakeUser user;
        EXPECT_TRUE(ConfigurePort(port, i, false, clock, user));
        PortConfig expected;
        expected.baudRate = rates[i];
        expected.byteSize = 8;
        EXPECT_THAT(port.applied, ElementsAre(expected));
        // A direct link is only configured: one configuration is applied and nothing is written.
        EXPECT_TRUE(port.writes.empty());
        EXPECT_TRUE(user.shown.empty());
    }

    FakeClock clock;
    FakePort port(clock);
    port.acceptConfig = false;
    FakeUser user;
    EXPECT_FALSE(ConfigurePort(port, 0, false, clock, user));
    EXPECT_THAT(user.shown, ElementsAre(Shown{"Failed to set communication state", "Vantrel File",
                                              MsgIcon::Warning, MsgButtons::Ok}));
}

// A transceiver that echoes the probe byte only at `rate`.
Reply EchoProbeAt(std::uint32_t rate, const std::string& frame, const PortConfig& config) {
    // Only the probe byte, sent at the given rate, gets an echo; any other frame or rate gets
    // silence.
    if (frame == "\x0F" && config.baudRate == rate) return {{10, "\x0F"}};
    return {};
}

TEST(InfraredTest, ProbeAnsweringOnlyAt57600SetsUpTheChosenRateThere) {
    FakeClock clock;
    FakePort port(clock);
    port.respond = [](const std::string& f, const PortConfig& c) {
        return EchoProbeAt(57600, f, c);
    };
    FakeUser user;
    // Rate index 3 stands for 19200 baud.
    EXPECT_TRUE(ConfigurePort(port, 3, true, clock, user));  // 19200
    EXPECT_TRUE(user.shown.empty());

    std::vector<std::pair<std::string, std::uint32_t>> sent;
    for (const Written& w : port.writes)
        sent.emplace_back(w.bytes, w.config.baudRate);
    // Probes go out at 9600, 38400, 115200 and 57600 baud in that order, stopping at the first
    // echo. The three bytes that follow are written at the rate that echoed.
    EXPECT_THAT(sent, ElementsAre(Pair("\x0F", 9600), Pair("\x0F", 38400), Pair("\x0F", 115200),
                                  Pair("\x0F", 57600), Pair("\x07", 57600), Pair("3", 57600),
                                  Pair("Q", 57600)));
    // The probe writes go out with RTS off, the control bytes too.
    for (const Written& w : port.writes) {
        EXPECT_TRUE(w.config.dtr);
        EXPECT_FALSE(w.config.rts);
    }
    PortConfig final;
    final.baudRate = 19200;
    final.byteSize = 8;
    final.dtr = true;
    final.rts = true;
    // Setup ends at the chosen rate of 19200, with DTR and RTS both on.
    EXPECT_EQ(port.applied.back(), final);
    EXPECT_EQ(port.current, final);
    EXPECT_THAT(port.timeouts, ElementsAre(kPortTimeouts));
    // 1 pause before the probes, 3 per probe, 5 after: all sleeps, none spins.
    EXPECT_EQ(clock.Elapsed(), (1 + 4 * 3 + 5) * 100u);
}

TEST(InfraredTest, SpeedCodeOfEachRateIndex) {
    // The code written is '6' minus the rate index, so index 0 gives '6' and index 4 gives '2'.
    const char codes[] = {'6', '5', '4', '3', '2'};
    for (int i = 0; i < 5; ++i) {
        FakeClock clock;
        FakePort port(clock);
        port.respond = [](const std::string& f, const PortConfig& c) {
            return EchoProbeAt(9600, f, c);
        };
        FakeUser user;
        EXPECT_TRUE(ConfigurePort(port, i, true, clock, user));
        // The probe at 9600 baud is echoed the first time, so writes 0 and 1 are the probe and the
        // byte after it, and write 2 is the speed code.
        EXPECT_EQ(port.writes.at(2).bytes, std::string(1, codes[i]));
        EXPECT_EQ(port.current.baudRate, RateForIndex(i));
    }
}

TEST(InfraredTest, NoProbeAnsweringFailsWithTheErrorTitle) {
    FakeClock clock;
    FakePort port(clock);
    // Every probe gets a reply, but of a different byte, which counts as no echo.
    port.respond = [](const std::string&, const PortConfig&) { return Reply{{0, "\x0E"}}; };
    FakeUser user;
    EXPECT_FALSE(ConfigurePort(port, 0, true, clock, user));
    EXPECT_THAT(port.Frames(), ElementsAre("\x0F", "\x0F", "\x0F", "\x0F", "\x0F"));
    EXPECT_THAT(user.shown, ElementsAre(Shown{"Can't set the IR device !!!", "Error",
                                              MsgIcon::Warning, MsgButtons::Ok}));
    // Nothing is applied after the last probe restored RTS.
    EXPECT_TRUE(port.applied.back().rts);
    // After the last probe the port is left at 19200 baud with RTS on.
    EXPECT_EQ(port.applied.back().baudRate, 19200u);
}

TEST(InfraredTest, ProbeReadThatFailsIsRetriedForAtMostATenthOfASecond) {
    FakeClock clock;
    FakePort port(clock);
    port.broken = true;
    FakeUser user;
    EXPECT_FALSE(ConfigurePort(port, 0, true, clock, user));
    EXPECT_THAT(user.Texts(), ElementsAre("Can't set the IR device !!!"));
    // Each probe: 3 pauses plus at most 110 ms of retries, in sleeps of 10 ms.
    EXPECT_LE(clock.Elapsed(), 100 + 5 * (300 + 110));
    // At most 12 reads per probe means the retries run as 10 ms sleeps, not as a busy loop.
    EXPECT_LE(port.reads, 5 * 12);
}

}  // namespace
}  // namespace vantrel
