/*
 * Gives the downloader a text-only front end: it decides whether to run without a window, prints
 * usage, turns SIGINT and SIGTERM into a polled cancel flag, and lets ConsoleHost show messages,
 * questions and progress on the error stream. Progress comes as Open, then SetPosition and Status,
 * then Close. barOpen_, barShown_ and lineLength_ track what is on the current line, so that a
 * message first ends a drawn bar with a newline. On a terminal the bar is redrawn in place with
 * carriage returns; elsewhere each tenth reached is a line of its own.
 */
#include "Console.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <istream>
#include <ostream>

#ifndef _WIN32
#include <poll.h>
#include <unistd.h>
#endif

namespace vantrel {

namespace {

// Cells in the bar; the filled count is percent * 40 / 100, so 50% fills 20 cells.
constexpr int kBarWidth = 40;
constexpr std::string_view kProgressLabel = "Downloading...";

#if !defined(_WIN32) && !defined(__APPLE__)
// Whether the environment variable `name` is set to something.
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}
#endif

}  // namespace

bool UseConsole() {
    // Only the exact value "1" forces the console; any other value falls through to the platform
    // check.
    const char* forced = std::getenv("VANTREL_CONSOLE");
    if (forced && std::string_view(forced) == "1") return true;
#if defined(_WIN32) || defined(__APPLE__)
    return false;
#else
    // An empty DISPLAY or WAYLAND_DISPLAY counts as unset, so a console is used when both are
    // empty or absent.
    return !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY");
#endif
}

std::string Usage() {
    return "Usage: vantrel [OPTIONS] <lookup file>[,<port>,<rate>,<infrared>]\n"
           "  port      1..6 for COM1..COM6 (default 1)\n"
           "  rate      1=115200 2=57600 3=38400 4=19200 5=9600 bit/s (default 1)\n"
           "  infrared  1 to send through a serial infrared transceiver (default 0)\n"
           "Options:\n"
           "  --device PATH  send on this device, whatever the port digit says\n"
           "  --choose FILE  open the window with FILE chosen and the port and speed confirmed\n"
           "                 last preselected; nothing is sent until Comm Properties is\n"
           "                 confirmed (the desktop's Open With)\n"
           "  --retries N    answer the retry question Yes up to N times, then No\n"
           "  --no-retry     answer the retry question No\n"
           "  --list-ports   print the ports the Comm Properties dialog lists, and exit\n"
           "  --log FILE     write every byte sent and received to FILE (also VANTREL_LOG)\n"
           "  -h, --help     print this help, and exit\n"
           "  --version      print the version, and exit\n"
           "Each CR ends a line of the lookup file and LF is ignored; in a file without any\n"
           "CR, each LF ends a line (LF line ends).\n"
           "COM<n> is the device $VANTREL_COM<n> when it is set, else /dev/ttyS<n-1>.\n"
           "Exit status: 0 downloaded, 1 the download failed, 2 the lookup file cannot be\n"
           "opened or a usage error, 3 the port cannot be opened or configured, 4 the\n"
           "download was cancelled.\n"
           "Example: vantrel shop.txt,2,5,0\n";
}

namespace {

// Set only by the handler and never reset, so once a signal arrives every later CancelSignalled
// call reports true.
volatile std::sig_atomic_t gCancelSignal = 0;

extern "C" void OnCancelSignal(int) {
    gCancelSignal = 1;
}

}  // namespace

void CatchCancelSignals() {
#ifdef _WIN32
    std::signal(SIGINT, OnCancelSignal);
    std::signal(SIGTERM, OnCancelSignal);
#else
    struct sigaction action {};
    action.sa_handler = OnCancelSignal;
    sigemptyset(&action.sa_mask);
    // One signal stops the download; a second one, back at the default, ends the program.
    action.sa_flags = SA_RESETHAND;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
#endif
}

bool CancelSignalled() {
    return gCancelSignal != 0;
}

bool WaitForStandardInput() {
#ifdef _WIN32
    return !CancelSignalled();
#else
    // Polls in 100 ms slices so that a cancel signal is seen even while no input arrives; a failed
    // or interrupted poll just loops and rechecks the flag.
    for (;;) {
        if (CancelSignalled()) return false;
        pollfd p{STDIN_FILENO, POLLIN, 0};
        // A signal arriving as input becomes ready still wins, and the wait reports false.
        if (::poll(&p, 1, 100) > 0) return !CancelSignalled();
    }
#endif
}

bool IsYes(std::string_view answer) {
    // Trims spaces, tabs, CR and LF and lowercases ASCII only, so " YES\r" is yes while "yeah" or
    // an empty line is no.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!answer.empty() && blank(answer.front()))
        answer.remove_prefix(1);
    while (!answer.empty() && blank(answer.back()))
        answer.remove_suffix(1);
    std::string lower(answer);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return lower == "y" || lower == "yes";
}

MsgAnswer ConsoleHost::Message(std::string_view text, std::string_view title, MsgIcon icon,
                               MsgButtons buttons) {
    return MessageWithReason(text, {}, title, icon, buttons);
}

MsgAnswer ConsoleHost::MessageWithReason(std::string_view text, std::string_view reason,
                                         std::string_view title, MsgIcon, MsgButtons buttons) {
    // A message during the transfer goes below the bar, not into it.
    if (barShown_) err_ << '\n';
    barShown_ = false;
    lineLength_ = 0;
    err_ << title << ": " << text;
    if (!reason.empty()) err_ << '\n' << reason;
    if (buttons == MsgButtons::Ok) {
        err_ << '\n' << std::flush;
        return MsgAnswer::Ok;
    }
    err_ << " [y/N] " << std::flush;
    std::string answer;
    // The waiter returning false, or the input ending, makes the answer No unless a cancel signal
    // came.
    if ((waitForInput_ && !waitForInput_()) || !std::getline(in_, answer)) {
        err_ << '\n' << std::flush;
        // SIGINT or SIGTERM while the question waits ends the reading: that is a cancel.
        return CancelSignalled() ? MsgAnswer::Cancel : MsgAnswer::No;
    }
    return IsYes(answer) ? MsgAnswer::Yes : MsgAnswer::No;
}

void ConsoleHost::Open() {
    lastPercent_ = -1;
    barOpen_ = true;
    status_.clear();
    SetPosition(0);
}

void ConsoleHost::SetPosition(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (terminal_) {
        if (percent != lastPercent_) DrawBar(percent);
    } else {
        // One line per tenth reached, so that a log shows the progress without flooding.
        const int tenth = percent / 10 * 10;
        if (tenth > lastPercent_) err_ << kProgressLabel << ' ' << tenth << "%\n" << std::flush;
        // lastPercent_ holds the highest tenth printed, so a falling percent never prints a line
        // again.
        percent = std::max(tenth, lastPercent_);
    }
    lastPercent_ = percent;
}

void ConsoleHost::Close() {
    if (barShown_) err_ << '\n' << std::flush;
    barShown_ = false;
    barOpen_ = false;
    lineLength_ = 0;
    status_.clear();
}

void ConsoleHost::Status(std::string_view text) {
    if (text.empty()) {
        status_.clear();
        return;
    }
    if (barOpen_) {
        status_ = std::string(text);
        // Before the first SetPosition lastPercent_ is -1, which is drawn as 0%.
        if (terminal_) DrawBar(lastPercent_ < 0 ? 0 : lastPercent_);
        return;
    }
    // Waiting for the terminal: nothing else is on the line yet.
    if (terminal_) {
        Redraw(std::string(text));
    } else {
        err_ << text << '\n' << std::flush;
    }
}

void ConsoleHost::Alert(std::string_view text) {
    if (terminal_ && barOpen_) {
        Status(text);
        return;
    }
    if (barShown_) err_ << '\n';
    barShown_ = false;
    lineLength_ = 0;
    err_ << text << '\n' << std::flush;
}

bool ConsoleHost::CancelRequested() {
    return CancelSignalled();
}

void ConsoleHost::DrawBar(int percent) {
    // Integer division rounds down, so 99% fills 39 cells and only 100% fills all 40.
    const int filled = percent * kBarWidth / 100;
    std::string line = std::string(kProgressLabel) + " [" + std::string(std::size_t(filled), '#') +
                       std::string(std::size_t(kBarWidth - filled), ' ') + "] " +
                       std::to_string(percent) + '%';
    if (!status_.empty()) line += "  " + status_;
    Redraw(line);
}

void ConsoleHost::Redraw(const std::string& line) {
    err_ << '\r' << line;
    // A shorter line would leave the old tail visible; with 60 characters shown and 45 new, 15
    // spaces blank it and the line is written again so the cursor ends after the text.
    if (line.size() < lineLength_) {
        err_ << std::string(lineLength_ - line.size(), ' ') << '\r' << line;
    }
    err_ << std::flush;
    // Records the width now on screen for the next Redraw, and marks the line as needing a newline
    // before other output.
    lineLength_ = line.size();
    barShown_ = true;
}

std::optional<std::string> ConsoleHost::ChooseFile(const std::string&) {
    return std::nullopt;
}

std::optional<LinkSettings> ConsoleHost::AskLinkSettings(const LinkSettings& link) {
    return link;
}

}  // namespace vantrel
