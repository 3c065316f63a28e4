// The keyboard as it is now: which keys are held, read from the window system.
#pragma once

// Writes, into down[0..count-1] by Allegro key identifier (KEY_*), 1 for every
// key held now and 0 for every other key that Allegro's keyboard reports some
// key of the server as; the entries of the identifiers it reports no key as
// are left as they are. A key held is named as Allegro names it when it comes,
// whatever the server's keyboard map, so that a key that is not held never
// reads as held. 1 when the keyboard was read; 0 when it cannot be (no
// display, or Allegro's keyboard is not the window system's), with down
// untouched.
int PlatKeyboardHeld(unsigned char *down, int count);
