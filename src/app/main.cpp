#include <cstdio>
#include <string>
#include <vector>

#include "application/Application.h"
#include "desktop/CommandLine.h"
#include "desktop/SessionBus.h"
#include "net/InfoUrl.h"
#include "windows/client.h"

int main(int argc, char** argv) {
    // --help and --version answer before Qt starts: without a display, and touching no file.
    const quarvel::commandline::Answer answer =
        quarvel::commandline::read(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
                                   QUARVEL_VERSION, builtInInfoUrl());
    std::fputs(answer.out.c_str(), stdout);
    std::fputs(answer.err.c_str(), stderr);
    if (answer.exit)
        return std::fflush(stdout) == 0 ? *answer.exit : 1;
    quarvel::preferX11OnWayland();
    quarvel::sessionbus::preventAutolaunch();
    TApplication app(argc, argv);
    return quarvel::run(app);
}
