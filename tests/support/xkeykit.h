// Test kit: keys sent to a program's window on the X display, found by its title, as a player would press them.
#pragma once

#include <string>
#include <vector>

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

// The X server's keyboard map. The code of the key that gives the symbol
// (0 when none does or there is no display); the symbols of a key, by their X
// names ("" for none); the symbols given to a key instead (1 when set). A
// change holds while the test keeps its connection: the server takes its
// first map back once its last client has gone.
int XKeyCodeOf(const char *keyName);
int XKeyMapGet(int code, std::vector<std::string> *syms);
int XKeyMapSet(int code, const std::vector<std::string> &syms);
