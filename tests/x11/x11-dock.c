// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

/* A stand-in taskbar for the tests: a dock window along the screen's bottom or top edge
 * that reserves its height with struts, or, with "normal", an ordinary window.
 *   x11-dock bottom|top HEIGHT [X WIDTH [EDGE [whole]]]
 *   x11-dock normal X Y W H
 * By default the dock spans the whole width of the screen. Given X and WIDTH it spans only
 * those columns, as a panel on one of several monitors does, and reserves them alone
 * (_NET_WM_STRUT_PARTIAL). EDGE is the y of the monitor's edge it stands on, for a monitor
 * whose bottom (or top) is not the screen's: struts count from the screen's edges, so the
 * dock then reserves the rows between the two as well. With "whole" it sets only the older
 * _NET_WM_STRUT, which reserves along the screen's whole edge.
 * It prints "ready" once mapped and runs until killed. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: x11-dock bottom|top HEIGHT [X WIDTH [EDGE [whole]]] | "
                        "normal X Y W H\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "x11-dock: cannot open display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen);
    const int height = DisplayHeight(display, screen);
    const int normal = strcmp(argv[1], "normal") == 0;
    const int bottom = strcmp(argv[1], "bottom") == 0;
    int x = 0, y = 0, w = width, h = atoi(argv[2]);
    int edge = bottom ? height : 0; /* the monitor's edge the dock stands on */
    int whole = 0;
    if (normal) {
        if (argc < 6)
            return 2;
        x = atoi(argv[2]);
        y = atoi(argv[3]);
        w = atoi(argv[4]);
        h = atoi(argv[5]);
    } else {
        if (argc >= 5) {
            x = atoi(argv[3]);
            w = atoi(argv[4]);
        }
        if (argc >= 6)
            edge = atoi(argv[5]);
        whole = argc >= 7 && strcmp(argv[6], "whole") == 0;
        y = bottom ? edge - h : edge;
    }
    Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), x, y, w, h, 0, 0, 0x336699);
    XStoreName(display, window, normal ? "x11-normal" : "x11-dock");
    if (!normal) {
        Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
        Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
        XChangeProperty(display, window, type, XA_ATOM, 32, PropModeReplace, (unsigned char*)&dock,
                        1);
        long strut[12] = {0};
        if (bottom) {
            strut[3] = height - edge + h; /* bottom, from the screen's bottom edge */
            strut[10] = x;                /* bottom_start_x */
            strut[11] = x + w - 1;        /* bottom_end_x */
        } else {
            strut[2] = edge + h;  /* top, from the screen's top edge */
            strut[8] = x;         /* top_start_x */
            strut[9] = x + w - 1; /* top_end_x */
        }
        if (!whole)
            XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False),
                            XA_CARDINAL, 32, PropModeReplace, (unsigned char*)strut, 12);
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL,
                        32, PropModeReplace, (unsigned char*)strut, 4);
    } else {
        XSizeHints hints;
        memset(&hints, 0, sizeof hints);
        hints.flags = USPosition | USSize;
        hints.x = x;
        hints.y = y;
        hints.width = w;
        hints.height = h;
        XSetWMNormalHints(display, window, &hints);
    }
    XMapRaised(display, window);
    XSync(display, False);
    printf("ready\n");
    fflush(stdout);
    for (;;)
        pause();
}
