// The keyboard as it is now: which keys are held, read from the window system.
#pragma once

// Key codes are PC scan codes (set 1); keys sent with the E0 prefix are 128 +
// their code.

// Writes 1 for every key held and 0 for every other key of a PC keyboard's
// main block, arrows, editing keys and keypad into down[0..count-1], by key
// code; the entries of other codes (Pause, the keys of other layouts) are
// left as they are. 1 when the keyboard was read; 0 when it cannot be (no
// display), with down untouched.
int PlatKeyboardHeld(unsigned char *down, int count);
