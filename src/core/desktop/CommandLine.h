#pragma once

#include <optional>
#include <string>
#include <vector>

// The ticker's command line, read before Qt is started: answering --help or --version needs
// no display, and reads and writes no file.
namespace quarvel::commandline {

struct Answer {
    std::string out;         // for standard output
    std::string err;         // for standard error
    std::optional<int> exit; // end with this code at once; empty: start the ticker
};

// What the program does with `arguments` (argv without the program's name). Qt's own
// options for the display and the look (-display, -platform, -style, with their value)
// are let through for Qt to take. `-session ID` is how a session manager restores a client
// it saved; the ticker is started at login by its autostart entry alone, so a restored
// session ends at once, quietly, rather than start a second or an unwanted ticker.
Answer read(const std::vector<std::string>& arguments, const std::string& version,
            const std::string& infoUrl);

std::string usage();

} // namespace quarvel::commandline
