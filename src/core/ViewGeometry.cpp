#include "ViewGeometry.h"

namespace quarvel::view {

Position docked(int width, int height, int workAreaHeight, int screenWidth) {
    return {screenWidth - width, workAreaHeight - height};
}

Switch toggled(int top, int height, int workAreaHeight, int titleHeight, int bodyHeight) {
    if (titleHeight < height) {
        const int minimum = titleHeight;
        const bool stoodOnDockLine = workAreaHeight - minimum - bodyHeight + 1 == top;
        return {minimum, stoodOnDockLine ? workAreaHeight - minimum : top, false};
    }
    const int full = titleHeight + bodyHeight - 1;
    const bool reachesBelow = workAreaHeight < top + full;
    return {full, reachesBelow ? workAreaHeight - full : top, true};
}

} // namespace quarvel::view
