// Screen modes: the graphics-mode switch, the full-screen toggle and the display-switch callbacks.
#include "velok/core/screen.h"

#include <allegro.h>
#include <atomic>

#include "lib/disp.h"
#include "lib/gfx.h"
#include "lib/input-lb.h"
#include "lib/kbll-lib.h"
#include "lib/vbuf.h"
#include "velok/core/common.h"
#include "velok/core/gamevars.h"

// Written by the display-switch callbacks and read elsewhere, so it is atomic. It stays 0 until
// InitSwitchIn or ScreenWindowActiveSet raises it.
static std::atomic<int> windowActive{0};
// 1 while both callbacks of this file are registered, so that InitSwitchCallbacksRemove
// unregisters only what was registered.
static int callbacksSet = 0;

int ScreenWindowActive()
{
    return windowActive.load();
}

void ScreenWindowActiveSet(int on)
{
    windowActive = on ? 1 : 0;
}

int ScreenDriverIsFullscreen(int driver)
{
    return driver == GFX_DRV_DIRECTX_ACCEL || driver == GFX_DRV_DIRECTX_SOFT;
}

void ScreenSwitchModeSet(int pause)
{
    // Allegro is asked to pause first. Only when that request fails (a nonzero result), or when no
    // pause is asked, is background mode set.
    if (pause && set_display_switch_mode(SWITCH_PAUSE) == 0)
        return;
    set_display_switch_mode(SWITCH_BACKGROUND);
}

int InitGfxModeSet(int width, int height, int depth, int fullscreenNow)
{
    const CfgVideo &v = gv->cfg.video;
    int driver;
    // The driver of the opposite kind is picked. From full screen, a configured full-screen driver
    // gives the windowed DirectX driver. From a window, a configured windowed driver gives the
    // accelerated DirectX one.
    if (fullscreenNow)
        driver = ScreenDriverIsFullscreen(v.driver) ? GFX_DRV_DIRECTX_WIN : v.driver;
    else
        driver = ScreenDriverIsFullscreen(v.driver) ? v.driver : GFX_DRV_DIRECTX_ACCEL;
    LogWrite("Attempting to set graphics to %ix%ix%i mode 0x%X%s...", width, height, depth, (unsigned)driver,
             ScreenDriverIsFullscreen(driver) ? " (fullscreen)" : "");
    int ok = GfxSetMode(driver, width, height, depth);
    // On failure the configured mode is set again. Its result is not checked, and ok stays 0.
    if (!ok)
        GfxSetMode(v.driver, v.width, v.height, v.depth);
    // The depth that was actually attempted decides the red-blue swap: the new depth on success,
    // else the configured one.
    if ((ok ? depth : v.depth) == 32)
        GfxSetSwapRB(1);
    if (v.blitMode == 1)
        GfxSetPageFlip(v.blitMode, 1);
    if (disp.gameBuf)
        VbufTargetSet(disp.gameBuf, 0);
    LogWrite(ok ? "\nsuccess\n" : "\nfailed\n");
    return ok;
}

int InitSwitchCallbacksSet()
{
    // Removing first means a second call registers the callbacks again rather than adding them
    // twice.
    InitSwitchCallbacksRemove();
    if (set_display_switch_callback(SWITCH_OUT, InitSwitchOut) != 0)
        return 0;
    if (set_display_switch_callback(SWITCH_IN, InitSwitchIn) != 0) {
        // When the second registration fails, the first is undone, so callbacksSet stays 0 and no
        // callback is left behind.
        remove_display_switch_callback(InitSwitchOut);
        return 0;
    }
    callbacksSet = 1;
    return 1;
}

void InitSwitchCallbacksRemove()
{
    if (!callbacksSet)
        return;
    remove_display_switch_callback(InitSwitchOut);
    remove_display_switch_callback(InitSwitchIn);
    callbacksSet = 0;
}

void InitSwitchOut()
{
    windowActive = 0;
    KbllHookRemove();
}

void InitSwitchIn()
{
    windowActive = 1;
    // Re-attaching the handler resynchronises the keys.
    KbllHookRestore();
}

int ScreenFullscreenToggle(int *keyCode, int altDown)
{
    if (!altDown)
        return 0;
    if (*keyCode == SCREEN_KEY_ENTER) {
        // The current driver's kind is passed, so InitGfxModeSet switches to the other kind.
        if (InitGfxModeSet(gfx.width, gfx.height, gfx.depth, ScreenDriverIsFullscreen(gfx.driver))) {
            *keyCode = 0;
            // After a switch, pausing is asked only when the new driver is a full-screen one.
            ScreenSwitchModeSet(ScreenDriverIsFullscreen(gfx.driver));
            InitSwitchCallbacksSet();
        }
        // Reset after every attempt, whether or not it succeeded.
        DispFrameSkipReset();
    }
    // Returns 1 for any key while Alt is down, not only for Enter.
    return 1;
}

int ScreenKeyEventRead(int *mods)
{
    if (mods)
        *mods = 0;
    if (!KbllEventPending())
        return 0;
    int down;
    int key = KbllEventReadMods(&down);
    // Alt as it was held when the event came, taken from the event's own modifiers.
    ScreenFullscreenToggle(&key, down & KBLL_MOD_ALT);
    if (mods)
        *mods = down;
    return key;
}

int ScreenInputEventRead()
{
    return InputEventPending() ? InputEventRead() : 0;
}
