// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>

// The arithmetic of the scrolling line: where the text stands at each step, how the
// step counter advances, and how a line is cut into regular and bold runs. Kept free
// of painting so that every position can be checked exactly.
namespace quarvel::scroll {

inline constexpr int kAreaWidth = 200; // W: the text area is the whole control
inline constexpr int kAreaHeight = 20; // H
inline constexpr int kSteps = 200;     // S: steps from entry at the right to exit at the left

// num / den rounded to the nearest integer, halves to the even neighbour (den > 0).
long long roundHalfEven(long long num, long long den);

// X(s) = R((Wt + W) * (1 - s / S)) - Wt: the left edge of a line Wt pixels wide at step s.
// X(0) = W puts the text just beyond the right edge, X(S) = -Wt just beyond the left.
int lineLeft(int textWidth, int step, int areaWidth = kAreaWidth, int steps = kSteps);

// The left edge of a box `width` wide at `left` seen in a mirror: the line of a right-to-left
// paragraph runs the pass the other way, entering at the left edge and leaving at the right,
// so that its start comes first. At every step it stands where the mirror puts a
// left-to-right line of the same width: X'(s) = W - Wt - X(s), from -Wt at step 0 to W at S.
int mirrored(int left, int width, int areaWidth = kAreaWidth);

// How far a line Wt pixels wide moves in one step, (Wt + W) / S: every pass takes the same
// number of steps, so a longer line moves faster.
double pixelsPerStep(int textWidth, int areaWidth = kAreaWidth, int steps = kSteps);

// The fastest a reader follows the line: 8 pixels a step, 80 a second at ten steps a second,
// about 13 characters of the window font a second, each in view for 2.5 seconds.
inline constexpr int kReadablePixelsPerStep = 8;
// The widest line that moves no faster than that: 8 * S - W.
inline constexpr int kReadableTextWidth = kReadablePixelsPerStep * kSteps - kAreaWidth;

// Half way through a pass every line, whatever its width, stands in the middle of the area:
// X(S / 2) + Wt / 2 = W / 2.
inline constexpr int kCentredStep = kSteps / 2;

// Top of a block of `lineCount` lines, each `lineHeight` tall: centred (truncated) when the
// block fits the area, else at 0.
int blockTop(int lineCount, int lineHeight, int areaHeight = kAreaHeight);

// One tick of the step timer: the step drawn on this tick, and the step kept afterwards.
// The frames drawn are 1, 2, ..., S + 1 and then again from 1: after S + 1 the counter
// falls back to 0, which is what a repaint between passes shows.
struct Tick {
    int drawn;
    int next;
};
Tick advance(int step, int steps = kSteps);

// Where a run of segments of drawn width `drawnWidth` starts, for a line whose stored text
// (markers counted as characters) is `textWidth` wide: centred in the line's box,
// the half-difference truncated toward zero.
int runLeft(int left, int textWidth, int drawnWidth);

struct Run {
    QString text;
    bool bold = false;
    friend bool operator==(const Run&, const Run&) = default;
};

// Cuts `line` at the markers "<b>" and "</b>" (lower case only; anything else is text).
// `bold` is the style at the start of the line and, on return, the style after it, so
// that the style carries on into the next line of the same frame. Empty runs are dropped.
QList<Run> splitBoldRuns(const QString& line, bool& bold);

} // namespace quarvel::scroll
