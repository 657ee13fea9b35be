// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

/* The longest time a band of the screen stood still: grabs the box every 50 ms for SECONDS
 * (or until the file STOP exists, once it is given and has appeared), compares each grab
 * with the one before it exactly, and prints the longest stretch without a change, counted
 * from the first change on (a line that has not yet scrolled into the band is no stop), in
 * milliseconds, then the number of grabs, of changes, and when the longest stretch began
 * (ms after the start).
 *   still-band X Y W H SECONDS [STOP] */
#define _DEFAULT_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int same_image(XImage* a, XImage* b) {
    for (int y = 0; y < a->height; ++y)
        for (int x = 0; x < a->width; ++x)
            if (XGetPixel(a, x, y) != XGetPixel(b, x, y))
                return 0;
    return 1;
}

int main(int argc, char** argv) {
    if (argc < 6) {
        fprintf(stderr, "usage: still-band X Y W H SECONDS [STOP]\n");
        return 2;
    }
    const int x = atoi(argv[1]), y = atoi(argv[2]), w = atoi(argv[3]), h = atoi(argv[4]);
    const double limit = atof(argv[5]) * 1e3;
    const char* stop = argc > 6 ? argv[6] : NULL;
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "still-band: cannot open display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    const double start = now_ms();
    XImage* last = NULL;
    double changed_at = -1, longest = 0, longest_from = 0;
    long grabs = 0, changes = 0;
    for (double at = start; at - start < limit; at = now_ms()) {
        XImage* image = XGetImage(display, root, x, y, w, h, AllPlanes, ZPixmap);
        if (!image) {
            fprintf(stderr, "still-band: the box is not on the screen\n");
            return 2;
        }
        ++grabs;
        if (last && !same_image(last, image)) {
            ++changes;
            changed_at = at;
        }
        if (last)
            XDestroyImage(last);
        last = image;
        if (changed_at >= 0 && at - changed_at > longest) {
            longest = at - changed_at;
            longest_from = changed_at - start;
        }
        if (stop && access(stop, F_OK) == 0)
            break;
        const double next = at + 50 - now_ms();
        if (next > 0)
            usleep((useconds_t)(next * 1000));
    }
    if (last)
        XDestroyImage(last);
    XCloseDisplay(display);
    if (changes == 0)
        longest = now_ms() - start; /* it never moved at all */
    printf("%.0f %ld %ld %.0f\n", longest, grabs, changes, longest_from);
    return 0;
}
