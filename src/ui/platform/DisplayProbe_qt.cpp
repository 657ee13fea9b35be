#include "DisplayProbe.h"

namespace quarvel {

X11DisplayProbe::~X11DisplayProbe() = default;

bool X11DisplayProbe::opens(const std::string&) {
    return true;
}

} // namespace quarvel
