/*
 * Keeps a time-stamped trace of a serial exchange: bytes sent and received as hex plus printable
 * text, free notes and port settings, each finished line handed to the writer callback. Time
 * stamps count milliseconds from construction. OpenLogFile builds a writer that appends each line
 * to a file, or returns the reason the file could not be opened.
 */
#include "ProtocolLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "PathText.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vantrel {

// Example: bytes 0x41 0x0D give "41 0D  \"A.\""; an empty span gives two spaces and an empty
// quoted text.
std::string HexAndText(std::span<const std::uint8_t> bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex;
    std::string text;
    for (std::uint8_t b : bytes) {
        if (!hex.empty()) hex += ' ';
        hex += kHex[b >> 4];
        hex += kHex[b & 0x0F];
        text += b >= 0x20 && b < 0x7F ? char(b) : '.';
    }
    return hex + "  \"" + text + "\"";
}

std::string DescribeConfig(const PortConfig& config) {
    // Example: 115200 baud, byte size 8, DTR and RTS off give "115200 bit/s 8N1, DTR off, RTS
    // off".
    std::string out = std::to_string(config.baudRate) + " bit/s " +
                      std::to_string(int(config.byteSize)) + "N1, DTR " +
                      (config.dtr ? "on" : "off") + ", RTS " + (config.rts ? "on" : "off");
    if (config.ctsOutFlow) out += ", CTS flow control";
    if (config.xonXoff) out += ", XON/XOFF";
    return out;
}

ProtocolLog::ProtocolLog(Clock& clock, Writer writer)
    : clock_(clock), writer_(std::move(writer)), start_(clock.NowMs()) {}

void ProtocolLog::Sent(std::span<const std::uint8_t> bytes) {
    Line('>', HexAndText(bytes));
}

void ProtocolLog::Received(std::span<const std::uint8_t> bytes) {
    Line('<', HexAndText(bytes));
}

void ProtocolLog::Note(std::string_view text) {
    Line('!', text);
}

void ProtocolLog::Configured(const PortConfig& config) {
    Line('=', DescribeConfig(config));
}

void ProtocolLog::Line(char mark, std::string_view text) {
    const std::uint32_t ms = clock_.NowMs() - start_;
    char stamp[32];
    // %5u pads the seconds to five columns; 65432 ms elapsed with mark '>' gives "   65.432 > ".
    std::snprintf(stamp, sizeof stamp, "%5u.%03u %c ", unsigned(ms / 1000), unsigned(ms % 1000),
                  mark);
    std::string line = stamp;
    line += text;
    line += '\n';
    writer_(line);
}

LogFileOpening OpenLogFile(const std::string& path) {
    LogFileOpening opening;
#ifdef _WIN32
    std::FILE* f = pictoma::OpenFile(path, "wb");
#else
    std::FILE* f = nullptr;
    // O_NONBLOCK so that a FIFO without a reader fails at once instead of hanging the program.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        f = ::fdopen(fd, "w");
        // When fdopen fails the descriptor is closed here, since no FILE owns it.
        if (!f) ::close(fd);
    }
#endif
    if (!f) {
        opening.reason = path + ": " + std::strerror(errno);
        return opening;
    }
    // Shared ownership lets copies of the writer use one FILE, closed when the last copy goes.
    std::shared_ptr<std::FILE> file(f, [](std::FILE* p) { std::fclose(p); });
    opening.writer = [file](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), file.get());
        // Flushing each line keeps the file complete up to the last line even if the program ends
        // abruptly.
        std::fflush(file.get());
    };
    return opening;
}

}  // namespace vantrel
