// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CommandLine.h"

#include <QtGlobal>

#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "Translations.h"

namespace quarvel::commandline {

namespace {

// The text in the user's language, as UTF-8.
std::string inLanguage(const char* source) {
    return translations::utf8("CommandLine", source);
}

// `pattern` with "%1" and "%2" replaced by `first` and `second`, byte for byte: an argument
// that is no UTF-8 is written back as it was given.
std::string fill(const std::string& pattern, const std::string& first,
                 const std::string& second = {}) {
    std::string filled;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() &&
            (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
            filled += pattern[++i] == '1' ? first : second;
            continue;
        }
        filled += pattern[i];
    }
    return filled;
}

// Qt's options that the ticker lets through, each followed by a value ("-style NAME" or
// "-style=NAME"); Qt reads them with one dash or two.
constexpr std::array<std::string_view, 3> kQtOptions = {"display", "platform", "style"};

// The option's name without its dashes, or empty when `argument` is no option.
std::string_view optionName(std::string_view argument) {
    if (argument.size() < 2 || argument[0] != '-')
        return {};
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    return argument;
}

// An answer that ends the program with `code`.
Answer ending(std::string out, std::string err, int code) {
    Answer answer;
    answer.out = std::move(out);
    answer.err = std::move(err);
    answer.exit = code;
    return answer;
}

Answer wrongUsage(const std::string& problem) {
    return ending({}, "quarvel: " + problem + "\n" + usage(), 2);
}

std::string needsAValue(const std::string& option) {
    return fill(inLanguage(QT_TRANSLATE_NOOP("CommandLine", "option '%1' needs a value")), option);
}

} // namespace

std::string usage() {
    //: The answer to --help. "Settings" is the menu item of that name; the options stay
    //: as they are. Lines of at most 80 characters.
    return inLanguage(QT_TRANSLATE_NOOP(
        "CommandLine",
        "Usage: quarvel [--help | --version]\n"
        "Shows the Quarvel information ticker at the right edge of the screen.\n"
        "It is started from the desktop's menu, and at login by its autostart entry\n"
        "(on or off in the ticker's menu: Settings).\n"
        "\n"
        "  -h, --help  Show this help and end.\n"
        "  --version   Show the version and the info address built in, and end.\n"
        "\n"
        "Qt's options -display NAME, -platform NAME and -style NAME are taken too.\n"
        "Exit codes: 0 ended normally, 1 could not start or lost its display,\n"
        "2 wrong usage. See quarvel(1).\n"));
}

Answer read(const std::vector<std::string>& arguments, const std::string& version,
            const std::string& infoUrl) {
    bool restoredSession = false;
    std::string platform;
    std::string display;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const std::string_view name = optionName(argument);
        if (argument == "--help" || argument == "-h")
            return ending(usage(), {}, 0);
        if (argument == "--version")
            return ending("quarvel " + version + "\n" +
                              //: A line of the answer to --version.
                              fill(inLanguage(QT_TRANSLATE_NOOP("CommandLine", "Info address: %1")),
                                   infoUrl) +
                              "\n",
                          {}, 0);
        if (name.empty())
            return wrongUsage(
                fill(inLanguage(QT_TRANSLATE_NOOP("CommandLine", "takes no arguments ('%1')")),
                     argument));
        bool known = false;
        for (const std::string_view option : kQtOptions) {
            if (name == option) {
                if (i + 1 == arguments.size())
                    return wrongUsage(needsAValue(argument));
                ++i;
                known = true;
                // Qt takes these two in this form only (not "-platform=NAME").
                if (option == "platform")
                    platform = arguments[i];
                else if (option == "display")
                    display = arguments[i];
            } else if (name.starts_with(option) && name.size() > option.size() &&
                       name[option.size()] == '=') {
                known = true;
            }
        }
        if (name == "session") {
            if (i + 1 == arguments.size())
                return wrongUsage(needsAValue(argument));
            ++i;
            known = restoredSession = true;
        }
        if (!known)
            return wrongUsage(fill(
                inLanguage(QT_TRANSLATE_NOOP("CommandLine", "unknown option '%1'")), argument));
    }
    if (restoredSession)
        return ending({},
                      "quarvel: " +
                          inLanguage(QT_TRANSLATE_NOOP(
                              "CommandLine", "not started by the restored session: the ticker "
                                             "starts at login through its autostart entry "
                                             "alone")) +
                          "\n",
                      0);
    Answer start;
    start.platform = platform;
    start.display = display;
    return start;
}

DisplayChoice chooseDisplay(const Answer& options, const DisplayEnvironment& environment,
                            const DisplayProbe& x11Opens, const DisplayProbe& waylandAnswers) {
    if (!options.platform.empty() || !environment.qtPlatform.empty())
        return {};
    const std::string& x11 = options.display.empty() ? environment.display : options.display;
    const std::string& wayland = environment.waylandDisplay;
    if (!x11.empty() && x11Opens(x11))
        return {{}, !wayland.empty()};
    if (!wayland.empty() && waylandAnswers(wayland))
        return {};
    std::string why;
    if (x11.empty() && wayland.empty())
        why = inLanguage(
            QT_TRANSLATE_NOOP("CommandLine", "neither DISPLAY nor WAYLAND_DISPLAY is set"));
    else if (wayland.empty())
        why = fill(
            inLanguage(QT_TRANSLATE_NOOP("CommandLine", "the X display '%1' cannot be opened")),
            x11);
    else if (x11.empty())
        why = fill(inLanguage(QT_TRANSLATE_NOOP("CommandLine",
                                                "the Wayland display '%1' does not answer")),
                   wayland);
    else
        why = fill(inLanguage(QT_TRANSLATE_NOOP(
                       "CommandLine", "the X display '%1' cannot be opened, and the Wayland "
                                      "display '%2' does not answer")),
                   x11, wayland);
    //: Said when the ticker is started with no display to show it on; %1 says why.
    return {"quarvel: " +
                fill(inLanguage(QT_TRANSLATE_NOOP(
                         "CommandLine",
                         "there is no display to show the ticker on: %1.\n"
                         "Start it inside your desktop session: from the desktop's menu, or "
                         "from a terminal on the desktop.\n"
                         "From elsewhere (ssh, a text console), DISPLAY must name the session's "
                         "display, and XAUTHORITY its key.\n")),
                     why),
            false};
}

bool waylandDisplayAnswers(const std::string& name, const std::string& runtimeFolder) {
    // As libwayland finds the socket: a name with a slash is a path, else one in the
    // runtime folder.
    const std::string path = name.starts_with('/') ? name : runtimeFolder + "/" + name;
    if (!name.starts_with('/') && runtimeFolder.empty())
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answers =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answers;
}

} // namespace quarvel::commandline
