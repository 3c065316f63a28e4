// The keyboard as it is now, read from the X server's key map.
#include "platform/pkeyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

// Each key code with the key symbol of its key on a US layout; the server's
// own key map then says which of its keys that is.
static const struct {
    int code;
    KeySym sym;
} keySyms[] = {
    {1, XK_Escape}, {2, XK_1}, {3, XK_2}, {4, XK_3}, {5, XK_4}, {6, XK_5}, {7, XK_6}, {8, XK_7},
    {9, XK_8}, {10, XK_9}, {11, XK_0}, {12, XK_minus}, {13, XK_equal}, {14, XK_BackSpace},
    {15, XK_Tab}, {16, XK_q}, {17, XK_w}, {18, XK_e}, {19, XK_r}, {20, XK_t}, {21, XK_y},
    {22, XK_u}, {23, XK_i}, {24, XK_o}, {25, XK_p}, {26, XK_bracketleft}, {27, XK_bracketright},
    {28, XK_Return}, {29, XK_Control_L}, {30, XK_a}, {31, XK_s}, {32, XK_d}, {33, XK_f},
    {34, XK_g}, {35, XK_h}, {36, XK_j}, {37, XK_k}, {38, XK_l}, {39, XK_semicolon},
    {40, XK_apostrophe}, {41, XK_grave}, {42, XK_Shift_L}, {43, XK_backslash}, {44, XK_z},
    {45, XK_x}, {46, XK_c}, {47, XK_v}, {48, XK_b}, {49, XK_n}, {50, XK_m}, {51, XK_comma},
    {52, XK_period}, {53, XK_slash}, {54, XK_Shift_R}, {55, XK_KP_Multiply}, {56, XK_Alt_L},
    {57, XK_space}, {58, XK_Caps_Lock}, {59, XK_F1}, {60, XK_F2}, {61, XK_F3}, {62, XK_F4},
    {63, XK_F5}, {64, XK_F6}, {65, XK_F7}, {66, XK_F8}, {67, XK_F9}, {68, XK_F10},
    {69, XK_Num_Lock}, {70, XK_Scroll_Lock}, {71, XK_KP_Home}, {72, XK_KP_Up}, {73, XK_KP_Prior},
    {74, XK_KP_Subtract}, {75, XK_KP_Left}, {76, XK_KP_Begin}, {77, XK_KP_Right}, {78, XK_KP_Add},
    {79, XK_KP_End}, {80, XK_KP_Down}, {81, XK_KP_Next}, {82, XK_KP_Insert}, {83, XK_KP_Delete},
    {86, XK_less}, {87, XK_F11}, {88, XK_F12},
    {128 + 28, XK_KP_Enter}, {128 + 29, XK_Control_R}, {128 + 53, XK_KP_Divide}, {128 + 55, XK_Print},
    {128 + 56, XK_Alt_R}, {128 + 71, XK_Home}, {128 + 72, XK_Up}, {128 + 73, XK_Prior},
    {128 + 75, XK_Left}, {128 + 77, XK_Right}, {128 + 79, XK_End}, {128 + 80, XK_Down},
    {128 + 81, XK_Next}, {128 + 82, XK_Insert}, {128 + 83, XK_Delete}, {128 + 91, XK_Super_L},
    {128 + 92, XK_Super_R}, {128 + 93, XK_Menu},
};

int PlatKeyboardHeld(unsigned char *down, int count)
{
    // A connection of its own for the moment of the reading: the library's
    // connection belongs to its own thread.
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return 0;
    char map[32];
    XQueryKeymap(d, map);
    for (const auto &k : keySyms) {
        if (k.code >= count)
            continue;
        KeySym sym = k.sym;
        KeyCode kc = XKeysymToKeycode(d, sym);
        // Right Alt is plain Alt on some layouts, AltGr on others.
        if (!kc && sym == XK_Alt_R) {
            sym = XK_ISO_Level3_Shift;
            kc = XKeysymToKeycode(d, sym);
        }
        // Only a key that gives the symbol unshifted is that key: on another
        // layout the symbol may sit on a shifted level of some other key.
        if (!kc || XkbKeycodeToKeysym(d, kc, 0, 0) != sym)
            continue;
        down[k.code] = (map[kc >> 3] >> (kc & 7) & 1) != 0;
    }
    XCloseDisplay(d);
    return 1;
}
