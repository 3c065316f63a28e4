// Test kit: keys sent to a program's window on the X display, found by its title, as a player would press them.
#pragma once

// Sends a press and a release of the key (an X key name such as "Escape") to
// the first window with the title; 1 when there was one, 0 when there was
// none or no display.
int XKeyTapWindow(const char *title, const char *keyName);

// Real key events from the X server's own keyboard (its test extension), as
// a player types them: the server's key state follows, and the events reach
// the window with the focus, which the first window with the title is given
// first. Keys by their X names ("Return", "Alt_L"); 1 when the window was
// found, 0 when there was none or no display.
int XKeyDown(const char *title, const char *keyName);
int XKeyUp(const char *title, const char *keyName);
int XKeyTap(const char *title, const char *keyName);
// The modifier pressed, the key tapped and the modifier let go: all four
// events inside a millisecond (slow 0), or 50 ms apart (slow 1: the modifier
// held 150 ms around the tap).
int XKeyChord(const char *title, const char *modifier, const char *keyName, int slow);
