/*
 * Runs one session of the downloader. It reads the comma-separated command line and the leading
 * options, and it remembers the folder of the chosen file between runs, in either a bare
 * single-value file or a key=value file depending on SettingsPlace.keyed. RunVantrel works in a
 * fixed order: choose the file, store its folder, open and check the lookup file, confirm the link
 * settings, open the port, then loop over download attempts. It wraps the host in RunMonitor and
 * LoggedUser, so statuses, messages and Yes/No answers also reach the protocol log when
 * context.log is set.
 */
#include "Program.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "AtomicFile.h"
#include "LookupFile.h"
#include "PathText.h"
#include "Protocol.h"
#include "ProtocolLog.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// On Windows both slashes separate path parts; elsewhere only '/' does, so a backslash is part of
// a name there.
bool IsSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

MsgAnswer Warn(UserSide& user, std::string_view text) {
    return user.Message(text, kTitleFile, MsgIcon::Warning, MsgButtons::Ok);
}

// Opens the lookup file and checks that every line fits a record; null after the message.
std::unique_ptr<DiskLookupFile> OpenLookupFile(const std::string& path, UserSide& user) {
    // opening starts with no file, so the too-long branch falls through to the same message,
    // carrying its own reason.
    LookupFileOpening opening;
    if (path.size() <= kMaxPathLength) {
        opening = DiskLookupFile::OpenWithReason(path);
    } else {
        opening.reason = "the path is longer than " + std::to_string(kMaxPathLength) + " bytes";
    }
    std::unique_ptr<DiskLookupFile> file = std::move(opening.file);
    if (!file) {
        user.MessageWithReason(kMsgCantOpenFile, opening.reason, kTitleFile, MsgIcon::Warning,
                               MsgButtons::Ok);
        return nullptr;
    }
    // FindLongLine measures lines by the ends DetectLineEnds chose; a nonzero result is the
    // 1-based number of the first line that does not fit a record.
    if (const std::uint64_t line = FindLongLine(*file, DetectLineEnds(*file)); line != 0) {
        Warn(user, LongLineMessage(line));
        return nullptr;
    }
    return file;
}

}  // namespace

std::string JoinArguments(const std::vector<std::string>& args) {
    // No blank goes before the first argument, so {"a.txt,1", "x"} gives "a.txt,1 x" and an empty
    // vector gives "".
    std::string line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) line += ' ';
        line += args[i];
    }
    return line;
}

CommandLine ParseCommandLine(std::string_view line) {
    CommandLine command;
    // Without a comma, find gives npos, substr takes the whole line as the path, and the early
    // return below skips the digits.
    const std::size_t comma = line.find(',');
    command.path = std::string(line.substr(0, comma));
    // ",2,3,1" has an empty path part, so the run is interactive and its digits are never read.
    command.commandLineMode = !command.path.empty();
    if (!command.commandLineMode || comma == std::string_view::npos) return command;

    // A character that is there but not valid keeps the default and leaves a warning.
    auto digitAt = [&](std::size_t offset, char low, char high, std::string_view what,
                       std::string_view valid, std::string_view fallback,
                       std::string& warning) -> std::optional<int> {
        // For "f.txt,2,3,0" the comma is at 5: port '2' at 6 gives index 1, rate '3' at 8 gives 2,
        // infrared '0' at 10 gives 0. The characters at comma + 2 and + 4 are never checked, and a
        // line that ends early leaves the later fields at their defaults with no warning.
        const std::size_t at = comma + offset;
        if (at >= line.size()) return std::nullopt;
        if (line[at] < low || line[at] > high) {
            warning = "vantrel: " + std::string(what) + " digit " + std::string(1, line[at]) +
                      " is not " + std::string(valid) + "; using " + std::string(fallback);
            return std::nullopt;
        }
        // Subtracting `low` maps '1'..'6' to 0..5 and '0'/'1' to 0/1.
        return line[at] - low;
    };
    if (auto port = digitAt(1, '1', '6', "port", "1..6", "COM1", command.portWarning)) {
        command.link.portIndex = *port;
    }
    if (auto rate = digitAt(3, '1', '5', "rate", "1..5", "115200", command.rateWarning)) {
        command.link.rateIndex = *rate;
    }
    if (auto infrared =
            digitAt(5, '0', '1', "infrared", "0 or 1", "no infrared", command.infraredWarning)) {
        command.link.infrared = *infrared;
    }
    return command;
}

ProgramOptions ParseOptions(const std::vector<std::string>& args) {
    ProgramOptions options;
    std::size_t i = 0;
    // "--log FILE" or "--log=FILE"; false after setting the error when the value is missing.
    const auto value = [&](std::string_view name, std::string& into) {
        const std::string& arg = args[i];
        // Only called after `is` matched, so the argument is either exactly `name` or `name`
        // followed by '='.
        if (arg.size() > name.size() && arg[name.size()] == '=') {
            into = arg.substr(name.size() + 1);
        } else if (i + 1 < args.size()) {
            into = args[++i];
        } else {
            options.error = "option " + std::string(name) + " needs a value";
            return false;
        }
        if (into.empty()) {
            options.error = "option " + std::string(name) + " needs a value";
            return false;
        }
        return true;
    };
    // The '=' check keeps "--logfile" from matching "--log".
    const auto is = [](const std::string& arg, std::string_view name) {
        return arg == name || (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
                               arg[name.size()] == '=');
    };
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // "--" itself is consumed, so arguments from the next one on are kept, even those that
        // start with '-'.
        if (arg == "--") {
            ++i;
            break;
        }
        // The first argument not starting with '-', or an empty one, ends the options without
        // being consumed.
        if (arg.empty() || arg[0] != '-') break;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--list-ports") {
            options.listPorts = true;
        } else if (arg == "--choose") {
            options.choose = true;
        } else if (arg == "--no-retry") {
            options.retries = 0;
        } else if (is(arg, "--retries")) {
            std::string count;
            if (!value("--retries", count)) return options;
            // Four digits at most keep stoi within int; leading zeros pass, so "0007" gives 7.
            const bool digits =
                count.size() <= 4 && count.find_first_not_of("0123456789") == std::string::npos;
            if (!digits) {
                options.error = "option --retries needs a count 0..9999, not " + count;
                return options;
            }
            options.retries = std::stoi(count);
        } else if (is(arg, "--device")) {
            if (!value("--device", options.device)) return options;
        } else if (is(arg, "--log")) {
            if (!value("--log", options.log)) return options;
        } else {
            options.error = "unknown option " + arg;
            return options;
        }
    }
    // i never exceeds args.size(), so this keeps every argument from the first non-option on,
    // unchanged.
    options.arguments.assign(args.begin() + std::ptrdiff_t(i), args.end());
    return options;
}

CommandLine ChooseCommand(std::string path) {
    CommandLine command;
    command.path = std::move(path);
    return command;
}

std::string LongLineMessage(std::uint64_t line) {
    return "Line " + std::to_string(line) + " is too long to download (more than " +
           std::to_string(kMaxLineBytes) + " bytes)!";
}

std::string DirectoryOfChosen(std::string_view path) {
    // Scans back to just past the last separator: "C:\data\shop.txt" leaves cut after the second
    // backslash, and the result is "C:\data".
    std::size_t cut = path.size();
    while (cut > 0 && !IsSeparator(path[cut - 1]))
        --cut;
    // A bare name such as "shop.txt" has no folder, so nothing is remembered for it.
    if (cut == 0) return {};
    const std::string_view dir = path.substr(0, cut - 1);
    // "/shop.txt" lies in the root, which has no name without its separator.
    if (dir.empty()) return std::string(path.substr(0, 1));
    return std::string(dir);
}

SettingsPlace LocateSettings(const std::string& programDir, const std::string& configHome) {
    SettingsPlace place;
#ifdef _WIN32
    (void)configHome;
    // configHome is ignored on Windows; the settings file sits beside the program.
    place.file = pictoma::TextFromPath(pictoma::PathFromText(programDir) / kSettingsFileName);
#else
    // Never beside an installed program: a folder every user shares, which root could write.
    place.file = (fs::path(configHome) / "vantrel" / kUserSettingsFileName).string();
    // readOnce names the old file beside the program; LoadFolder reads it whole, and StoreFolder
    // never writes it.
    place.keyed = true;
    place.readOnce = (fs::path(programDir) / kSettingsFileName).string();
#endif
    return place;
}

std::optional<std::string> LoadFolder(const SettingsPlace& place) {
    // An unkeyed file is the folder itself. A keyed file is searched for "folder=", and the old
    // readOnce file is read only when that line is missing.
    if (!place.keyed) return ReadSettings(place.file);
    if (std::optional<std::string> folder = ReadSetting(place.file, "folder")) return folder;
    if (place.readOnce.empty()) return std::nullopt;
    return ReadSettings(place.readOnce);
}

void StoreFolder(const SettingsPlace& place, std::string_view directory) {
    if (place.keyed) {
        WriteSetting(place.file, "folder", directory);
    } else {
        WriteSettings(place.file, directory);
    }
}

namespace {

// The lines of a key=value file; empty when it cannot be read.
std::vector<std::string> ReadLines(const std::string& path) {
    // A file that cannot be opened yields no lines, because the first getline fails. Stripping a
    // trailing CR makes CRLF files read like LF ones.
    std::ifstream in(pictoma::PathFromText(path), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool HasKey(std::string_view line, std::string_view key) {
    // The '=' must follow the key directly, so "folder2=x" never matches the key "folder".
    return line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=';
}

}  // namespace

std::optional<std::string> ReadSetting(const std::string& path, std::string_view key) {
    for (const std::string& line : ReadLines(path)) {
        if (HasKey(line, key)) return line.substr(key.size() + 1);
    }
    return std::nullopt;
}

void WriteSetting(const std::string& path, std::string_view key, std::string_view value) {
    // A value holding CR or LF would split into several lines, so it is dropped and the file left
    // as it was.
    if (value.find_first_of("\r\n") != std::string_view::npos) return;
    std::string content;
    bool set = false;
    // The first matching line is replaced in place, later duplicates are dropped, and other lines
    // are kept with LF ends. For example, "port=2", "folder=a", "folder=b" with folder=c becomes
    // "port=2\nfolder=c\n". A missing key is appended at the end.
    for (const std::string& line : ReadLines(path)) {
        if (HasKey(line, key)) {
            if (set) continue;
            content += std::string(key) + "=" + std::string(value) + "\n";
            set = true;
        } else {
            content += line + "\n";
        }
    }
    if (!set) content += std::string(key) + "=" + std::string(value) + "\n";
    std::error_code ec;
    // The error code swallows a failure to create the folder; the write then proceeds regardless.
    fs::create_directories(pictoma::PathFromText(path).parent_path(), ec);
    pictoma::WriteFileAtomically(path, content);
}

std::optional<std::string> ReadSettings(const std::string& path) {
    std::ifstream in(pictoma::PathFromText(path), std::ios::binary);
    if (!in) return std::nullopt;
    // At most kMaxSettingsLength (399) bytes are read, and a longer file is cut there. A short
    // file only sets eof and fail, so only bad() counts as a failure, and gcount trims the buffer
    // to what was read.
    std::string content(kMaxSettingsLength, '\0');
    in.read(content.data(), std::streamsize(content.size()));
    if (in.bad()) return std::nullopt;
    content.resize(std::size_t(in.gcount()));
    return content;
}

void WriteSettings(const std::string& path, std::string_view directory) {
    std::error_code ec;
    fs::create_directories(pictoma::PathFromText(path).parent_path(), ec);
    pictoma::WriteFileAtomically(path, directory);
}

namespace {

// The attempt's monitor: the status and the cancel request go to the host, the protocol's
// events to the log when there is one.
class RunMonitor final : public Monitor {
public:
    // log_ may be null. Status and the cancel request go to the host alone, Alert goes to both,
    // and the protocol events go to the log alone.
    RunMonitor(Host& host, Monitor* log) : host_(host), log_(log) {}
    void Status(std::string_view text) override { host_.Status(text); }
    void Alert(std::string_view text) override {
        if (log_) log_->Note(text);
        host_.Alert(text);
    }
    bool CancelRequested() override { return host_.CancelRequested(); }
    void Sent(std::span<const std::uint8_t> bytes) override {
        if (log_) log_->Sent(bytes);
    }
    void Received(std::span<const std::uint8_t> bytes) override {
        if (log_) log_->Received(bytes);
    }
    void Note(std::string_view text) override {
        if (log_) log_->Note(text);
    }
    void Configured(const PortConfig& config) override {
        if (log_) log_->Configured(config);
    }

private:
    Host& host_;
    Monitor* log_;
};

// The host's messages, noted in the log as they are shown.
class LoggedUser final : public UserSide {
public:
    // Message routes through MessageWithReason, so every message is noted exactly once; only
    // Yes/No answers are logged.
    LoggedUser(UserSide& user, Monitor& log) : user_(user), log_(log) {}
    MsgAnswer Message(std::string_view text, std::string_view title, MsgIcon icon,
                      MsgButtons buttons) override {
        return MessageWithReason(text, {}, title, icon, buttons);
    }
    MsgAnswer MessageWithReason(std::string_view text, std::string_view reason,
                                std::string_view title, MsgIcon icon, MsgButtons buttons) override {
        std::string note = "message: " + std::string(text);
        if (!reason.empty()) note += " (" + std::string(reason) + ")";
        log_.Note(note);
        const MsgAnswer answer = user_.MessageWithReason(text, reason, title, icon, buttons);
        if (buttons == MsgButtons::YesNo)
            log_.Note(answer == MsgAnswer::Yes ? "answer: Yes" : "answer: No");
        return answer;
    }

private:
    UserSide& user_;
    Monitor& log_;
};

}  // namespace

int RunVantrel(const CommandLine& command, RunContext& context) {
    Host& host = context.host;
    std::string path = command.path;
    LinkSettings link = command.link;
    RunMonitor monitor(host, context.log);
    LoggedUser user(host, monitor);
    // A dialog closed by SIGINT or SIGTERM rather than by the user ends the run as cancelled.
    const auto dialogClosed = [&] { return host.CancelRequested() ? kExitCancelled : kExitDone; };

    if (!command.commandLineMode) {
        if (path.empty()) {
            const std::string initialDir =
                LoadFolder(context.settings).value_or(context.initialDir);
            std::optional<std::string> chosen = host.ChooseFile(initialDir);
            if (!chosen) return dialogClosed();
            path = *chosen;
        }
        // Remembered before anything else can fail, so a later cancel still keeps it.
        StoreFolder(context.settings, DirectoryOfChosen(path));
    }

    std::unique_ptr<DiskLookupFile> file = OpenLookupFile(path, user);
    if (!file) return kExitBadFile;
    // Noted only; the records themselves are split by DownloadAttempt's own detection.
    if (DetectLineEnds(*file) == LineEnds::Lf) {
        monitor.Note("the file holds no CR: each LF ends a line (LF line ends)");
    }

    if (!command.commandLineMode) {
        std::optional<LinkSettings> confirmed = host.AskLinkSettings(link);
        if (!confirmed) return dialogClosed();
        link = *confirmed;
    }

    // A --device path overrides the port digit; otherwise index 0 becomes "COM1".
    const std::string name = link.device.empty() ? PortName(link.portIndex) : link.device;
    monitor.Note("sending " + path + " on " + name + " at " +
                 std::to_string(RateForIndex(link.rateIndex)) + " bit/s" +
                 (link.infrared ? " through the infrared transceiver" : ""));
    // Opens and configures the port; null after the message of the failure.
    const auto openPort = [&]() -> std::unique_ptr<SerialPort> {
        // A port that opens but cannot be configured is closed here, so the caller sees null for
        // both failures; the message was already shown.
        std::unique_ptr<SerialPort> port = OpenPort(name, context.ports, user);
        if (port && !ConfigurePort(*port, link.rateIndex, link.infrared != 0, context.clock, user,
                                   monitor)) {
            port.reset();
        }
        return port;
    };
    std::unique_ptr<SerialPort> port = openPort();
    if (!port) return kExitBadPort;

    // The retry question, or its answer from --retries / --no-retry.
    int retried = 0;
    const auto retry = [&]() -> MsgAnswer {
        // With no --retries the user is asked. With --retries 2, the first two failures answer Yes
        // ("1 of --retries 2", then "2 of"), and the third answers No, so three attempts run in
        // all. --no-retry is 0 and answers No at once.
        if (!context.retries) {
            return user.MessageWithReason(kMsgRetry, "Yes sends the whole file again, from line 1.",
                                          kTitleFile, MsgIcon::Question, MsgButtons::YesNo);
        }
        const std::string option = *context.retries == 0
                                       ? std::string("--no-retry")
                                       : "--retries " + std::to_string(*context.retries);
        if (retried < *context.retries) {
            ++retried;
            monitor.Alert(std::string(kMsgRetry) + " Yes (" + std::to_string(retried) + " of " +
                          option + "): sending the whole file again, from line 1.");
            return MsgAnswer::Yes;
        }
        monitor.Alert(std::string(kMsgRetry) + " No (" + option + ").");
        return MsgAnswer::No;
    };
    const auto cancelled = [&](const AttemptResult& result) {
        // port can be null here after a failed reopen; input is purged before the port closes, and
        // both happen before the message waits on the user.
        if (port) PurgeInput(*port);
        port.reset();
        const std::string message = CancelledMessage(result);
        monitor.Note("cancelled by the user; the port is purged and closed");
        user.Message(message, kTitleFile, MsgIcon::Warning, MsgButtons::Ok);
        return kExitCancelled;
    };

    AttemptResult result = DownloadAttempt(*port, *file, host, context.clock, user, monitor);
    // Only Complete leaves without a question; Cancelled goes straight to `cancelled`, and Failed
    // and DeviceGone ask about a retry.
    while (result.outcome != AttemptOutcome::Complete) {
        if (result.outcome == AttemptOutcome::Cancelled) return cancelled(result);
        const MsgAnswer answer = retry();
        // Ctrl+C at the question is a cancel, not a No.
        if (answer == MsgAnswer::Cancel || host.CancelRequested()) return cancelled(result);
        if (answer != MsgAnswer::Yes) break;
        // `!port` covers a reopen that failed on an earlier round.
        if (result.outcome == AttemptOutcome::DeviceGone || !port) {
            // The adapter may have been unplugged and plugged back in: start on it afresh.
            port.reset();
            port = openPort();
            // A failed reopen keeps the previous result and asks again, so in automatic mode each
            // failed reopen uses up one retry.
            if (!port) continue;
        } else {
            PurgeInput(*port);
        }
        result = DownloadAttempt(*port, *file, host, context.clock, user, monitor);
    }
    // A No after a failed reopen ends with kExitBadPort (3) rather than kExitDownloadFailed.
    if (!port) return kExitBadPort;
    // Purged after the last attempt whatever its outcome, so no late bytes stay queued on the
    // port.
    PurgeInput(*port);
    return result.outcome == AttemptOutcome::Complete ? kExitDone : kExitDownloadFailed;
}

}  // namespace vantrel
