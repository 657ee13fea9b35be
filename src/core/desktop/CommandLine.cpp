#include "CommandLine.h"

#include <array>
#include <string_view>

namespace quarvel::commandline {

namespace {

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

Answer wrongUsage(const std::string& problem) {
    return {{}, "quarvel: " + problem + "\n" + usage(), 2};
}

} // namespace

std::string usage() {
    return "Usage: quarvel [--help | --version]\n"
           "Shows the Quarvel information ticker at the right edge of the screen.\n"
           "It is started from the desktop's menu, and at login by its autostart entry\n"
           "(on or off in the ticker's menu: Settings).\n"
           "\n"
           "  -h, --help  Show this help and end.\n"
           "  --version   Show the version and the info address built in, and end.\n"
           "\n"
           "Qt's options -display NAME, -platform NAME and -style NAME are taken too.\n"
           "Exit codes: 0 ended normally, 1 could not start or lost its display,\n"
           "2 wrong usage. See quarvel(1).\n";
}

Answer read(const std::vector<std::string>& arguments, const std::string& version,
            const std::string& infoUrl) {
    bool restoredSession = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const std::string_view name = optionName(argument);
        if (argument == "--help" || argument == "-h")
            return {usage(), {}, 0};
        if (argument == "--version")
            return {"quarvel " + version + "\nInfo address: " + infoUrl + "\n", {}, 0};
        if (name.empty())
            return wrongUsage("takes no arguments ('" + argument + "')");
        bool known = false;
        for (const std::string_view option : kQtOptions) {
            if (name == option) {
                if (i + 1 == arguments.size())
                    return wrongUsage("option '" + argument + "' needs a value");
                ++i;
                known = true;
            } else if (name.starts_with(option) && name.size() > option.size() &&
                       name[option.size()] == '=') {
                known = true;
            }
        }
        if (name == "session") {
            if (i + 1 == arguments.size())
                return wrongUsage("option '" + argument + "' needs a value");
            ++i;
            known = restoredSession = true;
        }
        if (!known)
            return wrongUsage("unknown option '" + argument + "'");
    }
    if (restoredSession)
        return {{},
                "quarvel: not started by the restored session: the ticker starts at login "
                "through its autostart entry alone\n",
                0};
    return {};
}

} // namespace quarvel::commandline
