// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

/* Start to first paint: starts a program and reports how long it took until anything on
 * the screen inside a box changed, in milliseconds, polling the screen every millisecond.
 *   firstpaint X Y W H TIMEOUT_SECONDS -- PROGRAM [ARGUMENT...]
 * The box is where the program's window will stand; it must show nothing else that moves.
 * The program runs in a process group of its own, which is ended once the change is seen
 * (or the time is up: then the exit code is 1). */
#define _DEFAULT_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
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

static void end_group(pid_t group) {
    kill(-group, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (waitpid(group, NULL, WNOHANG) == group || (kill(-group, 0) != 0 && errno == ESRCH))
            break;
        usleep(10000);
    }
    kill(-group, SIGKILL);
    while (waitpid(-group, NULL, 0) > 0) {
    }
}

int main(int argc, char** argv) {
    if (argc < 8 || strcmp(argv[6], "--") != 0) {
        fprintf(stderr, "usage: firstpaint X Y W H TIMEOUT_SECONDS -- PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const int x = atoi(argv[1]), y = atoi(argv[2]), w = atoi(argv[3]), h = atoi(argv[4]);
    const double timeout = atof(argv[5]) * 1e3;
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "firstpaint: cannot open display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XImage* before = XGetImage(display, root, x, y, w, h, AllPlanes, ZPixmap);
    if (!before) {
        fprintf(stderr, "firstpaint: the box is not on the screen\n");
        return 2;
    }
    const double start = now_ms();
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        execvp(argv[7], argv + 7);
        _exit(127);
    }
    setpgid(child, child);
    int found = 0;
    double elapsed = 0;
    while ((elapsed = now_ms() - start) < timeout) {
        XImage* image = XGetImage(display, root, x, y, w, h, AllPlanes, ZPixmap);
        const int changed = image && !same_image(before, image);
        if (image)
            XDestroyImage(image);
        if (changed) {
            found = 1;
            break;
        }
        if (waitpid(child, NULL, WNOHANG) == child) {
            fprintf(stderr, "firstpaint: %s ended before painting\n", argv[7]);
            return 1;
        }
        usleep(1000);
    }
    end_group(child);
    XDestroyImage(before);
    XCloseDisplay(display);
    if (!found) {
        fprintf(stderr, "firstpaint: nothing changed in the box within %s s\n", argv[5]);
        return 1;
    }
    printf("%.1f\n", elapsed);
    return 0;
}
