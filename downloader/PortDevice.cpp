/*
 * Maps the user-visible names COM1..COM6 to devices and builds the texts around them: why a port
 * failed to open, the entries of the port list, and how typed text is read back into an entry. On
 * Windows a name passes through unchanged and is given no description. Elsewhere COM<n> resolves
 * through VANTREL_COM<n>, or /dev/ttyS<n-1> when that variable is unset or empty. ListPortChoices
 * and ChoiceForText work as a pair: a label made by the first is matched exactly by the second,
 * and any other text becomes a COM index or a device path.
 */
#include "PortDevice.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

namespace vantrel {

namespace {

// The n of "COM<n>" (1 or more), or nullopt for any other name.
std::optional<int> ComNumber(std::string_view name) {
    // The prefix is case-sensitive and needs at least one digit after it. Example: "COM12" gives
    // 12, while "COM", "COM0", "COMx" and "com1" all give nullopt.
    constexpr std::string_view prefix = "COM";
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) {
        return std::nullopt;
    }
    int number = 0;
    for (char c : name.substr(prefix.size())) {
        // Stopping once number passes 1000 keeps it far from int overflow, however many digits
        // follow.
        if (c < '0' || c > '9' || number > 1000) return std::nullopt;
        number = number * 10 + (c - '0');
    }
    if (number < 1) return std::nullopt;
    return number;
}

// Example: {"/dev/ttyS0", "/dev/ttyUSB0"} gives "/dev/ttyS0, /dev/ttyUSB0".
std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

}  // namespace

std::string DeviceForPort(std::string_view name) {
#ifdef _WIN32
    return std::string(name);
#else
    const std::optional<int> number = ComNumber(name);
    // A name that is not COM<n>, such as a device path, comes back unchanged.
    if (!number) return std::string(name);
    const std::string variable = "VANTREL_" + std::string(name);
    if (const char* device = std::getenv(variable.c_str()); device && *device) return device;
    // Example: with VANTREL_COM2 unset or empty, "COM2" gives /dev/ttyS1.
    return "/dev/ttyS" + std::to_string(*number - 1);
#endif
}

std::string DescribePort(std::string_view name) {
#ifdef _WIN32
    (void)name;
    return {};
#else
    if (!ComNumber(name)) return {};
    const std::string variable = "VANTREL_" + std::string(name);
    const char* value = std::getenv(variable.c_str());
    const std::string is = std::string(name) + " is " + DeviceForPort(name);
    // Unset and empty both fall back to /dev/ttyS<n-1>, so the text says which of the two
    // happened.
    if (!value) return is + " (" + variable + " is not set)";
    if (!*value) return is + " (" + variable + " is set but empty)";
    return is + " (from " + variable + ")";
#endif
}

std::string PortFailureReason(std::string_view name, const PortFailure& failure,
                              const std::vector<std::string>& devices) {
    // The device the opener actually tried is preferred over one recomputed from the name.
    const std::string device = failure.device.empty() ? DeviceForPort(name) : failure.device;
    std::string reason;
    switch (failure.problem) {
        case PortProblem::Unknown:
            // An Unknown problem gives an empty reason, without the port description added below.
            return {};
        case PortProblem::Missing:
            reason = device + " does not exist. ";
            reason += devices.empty() ? "No serial devices were found on this machine."
                                      : "Serial devices here: " + JoinNames(devices) + ".";
            break;
        case PortProblem::PermissionDenied: {
            // When only the owner may open the device, joining its group would not help, so the
            // group advice is replaced.
            if (!failure.onlyOwner.empty()) {
                reason = device + ": Permission denied. Only its owner (" + failure.onlyOwner +
                         ") may open it: ask an administrator for access (for example a udev rule "
                         "that gives the device to a group you are in).";
                break;
            }
            // dialout is named when the opener did not report a group.
            const std::string group = failure.group.empty() ? "dialout" : failure.group;
            reason = device + ": Permission denied. Add your user to the " + group +
                     " group: sudo usermod -aG " + group + " $USER, then log in again.";
            break;
        }
        case PortProblem::Busy:
            reason = device + " is in use by another program";
            if (!failure.holder.empty()) reason += " (" + failure.holder + ")";
            reason += ".";
            break;
        case PortProblem::NotSerial:
            reason = device + " is not a serial line (" + failure.systemText + ").";
            break;
        case PortProblem::Other:
            reason = device + ": " + failure.systemText + ".";
            break;
    }
    // The description is added for COM<n> names only, showing which variable chose the device.
    if (const std::string where = DescribePort(name); !where.empty()) {
        reason += " " + where + ".";
    }
    return reason;
}

std::vector<PortChoice> ListPortChoices(const std::vector<SerialDeviceInfo>& devices,
                                        const std::function<bool(const std::string&)>& exists) {
    std::vector<PortChoice> choices;
    // The six COM entries always come first, with portIndex 0..5 and no device. The entries for
    // listed devices follow with portIndex left at -1.
    for (int i = 0; i < kPortCount; ++i) {
        const std::string name = "COM" + std::to_string(i + 1);
        PortChoice choice;
#ifdef _WIN32
        (void)exists;
        choice.label = name;
#else
        const std::string device = DeviceForPort(name);
        // exists is asked about the resolved device, for example /dev/ttyS0 for COM1, not about
        // the name.
        choice.label = name + " — " + device + (exists(device) ? "" : " (not on this machine)");
#endif
        choice.portIndex = i;
        choices.push_back(choice);
    }
    // There is no deduplication, so a device that a COM name also resolves to appears under both
    // labels.
    for (const SerialDeviceInfo& info : devices) {
        PortChoice choice;
        choice.device = info.path;
        choice.label = info.path;
        if (!info.description.empty()) choice.label += " — " + info.description;
        if (!info.maker.empty()) choice.label += " (" + info.maker + ")";
        if (!info.byId.empty()) choice.label += " — " + info.byId;
        choices.push_back(choice);
    }
    return choices;
}

PortChoice ChoiceForText(std::string_view text, const std::vector<PortChoice>& choices) {
    // Blanks are trimmed before matching, so a label that arrives with a trailing newline still
    // matches.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    // An exact label match wins over any parsing of the text.
    for (const PortChoice& choice : choices) {
        if (choice.label == text) return choice;
    }
    PortChoice typed;
    typed.label = std::string(text);
    if (text.empty()) {
        // Empty text gives COM1 with an empty label.
        typed.portIndex = 0;
        return typed;
    }
    // COM7 and above are not port indexes, so that text is kept as a device.
    if (const std::optional<int> number = ComNumber(text); number && *number <= kPortCount) {
        typed.portIndex = *number - 1;
        return typed;
    }
    typed.device = std::string(text);
    return typed;
}

bool DeviceExists(const std::string& device) {
    std::error_code ec;
    // The error_code overload makes a failed check count as not there instead of throwing.
    return std::filesystem::exists(device, ec);
}

std::string LinkTo(const std::string& device, const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // canonical resolves every link in the path, so links are compared by where they finally lead.
    // A device that cannot be resolved gives empty.
    const fs::path target = fs::canonical(device, ec);
    if (ec) return {};
    // An error opening or advancing the directory ends the search quietly. The first match in
    // directory order wins.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code linkError;
        if (!it->is_symlink(linkError)) continue;
        // A link that cannot be resolved sets linkError and is skipped.
        if (fs::canonical(it->path(), linkError) == target && !linkError) {
            return it->path().string();
        }
    }
    return {};
}

}  // namespace vantrel
