// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

/* The window the user types in, for the tests: an ordinary window named TITLE that takes the
 * keyboard when the window manager gives it (ICCCM: input True), as a terminal does, and
 * prints the name of each key pressed in it (its keysym: "l", "s", "Return"), one a line.
 *   x11-keys TITLE
 * It prints "ready ID" once mapped (ID: its window, in decimal, as xdotool names windows) and
 * runs until killed. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: x11-keys TITLE\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "x11-keys: cannot open display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 100, 100, 400, 200, 0,
                                        0, 0xeeeeee);
    XStoreName(display, window, argv[1]);
    XClassHint klass = {"x11-keys", "X11-keys"};
    XSetClassHint(display, window, &klass);
    XWMHints hints;
    memset(&hints, 0, sizeof hints);
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(display, window, &hints);
    XSelectInput(display, window, KeyPressMask | StructureNotifyMask);
    XMapRaised(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) {
            printf("ready %lu\n", (unsigned long)window);
            fflush(stdout);
        } else if (event.type == KeyPress) {
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            const char* name = key == NoSymbol ? NULL : XKeysymToString(key);
            printf("%s\n", name ? name : "?");
            fflush(stdout);
        }
    }
}
