// A small X11 client for the gui tests: finds a shown window by its exact
// title and acts on it as a window manager or a screenshot would.
//
//   krz_x11window size  TITLE        prints "width height"
//   krz_x11window pixel TITLE X Y    prints "r g b" of that window pixel
//   krz_x11window close TITLE        sends WM_DELETE_WINDOW
//   krz_x11window key   TITLE KEYSYM sends a press and a release of the key
//                                    (an X keysym name such as "a" or "Escape")
//   krz_x11window warp  TITLE X Y    moves the pointer to that window pixel
//
// With KRZ_X11WINDOW_PID set, only windows of that process (_NET_WM_PID)
// match: other tests on the same display may show windows of the same title.
//
// Exit status: 0 done, 2 no such window, 1 usage or display error.

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Windows may go away while we look at them; a failed request is not fatal here.
int IgnoreErrors(Display *, XErrorEvent *) { return 0; }

// The window's _NET_WM_PID, or 0.
long WindowPid(Display *dpy, Window w)
{
    const Atom property = XInternAtom(dpy, "_NET_WM_PID", True);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    long pid = 0;
    if (property != None &&
        XGetWindowProperty(dpy, w, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr) {
        if (count == 1 && format == 32) {
            pid = static_cast<long>(*reinterpret_cast<unsigned long *>(data));
        }
        XFree(data);
    }
    return pid;
}

Window FindByTitle(Display *dpy, Window w, const char *title, long pid)
{
    XWindowAttributes attr;
    const bool viewable = XGetWindowAttributes(dpy, w, &attr) != 0 && attr.map_state == IsViewable;
    char *name = nullptr;
    if (viewable && XFetchName(dpy, w, &name) != 0 && name != nullptr) {
        const bool match = std::strcmp(name, title) == 0 && (pid == 0 || WindowPid(dpy, w) == pid);
        XFree(name);
        if (match) {
            return w;
        }
    }
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(dpy, w, &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count && found == 0; ++i) {
            found = FindByTitle(dpy, children[i], title, pid);
        }
        if (children != nullptr) {
            XFree(children);
        }
    }
    return found;
}

int Component(unsigned long pixel, unsigned long mask)
{
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1UL) == 0) {
        ++shift;
    }
    const unsigned long max = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255UL / max);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s size|pixel|close|key TITLE [X Y | KEYSYM]\n", argv[0]);
        return 1;
    }
    const std::string command = argv[1];
    Display *dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) {
        std::fprintf(stderr, "cannot open display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    const char *pid = std::getenv("KRZ_X11WINDOW_PID");
    const Window w = FindByTitle(dpy, DefaultRootWindow(dpy), argv[2], pid != nullptr ? std::atol(pid) : 0);
    if (w == 0) {
        XCloseDisplay(dpy);
        return 2;
    }

    int result = 0;
    if (command == "size") {
        XWindowAttributes attr;
        XGetWindowAttributes(dpy, w, &attr);
        std::printf("%d %d\n", attr.width, attr.height);
    } else if (command == "pixel" && argc == 5) {
        XImage *image = XGetImage(dpy, w, std::atoi(argv[3]), std::atoi(argv[4]), 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) {
            result = 1;
        } else {
            const unsigned long p = XGetPixel(image, 0, 0);
            std::printf("%d %d %d\n", Component(p, image->red_mask), Component(p, image->green_mask),
                        Component(p, image->blue_mask));
            XDestroyImage(image);
        }
    } else if (command == "close") {
        XEvent ev;
        std::memset(&ev, 0, sizeof(ev));
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy, w, False, NoEventMask, &ev);
        XFlush(dpy);
    } else if (command == "warp" && argc == 5) {
        XWarpPointer(dpy, None, w, 0, 0, 0, 0, std::atoi(argv[3]), std::atoi(argv[4]));
        XFlush(dpy);
    } else if (command == "key" && argc == 4) {
        const KeySym sym = XStringToKeysym(argv[3]);
        const KeyCode code = sym != NoSymbol ? XKeysymToKeycode(dpy, sym) : 0;
        if (code == 0) {
            result = 1;
        } else {
            for (const int type : {KeyPress, KeyRelease}) {
                XEvent ev;
                std::memset(&ev, 0, sizeof(ev));
                ev.xkey.type = type;
                ev.xkey.display = dpy;
                ev.xkey.window = w;
                ev.xkey.root = DefaultRootWindow(dpy);
                ev.xkey.subwindow = None;
                ev.xkey.time = CurrentTime;
                ev.xkey.same_screen = True;
                ev.xkey.keycode = code;
                XSendEvent(dpy, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &ev);
            }
            XFlush(dpy);
        }
    } else {
        std::fprintf(stderr, "unknown command %s\n", command.c_str());
        result = 1;
    }
    XCloseDisplay(dpy);
    return result;
}
