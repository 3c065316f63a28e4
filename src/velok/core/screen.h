// Screen modes: the graphics-mode switch, the full-screen toggle and the display-switch callbacks.
#pragma once

enum {
    SCREEN_KEY_ENTER = 28,
};

// 1 while the game window has the focus. The display-switch callbacks change
// it on Allegro's own thread, so it lives here rather than in the game record
// (shutdown frees the record before it removes the callbacks).
int ScreenWindowActive();
void ScreenWindowActiveSet(int on);

// The configured drivers that take the whole screen.
int ScreenDriverIsFullscreen(int driver);
// Pausing in the background when asked, else running on. Windows on this
// platform refuse to pause; they run on in the background instead.
void ScreenSwitchModeSet(int pause);

// Sets the other kind of mode (windowed or full screen) at the given size;
// on failure the configured mode is set again. 1 when the new mode was set.
int InitGfxModeSet(int width, int height, int depth, int fullscreenNow);

// Registers the switch-out and switch-in callbacks (again, when they are
// registered already); 0 when Allegro refused them.
int InitSwitchCallbacksSet();
void InitSwitchCallbacksRemove();
void InitSwitchOut();
void InitSwitchIn();

// The Alt+Enter handler of every screen's key handling, on a key code of the
// keyboard layer and whether an Alt key was down when that key came (not
// when it is read: a chord typed inside one frame is over by the time its
// Enter is read): 0 without Alt. Enter switches between windowed and full
// screen; the key code is set to 0 when the switch succeeded.
int ScreenFullscreenToggle(int *keyCode, int altDown);
// Where every screen reads its keys and buttons, so that Alt+Enter is the
// same press on each. Neither waits: 0 when nothing is queued.
// The keyboard layer's next key event with the toggle applied: 0 when the
// toggle took it. mods, when not null, gets the modifiers that were down
// when the key came (KBLL_MOD_*; 0 without an event).
int ScreenKeyEventRead(int *mods = nullptr);
// The input layer's next event, or 0 at once when none is queued. The Enter of
// Alt+Enter is the toggle's, not a button: the input layer queues neither its
// press nor its release.
int ScreenInputEventRead();
