// Test kit: keys sent to a program's window on the X display, found by its title, as a player would press them.
#include "support/xkeykit.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

static Window WindowNamed(Display *d, Window top, const char *name)
{
    char *title = nullptr;
    bool found = XFetchName(d, top, &title) && title && strcmp(title, name) == 0;
    if (title)
        XFree(title);
    if (found)
        return top;
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window hit = 0;
    if (XQueryTree(d, top, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !hit; i++)
            hit = WindowNamed(d, children[i], name);
        if (children)
            XFree(children);
    }
    return hit;
}

// The window may go away between finding it and sending to it, when the
// program ends; the library's own handler would end the test then.
static int ErrorIgnore(Display *, XErrorEvent *)
{
    return 0;
}

// One connection for the whole run: a new one for every tap can keep the
// program under test from connecting.
static Display *Connection()
{
    static Display *d = nullptr;
    if (!d) {
        XSetErrorHandler(ErrorIgnore);
        d = XOpenDisplay(nullptr);
    }
    return d;
}

int XKeyTapWindow(const char *title, const char *keyName)
{
    Display *d = Connection();
    if (!d)
        return 0;
    Window w = WindowNamed(d, DefaultRootWindow(d), title);
    if (w) {
        for (int type : {KeyPress, KeyRelease}) {
            XEvent ev = {};
            ev.xkey.type = type;
            ev.xkey.display = d;
            ev.xkey.window = w;
            ev.xkey.root = DefaultRootWindow(d);
            ev.xkey.time = CurrentTime;
            ev.xkey.same_screen = True;
            ev.xkey.keycode = XKeysymToKeycode(d, XStringToKeysym(keyName));
            XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &ev);
            XFlush(d);
            // The release in a later frame than the press.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    return w != 0;
}

// The window with the title, given the focus unless it has it.
static Display *Focused(const char *title)
{
    Display *d = Connection();
    if (!d)
        return nullptr;
    Window w = WindowNamed(d, DefaultRootWindow(d), title);
    if (!w)
        return nullptr;
    Window has;
    int revert;
    XGetInputFocus(d, &has, &revert);
    if (has != w) {
        XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
        XSync(d, False);
    }
    return d;
}

static void Fake(Display *d, const char *keyName, bool down)
{
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, XStringToKeysym(keyName)), down, CurrentTime);
}

static int Send(const char *title, const char *keyName, bool down)
{
    Display *d = Focused(title);
    if (d) {
        Fake(d, keyName, down);
        XSync(d, False);
    }
    return d != nullptr;
}

int XKeyDown(const char *title, const char *keyName)
{
    return Send(title, keyName, true);
}

int XKeyUp(const char *title, const char *keyName)
{
    return Send(title, keyName, false);
}

int XKeyTap(const char *title, const char *keyName)
{
    if (!XKeyDown(title, keyName))
        return 0;
    // The release in a later frame than the press.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XKeyUp(title, keyName);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 1;
}

int XKeyChord(const char *title, const char *modifier, const char *keyName, int slow)
{
    Display *d = Focused(title);
    if (!d)
        return 0;
    const struct {
        const char *key;
        bool down;
    } steps[] = {{modifier, true}, {keyName, true}, {keyName, false}, {modifier, false}};
    for (const auto &step : steps) {
        Fake(d, step.key, step.down);
        if (slow) {
            XSync(d, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    XSync(d, False);
    return 1;
}

int XKeyCodeOf(const char *keyName)
{
    Display *d = Connection();
    return d ? XKeysymToKeycode(d, XStringToKeysym(keyName)) : 0;
}

int XKeyMapGet(int code, std::vector<std::string> *syms)
{
    Display *d = Connection();
    if (!d)
        return 0;
    int per = 0;
    KeySym *got = XGetKeyboardMapping(d, (KeyCode)code, 1, &per);
    if (!got)
        return 0;
    syms->clear();
    for (int i = 0; i < per; i++) {
        const char *name = got[i] == NoSymbol ? nullptr : XKeysymToString(got[i]);
        syms->push_back(name ? name : "");
    }
    XFree(got);
    return 1;
}

int XKeyMapSet(int code, const std::vector<std::string> &syms)
{
    Display *d = Connection();
    if (!d || syms.empty())
        return 0;
    std::vector<KeySym> to;
    for (const std::string &name : syms)
        to.push_back(name.empty() ? NoSymbol : XStringToKeysym(name.c_str()));
    XChangeKeyboardMapping(d, code, (int)to.size(), to.data(), 1);
    XSync(d, False);
    return 1;
}
