#include "Protocol.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <optional>

#include "LookupFile.h"
#include "PortDevice.h"

namespace vantrel {

namespace {

constexpr std::size_t kReplyBufferSize = 16;
// The exchange reads again only while fewer bytes than this were collected, so a reply holds at
// most kReplyCollectLimit + kReplyReadSize - 1 = 12 bytes.
constexpr std::size_t kReplyCollectLimit = 10;
constexpr std::size_t kReplyReadSize = 3;
static_assert(kReplyCollectLimit + kReplyReadSize - 1 <= kReplyBufferSize);
static_assert(kMaxLineBytes + 3 == kRecordBufferSize);

// How long a probe keeps retrying a read that reports an error, and how long it sleeps in between.
constexpr std::uint32_t kProbeReadRetryMs = 100;
constexpr std::uint32_t kProbeReadRetryStepMs = 10;

std::uint8_t Escaped(std::uint8_t b) {
    return b == kCr ? std::uint8_t(0x0E) : b;
}

void WriteByte(SerialPort& port, std::uint8_t b, Monitor& monitor) {
    const std::span<const std::uint8_t> bytes(&b, 1);
    port.Write(bytes);
    monitor.Sent(bytes);
}

// Applies the record and tells the monitor; the port's verdict is returned, not examined.
bool Apply(SerialPort& port, const PortConfig& config, Monitor& monitor) {
    monitor.Configured(config);
    const bool ok = port.ApplyConfig(config);
    if (!ok) monitor.Note("the port refused these line settings");
    return ok;
}

// A record under construction in its fixed buffer.
struct Record {
    std::array<std::uint8_t, kRecordBufferSize> bytes{};
    std::size_t length = 0;
    std::uint32_t sum = 0;

    bool Full() const { return length == kMaxLineBytes; }
    void Append(std::uint8_t b) {
        bytes[length++] = b;
        sum += b;
    }
    // Adds the checksum field and the CR; returns the frame.
    std::span<const std::uint8_t> Finish() {
        auto check = ChecksumBytes(std::uint16_t(sum));
        bytes[length++] = check[0];
        bytes[length++] = check[1];
        bytes[length++] = kCr;
        return {bytes.data(), length};
    }
    void Clear() {
        length = 0;
        sum = 0;
    }
};

// "the last answer was "NAK<0D>"", or that there was none.
std::string LastAnswer(const ExchangeResult& last) {
    if (last.raw.empty()) return "the last time there was no answer within 3 s";
    return "the last answer was " + ShowBytes(last.raw);
}

std::string DeviceOr(std::string_view device, std::string_view otherwise) {
    return device.empty() ? std::string(otherwise) : std::string(device);
}

std::string GoneReason(std::string_view device, std::string_view during) {
    return "The device " + DeviceOr(device, "of the port") + " went away " + std::string(during) +
           " (reading from it failed). Plug it back in and answer Yes to try again.";
}

// What an attempt knows about the answers it may still get, so that every answer is matched to
// the frame it answers.
struct AnswerBook {
    int framesWritten = 0;  // frames written in this attempt
    // The first frame with a transmission whose answer did not come in time, and may come later:
    // "line 5 of 2000"; empty while there is none.
    std::string firstOwed;
    int owed = 0;  // transmissions whose answer may still come
    int repeated = 0;
    std::uint32_t slowestMs = 0;  // the longest a whole answer took to come  // transmissions
                                  // beyond the first of each frame
};

// How sending one frame ended.
struct FrameResult {
    AttemptOutcome outcome = AttemptOutcome::Complete;  // Complete: the terminal accepted it
    int transmissions = 0;
    ExchangeResult last;
    std::string outOfStep;  // Failed: what came that belongs to no frame; empty for a refusal
};

// The bytes that have arrived and not been read, without waiting; nullopt when reading fails.
std::optional<std::string> TakeArrived(SerialPort& port) {
    std::string bytes;
    std::array<std::uint8_t, 64> buffer{};
    for (;;) {
        const std::optional<std::size_t> got = port.Read(buffer);
        if (!got) return std::nullopt;
        if (*got == 0) return bytes;
        bytes.append(buffer.begin(),
                     buffer.begin() + std::ptrdiff_t(std::min(*got, buffer.size())));
    }
}

std::span<const std::uint8_t> AsBytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// "Line 5 of 2000" from "line 5 of 2000".
std::string Capitalised(std::string text) {
    if (!text.empty()) text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// The reason of an out-of-step failure: what came, and which line the terminal may hold twice
// or lack.
std::string OutOfStepReason(std::string_view what, const AnswerBook& book,
                            std::string_view current) {
    const std::string affected = !book.firstOwed.empty() ? book.firstOwed + " or a line after it"
                                 : !current.empty() ? std::string(current) + " or a line after it"
                                                    : std::string("any line");
    return "The terminal's answers went out of step: " + std::string(what) + ". " +
           Capitalised(affected) +
           " may be missing or doubled on the terminal; answer Yes to send the whole file "
           "again.";
}

// Sends a record, the end frame or a handshake, up to `transmissions` times until the terminal
// accepts it. Stops early when the device went away, the user cancelled (once the frame on the
// line is answered), or an answer came that cannot be this frame's. `what` names the frame in
// messages ("line 5 of 2000"); `beforeEach` is told the number of each transmission (from 0)
// and the last reply, before it goes out.
FrameResult SendFrame(SerialPort& port, Clock& clock, Monitor& monitor,
                      std::span<const std::uint8_t> frame, AnswerBook& book, int transmissions,
                      std::string_view what,
                      const std::function<void(int, const ExchangeResult&)>& beforeEach) {
    FrameResult result;
    const auto outOfStep = [&](std::string text) {
        monitor.Note("out of step: " + text);
        result.outcome = AttemptOutcome::Failed;
        result.outOfStep = std::move(text);
        return result;
    };
    bool owed = false;  // the previous transmission of this frame may still be answered
    for (int i = 0; i < transmissions; ++i) {
        if (book.framesWritten > 0) {
            // Nothing may be waiting before a frame goes out: the frame before it was answered,
            // so whatever came since answers no frame on the line - unless this frame's last
            // transmission timed out, and this is its late answer.
            const std::optional<std::string> arrived = TakeArrived(port);
            if (!arrived) {
                result.last.portFailed = true;
                result.outcome = AttemptOutcome::DeviceGone;
                monitor.Note("the device went away: reading from the port failed");
                return result;
            }
            if (!arrived->empty()) {
                monitor.Received(AsBytes(*arrived));
                if (owed && *arrived == "ACK\r") {
                    monitor.Note("the late answer to the last transmission: taken as its answer");
                    --book.owed;
                    result.last.raw = *arrived;
                    return result;
                }
                return outOfStep(ShowBytes(*arrived) +
                                 " came while no frame was waiting for an "
                                 "answer, before " +
                                 std::string(what) + " was sent");
            }
        }
        beforeEach(i, result.last);
        result.last = ExchangeFrame(port, clock, frame, monitor);
        ++book.framesWritten;
        result.transmissions = i + 1;
        if (result.last.portFailed) {
            result.outcome = AttemptOutcome::DeviceGone;
            return result;
        }
        if (result.last.MoreThanOneAnswer()) {
            return outOfStep(ShowBytes(result.last.raw) + " holds more than one answer to " +
                             std::string(what));
        }
        if (!result.last.timedOut && !result.last.raw.empty()) {
            book.slowestMs = std::max(book.slowestMs, result.last.ms);
        }
        owed = result.last.AnswerOwed();
        if (owed) {
            ++book.owed;
            if (book.firstOwed.empty()) book.firstOwed = std::string(what);
        }
        if (IsAck(result.last.Reply())) {
            book.repeated += i;
            return result;
        }
        if (monitor.CancelRequested()) {
            book.repeated += i;
            result.outcome = AttemptOutcome::Cancelled;
            return result;
        }
    }
    book.repeated += transmissions - 1;
    result.outcome = AttemptOutcome::Failed;
    return result;
}

// How sending the file ended, with the reason of a failure.
struct Sending {
    AttemptOutcome outcome = AttemptOutcome::Complete;
    std::string reason;
    bool outOfStep = false;
};

Sending SendFile(SerialPort& port, LookupFile& file, ProgressSink& progress, Clock& clock,
                 Monitor& monitor, AttemptResult& attempt, AnswerBook& book) {
    const std::string device = port.Device();
    const std::uint8_t lineEnd = attempt.lineEnds == LineEnds::Lf ? kLf : kCr;
    // Every way out but success leaves the file at its start, so that a retry resends it all.
    const auto fail = [&](AttemptOutcome outcome, std::string reason, bool outOfStep = false) {
        file.Rewind();
        return Sending{outcome, std::move(reason), outOfStep};
    };
    // Sends the frame of record `line` (0 for the end frame); nullopt when it was accepted.
    const auto send = [&](std::span<const std::uint8_t> frame,
                          std::uint64_t line) -> std::optional<Sending> {
        if (monitor.CancelRequested()) return fail(AttemptOutcome::Cancelled, {});
        if (line > 0) monitor.Status(LineStatus(line, attempt.lines, attempt.lineEnds));
        const std::string what =
            line > 0 ? "line " + std::to_string(line) + " of " + std::to_string(attempt.lines)
                     : std::string("the end frame");
        const FrameResult sent = SendFrame(
            port, clock, monitor, frame, book, kFrameTransmissions, what,
            [&](int transmission, const ExchangeResult& last) {
                if (transmission > 0) {
                    monitor.Alert(RepeatStatus(line, !last.raw.empty(), transmission + 1));
                }
            });
        switch (sent.outcome) {
            case AttemptOutcome::Complete:
                if (line > 0) attempt.linesSent = line;
                return std::nullopt;
            case AttemptOutcome::DeviceGone:
                return fail(sent.outcome, GoneReason(device, "while " + what + " was sent"));
            case AttemptOutcome::Cancelled:
                return fail(sent.outcome, {});
            case AttemptOutcome::Failed:
                break;
        }
        if (!sent.outOfStep.empty()) {
            return fail(AttemptOutcome::Failed, OutOfStepReason(sent.outOfStep, book, what), true);
        }
        return fail(AttemptOutcome::Failed,
                    Capitalised(what + " was sent " + std::to_string(sent.transmissions) +
                                " times and refused; " + LastAnswer(sent.last) + "."));
    };

    file.Rewind();
    const std::uint64_t size = file.Size();
    std::uint64_t count = 0;
    std::uint64_t line = 0;
    Record record;
    std::array<std::uint8_t, kFileBlockSize> block{};
    while (count < size) {
        // Never read past the size taken at the start, so that the progress stays within 0..100.
        const std::size_t want = std::size_t(std::min<std::uint64_t>(block.size(), size - count));
        const std::optional<std::size_t> got = file.Read({block.data(), want});
        if (!got || *got == 0 || *got > want) {
            // The file shrank or cannot be read: looping for the missing bytes would never end.
            return fail(AttemptOutcome::Failed,
                        "The lookup file could not be read past byte " + std::to_string(count) +
                            " of " + std::to_string(size) + " (it shrank, or reading failed).");
        }
        count += *got;
        for (std::size_t i = 0; i < *got; ++i) {
            const std::uint8_t b = block[i];
            if (b == lineEnd) {
                if (auto stop = send(record.Finish(), ++line)) return *stop;
                record.Clear();
            } else if (b != kLf) {
                if (record.Full()) {
                    return fail(AttemptOutcome::Failed,
                                "Line " + std::to_string(line + 1) +
                                    " no longer fits a record: the file changed while it was "
                                    "sent.");
                }
                record.Append(b);
            }
        }
        progress.SetPosition(int(count * 100 / size));
    }
    if (record.length > 0) {
        if (auto stop = send(record.Finish(), ++line)) return *stop;
    }
    progress.SetPosition(100);
    if (auto stop = send(kEndFrame, 0)) return *stop;

    // An answer too many - a late one to a frame that went out again, or a second one to one
    // frame - that came after the next frame was written was taken for that frame's, and every
    // answer since for the frame before it; the end frame's own answer is then left over. Listen
    // for it: after a time-out for as long as an answer is waited for, else for twice the
    // slowest answer of the attempt (at least the quiet window).
    const std::uint32_t settleMs = book.owed > 0
                                       ? kReplyLimitMs + kQuietWindowMs
                                       : std::min(kReplyLimitMs + kQuietWindowMs,
                                                  std::max(kQuietWindowMs, 2 * book.slowestMs));
    monitor.Note("listening " + std::to_string(settleMs) + " ms for an answer left over");
    const std::uint32_t start = clock.NowMs();
    std::optional<std::string> arrived;
    for (;;) {
        arrived = TakeArrived(port);
        if (!arrived || !arrived->empty()) break;
        const std::uint32_t elapsed = clock.NowMs() - start;
        if (elapsed > settleMs) break;
        port.WaitForInput(settleMs - elapsed + 1);
    }
    if (!arrived) {
        return fail(AttemptOutcome::DeviceGone, GoneReason(device, "after the end frame"));
    }
    if (!arrived->empty()) {
        monitor.Received(AsBytes(*arrived));
        const std::string what = ShowBytes(*arrived) + " came after the end frame was answered";
        monitor.Note("out of step: " + what);
        return fail(AttemptOutcome::Failed, OutOfStepReason(what, book, {}), true);
    }
    return {};
}

// Reads the transceiver's answer to a probe into one byte. A read that fails is retried, with
// short sleeps, for at most 100 ms; a read that succeeds ends it even when nothing came.
std::uint8_t ReadProbeAnswer(SerialPort& port, Clock& clock, Monitor& monitor) {
    std::uint8_t answer = 0;
    const std::uint32_t start = clock.NowMs();
    std::optional<std::size_t> got;
    while (!(got = port.Read(std::span<std::uint8_t>(&answer, 1)))) {
        if (clock.NowMs() - start > kProbeReadRetryMs) break;
        clock.Sleep(kProbeReadRetryStepMs);
    }
    if (got && *got > 0) monitor.Received(std::span<const std::uint8_t>(&answer, 1));
    return answer;
}

// Brings the transceiver to the rate of `rateIndex` and leaves `config` at that rate, 8N1, with
// DTR and RTS on. The results of the intermediate applies are not examined: a transceiver that
// misses a step shows up as a probe that gets no answer.
bool SetUpTransceiver(SerialPort& port, PortConfig& config, int rateIndex, Clock& clock,
                      UserSide& user, Monitor& monitor) {
    config.baudRate = 38400;
    config.byteSize = 8;
    config.parity = Parity::None;
    config.stopBits = StopBits::One;
    port.ApplyTimeouts(kPortTimeouts);

    config.dtr = true;
    config.rts = true;
    Apply(port, config, monitor);
    Pause(clock);

    bool answered = false;
    for (std::uint32_t rate : kIrProbeRates) {
        config.baudRate = rate;
        config.rts = false;
        Apply(port, config, monitor);
        Pause(clock);
        WriteByte(port, kIrProbe, monitor);
        Pause(clock);
        const std::uint8_t answer = ReadProbeAnswer(port, clock, monitor);
        config.rts = true;
        Apply(port, config, monitor);
        Pause(clock);
        if (answer == kIrProbe) {
            monitor.Note("the transceiver answers at " + std::to_string(rate) + " bit/s");
            answered = true;
            break;
        }
        monitor.Note("no echo from the transceiver at " + std::to_string(rate) + " bit/s");
    }
    if (!answered) {
        user.Message(kMsgCantSetIr, kTitleError, MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }

    config.rts = false;
    Apply(port, config, monitor);
    Pause(clock);
    WriteByte(port, kIrSelect, monitor);
    Pause(clock);
    // The speed code still goes out at the rate that answered: the new rate is only recorded.
    config.baudRate = RateForIndex(rateIndex);
    WriteByte(port, IrSpeedCode(rateIndex), monitor);
    Pause(clock);
    WriteByte(port, kIrCommit, monitor);
    Pause(clock);
    config.rts = true;
    Apply(port, config, monitor);
    Pause(clock);

    config.byteSize = 8;
    config.parity = Parity::None;
    config.ctsOutFlow = false;
    config.xonXoff = false;
    return true;
}

}  // namespace

std::array<std::uint8_t, 2> ChecksumBytes(std::uint16_t sum) {
    return {Escaped(std::uint8_t(sum >> 8)), Escaped(std::uint8_t(sum & 0xFF))};
}

std::string MakeRecord(std::string_view line) {
    if (line.size() > kMaxLineBytes) return {};
    Record record;
    for (char c : line)
        record.Append(std::uint8_t(c));
    auto frame = record.Finish();
    return std::string(frame.begin(), frame.end());
}

bool IsAck(std::string_view reply) {
    return reply == "ACK";
}

std::string ShowBytes(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F) {
            out += c;
        } else {
            out += '<';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
            out += '>';
        }
    }
    return out + "\"";
}

std::string ExchangeResult::Reply() const {
    if (!raw.empty() && std::uint8_t(raw.back()) == kCr) return raw.substr(0, raw.size() - 1);
    return raw;
}

bool ExchangeResult::MoreThanOneAnswer() const {
    const std::size_t cr = raw.find(char(kCr));
    return cr != std::string::npos && cr + 1 < raw.size();
}

bool ExchangeResult::AnswerOwed() const {
    return timedOut && !late && !IsAck(Reply());
}

ExchangeResult ExchangeFrame(SerialPort& port, Clock& clock, std::span<const std::uint8_t> frame,
                             Monitor& monitor) {
    port.Write(frame);
    monitor.Sent(frame);

    std::array<std::uint8_t, kReplyBufferSize> reply{};
    std::size_t length = 0;
    bool failed = false;
    bool ended = false;
    bool timedOut = false;
    std::uint32_t limit = kReplyLimitMs;
    const std::uint32_t start = clock.NowMs();
    while (length < kReplyCollectLimit) {
        // Sleep until a byte arrives or the limit is passed (by 1 ms, as "more than 3000 ms"
        // means), instead of polling; then read as a poll would have.
        const std::uint32_t elapsed = clock.NowMs() - start;
        if (elapsed <= limit) port.WaitForInput(limit - elapsed + 1);

        const std::optional<std::size_t> got =
            port.Read(std::span<std::uint8_t>(reply.data() + length, kReplyReadSize));
        // A port that fails (a USB adapter unplugged) will not deliver the rest of the reply.
        if (!got) {
            failed = true;
            break;
        }
        const std::size_t n = std::min(*got, kReplyReadSize);
        length += n;
        // Only a CR that ends a read ends the reply; one inside a read is part of a bad reply.
        ended = n > 0 && reply[length - 1] == kCr;
        if (ended) break;
        if (clock.NowMs() - start > limit) {
            if (timedOut) break;
            // The answer may be on its way: a late "ACK" still belongs to this frame, and the
            // frame must not go out again while it may come.
            timedOut = true;
            limit += kQuietWindowMs;
            monitor.Note(std::string(length == 0 ? "no answer" : "no CR") + " within " +
                         std::to_string(kReplyLimitMs) + " ms; listening " +
                         std::to_string(kQuietWindowMs) + " ms more");
        }
    }
    ExchangeResult result;
    result.raw.assign(reply.begin(), reply.begin() + std::ptrdiff_t(length));
    result.portFailed = failed;
    result.timedOut = timedOut;
    result.late = timedOut && ended;
    result.ms = clock.NowMs() - start;
    if (length > 0) monitor.Received({reply.data(), length});
    if (failed) {
        monitor.Note("the device went away: reading from the port failed");
    } else if (result.late) {
        monitor.Note("a late answer, within the quiet window: this frame's");
    }
    return result;
}

std::string Exchange(SerialPort& port, Clock& clock, std::span<const std::uint8_t> frame) {
    return ExchangeFrame(port, clock, frame, NoMonitor()).Reply();
}

void Pause(Clock& clock) {
    const std::uint32_t start = clock.NowMs();
    for (std::uint32_t elapsed = 0; elapsed < kPauseMs; elapsed = clock.NowMs() - start) {
        clock.Sleep(kPauseMs - elapsed);
    }
}

std::string PortName(int portIndex) {
    return "COM" + std::to_string(portIndex + 1);
}

std::unique_ptr<SerialPort> OpenPort(int portIndex, PortOpener& opener, UserSide& user) {
    return OpenPort(PortName(portIndex), opener, user);
}

std::unique_ptr<SerialPort> OpenPort(std::string_view name, PortOpener& opener, UserSide& user) {
    std::unique_ptr<SerialPort> port = opener.Open(name);
    if (!port) {
        const PortFailure failure = opener.LastFailure();
        const std::vector<std::string> devices = failure.problem == PortProblem::Missing
                                                     ? opener.SerialDevices()
                                                     : std::vector<std::string>{};
        user.MessageWithReason(kMsgCantOpenPort, PortFailureReason(name, failure, devices),
                               kTitleFile, MsgIcon::Warning, MsgButtons::Ok);
        return nullptr;
    }
    port->SetQueueSizes(kInputQueueSize, kOutputQueueSize);
    return port;
}

bool ConfigurePort(SerialPort& port, int rateIndex, bool infrared, Clock& clock, UserSide& user,
                   Monitor& monitor) {
    PortConfig config;
    if (infrared) {
        if (!SetUpTransceiver(port, config, rateIndex, clock, user, monitor)) return false;
    } else {
        config.baudRate = RateForIndex(rateIndex);
        config.byteSize = 8;
        config.parity = Parity::None;
        config.stopBits = StopBits::One;
    }
    if (!Apply(port, config, monitor)) {
        user.Message(kMsgCantSetState, kTitleFile, MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }
    return true;
}

std::string WaitingStatus(std::string_view device, int attempt, int attempts) {
    std::string status = "Waiting for the terminal";
    if (!device.empty()) status += " on " + std::string(device);
    return status + " (try " + std::to_string(attempt) + " of " + std::to_string(attempts) + ")...";
}

std::string LineStatus(std::uint64_t line, std::uint64_t lines, LineEnds ends) {
    return "Line " + std::to_string(line) + " of " + std::to_string(lines) +
           (ends == LineEnds::Lf ? " (LF line ends)" : "");
}

std::string RepeatStatus(std::uint64_t line, bool answered, int transmission) {
    return (line > 0 ? "Line " + std::to_string(line) : std::string("End frame")) + ": " +
           (answered ? "refused" : "no answer") + ", sending again (" +
           std::to_string(transmission) + " of " + std::to_string(kFrameTransmissions) + ")";
}

std::string CompleteSummary(const AttemptResult& result) {
    const double seconds = result.elapsedMs / 1000.0;
    // A download faster than the clock can tell is given a millisecond, not an infinite rate.
    const double forRate = std::max(seconds, 0.001);
    char text[256];
    std::snprintf(
        text, sizeof text,
        "%llu %s%s, %llu bytes sent in %.1f s (%.1f lines/s, %.1f bytes/s); %d %s "
        "repeated.",
        static_cast<unsigned long long>(result.linesSent), result.linesSent == 1 ? "line" : "lines",
        result.lineEnds == LineEnds::Lf ? " (LF line ends)" : "",
        static_cast<unsigned long long>(result.bytes), seconds, double(result.linesSent) / forRate,
        double(result.bytes) / forRate, result.repeated, result.repeated == 1 ? "frame" : "frames");
    return text;
}

std::string CancelledMessage(const AttemptResult& result) {
    if (!result.answered)
        return "Download cancelled while waiting for the terminal: no line was sent.";
    return "Download cancelled after line " + std::to_string(result.linesSent) + " of " +
           std::to_string(result.lines) + ": the terminal now holds a partial file.";
}

bool DownloadOnce(SerialPort& port, LookupFile& file, ProgressSink& progress, Clock& clock,
                  UserSide& user) {
    return DownloadAttempt(port, file, progress, clock, user, NoMonitor()).outcome ==
           AttemptOutcome::Complete;
}

AttemptResult DownloadAttempt(SerialPort& port, LookupFile& file, ProgressSink& progress,
                              Clock& clock, UserSide& user, Monitor& monitor) {
    port.ApplyTimeouts(kPortTimeouts);
    AttemptResult result;
    result.lineEnds = DetectLineEnds(file);
    result.lines = CountRecords(file, result.lineEnds);
    result.bytes = file.Size();
    const std::string device = port.Device();
    const auto stopped = [&](AttemptOutcome outcome) {
        monitor.Status({});
        result.outcome = outcome;
        return result;
    };
    if (monitor.CancelRequested()) return stopped(AttemptOutcome::Cancelled);

    const std::uint32_t start = clock.NowMs();
    AnswerBook book;
    const FrameResult handshake =
        SendFrame(port, clock, monitor, kHandshakeFrame, book, kHandshakeTries, "the handshake",
                  [&](int transmission, const ExchangeResult&) {
                      monitor.Status(WaitingStatus(device, transmission + 1, kHandshakeTries));
                  });
    result.answered = handshake.outcome == AttemptOutcome::Complete;
    if (handshake.outcome == AttemptOutcome::Cancelled) return stopped(AttemptOutcome::Cancelled);
    if (!result.answered) {
        monitor.Status({});
        const bool gone = handshake.outcome == AttemptOutcome::DeviceGone;
        std::string reason;
        if (gone) {
            reason = GoneReason(device, "while waiting for the terminal");
        } else if (!handshake.outOfStep.empty()) {
            reason = OutOfStepReason(handshake.outOfStep, book, "the handshake");
            result.outOfStep = true;
        } else {
            reason = "No \"ACK\" to " + std::to_string(handshake.transmissions) +
                     " handshakes from the terminal";
            if (!device.empty()) reason += " on " + device;
            reason += "; " + LastAnswer(handshake.last) +
                      ".\nCheck that the terminal shows its download screen, the cable (or the "
                      "infrared transceiver and its distance), and that the port and speed are "
                      "the terminal's.";
        }
        user.MessageWithReason(kMsgNotReady, reason, kTitleFile, MsgIcon::Warning, MsgButtons::Ok);
        return stopped(gone ? AttemptOutcome::DeviceGone : AttemptOutcome::Failed);
    }
    if (monitor.CancelRequested()) return stopped(AttemptOutcome::Cancelled);

    progress.Open();
    progress.SetPosition(0);
    const Sending sent = SendFile(port, file, progress, clock, monitor, result, book);
    progress.Close();
    monitor.Status({});
    result.repeated = book.repeated;
    result.elapsedMs = clock.NowMs() - start;
    result.outOfStep = sent.outOfStep;
    switch (sent.outcome) {
        case AttemptOutcome::Complete:
            user.MessageWithReason(kMsgComplete, CompleteSummary(result), kTitleFile,
                                   MsgIcon::Warning, MsgButtons::Ok);
            break;
        case AttemptOutcome::Failed:
        case AttemptOutcome::DeviceGone:
            user.MessageWithReason(kMsgDownloadError, sent.reason, kTitleFile, MsgIcon::Warning,
                                   MsgButtons::Ok);
            break;
        case AttemptOutcome::Cancelled:
            break;
    }
    result.outcome = sent.outcome;
    return result;
}

void PurgeInput(SerialPort& port) {
    port.PurgeInput();
}

Monitor& NoMonitor() {
    static Monitor none;
    return none;
}

}  // namespace vantrel
