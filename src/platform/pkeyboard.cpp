// The keyboard as it is now, read from the X server's key map.
#include "platform/pkeyboard.h"

#include <allegro.h>
#include <xalleg.h>

int PlatKeyboardHeld(unsigned char *down, int count)
{
    // Allegro's X keyboard fills its key table from the server's map when it
    // starts: that table is how every key the window receives is named.
    if (!keyboard_driver || keyboard_driver->id != KEYBOARD_XWINDOWS || !_xwin.display)
        return 0;
    // A connection of its own for the moment of the reading: the library's
    // connection belongs to its own thread.
    Display *d = XOpenDisplay(DisplayString(_xwin.display));
    if (!d)
        return 0;
    char map[32];
    XQueryKeymap(d, map);
    XCloseDisplay(d);
    // Two keys of the server may be one key to Allegro (both Alt keys of
    // some maps, the keypad's two symbol sets): held when either is.
    unsigned char held[KEY_MAX] = {};
    bool named[KEY_MAX] = {};
    for (int kc = 0; kc < 256; kc++) {
        int id = _xwin.keycode_to_scancode[kc];
        // -1: a key the library names only once it has come (it has no
        // symbol); it has not come, so no player can hold it as any key.
        if (id <= 0 || id >= KEY_MAX)
            continue;
        named[id] = true;
        if (map[kc >> 3] >> (kc & 7) & 1)
            held[id] = 1;
    }
    for (int id = 1; id < KEY_MAX && id < count; id++)
        if (named[id])
            down[id] = held[id];
    return 1;
}
