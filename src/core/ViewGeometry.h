#pragma once

// Where the strip stands and how tall it is. Coordinates are those of the primary
// display; the dock line is the work-area height used directly as a y coordinate.
namespace quarvel::view {

struct Position {
    int left;
    int top;
    friend bool operator==(const Position&, const Position&) = default;
};

// Right edge on the screen's right edge, bottom edge on the dock line; size unchanged.
Position docked(int width, int height, int workAreaHeight, int screenWidth);

struct Switch {
    int height;    // set first
    int top;       // then this
    bool fullView; // the view shown afterwards
    friend bool operator==(const Switch&, const Switch&) = default;
};

// One switch between the minimum view (title only) and the full view (title and body,
// overlapping by one row). The window counts as showing the full view exactly when it
// is taller than the title. A strip that stood on the dock line keeps standing on it;
// otherwise the minimum view shrinks towards its top edge and the full view grows down
// from it, unless that would reach below the dock line. No lower bound for the top.
Switch toggled(int top, int height, int workAreaHeight, int titleHeight, int bodyHeight);

} // namespace quarvel::view
