// Key test kit: the keyboard layer and the input engine installed over a keyboard that installs nothing, driven by Allegro key identifiers.
#include "support/keykit.h"

#include <allegro.h>

#include "lib/input-lb.h"
#include "lib/joy.h"
#include "lib/kbll-lib.h"
#include "velok/core/config.h"
#include "velok/core/ctrlinit.h"
#include "velok/core/gamevars.h"
#include "velok/core/screen.h"
#include "velok/player/keybuf.h"

static const KbllDevice fakeKeyboard = {
    [] { return 0; }, [] {}, [](int) {}, [](int, int) {}, nullptr,
};

void KeyKitStart()
{
    for (int i = 0; i < KEY_MAX; i++)
        key[i] = 0;
    KbllDeviceSet(&fakeKeyboard);
    KbllInit();
    InputInit();
    KbllPauseSet(0);
    JoyEventClear();
}

void KeyKitStop()
{
    InputDeinit();
    KbllDeinit();
    KbllDeviceSet(nullptr);
    JoyEventClear();
}

void KeyKitPress(int allegroKey)
{
    KbllScancodeHook(allegroKey);
}

void KeyKitRelease(int allegroKey)
{
    KbllScancodeHook(allegroKey | 0x80);
}

void KeyKitTap(int allegroKey)
{
    // Allegro's X11 keyboard turns each tap of Pause into one event, a press
    // and a release in turn.
    if (allegroKey == KEY_PAUSE) {
        KbllScancodeHook(KEY_PAUSE | (KbllKeyDown(KBLL_KEY_PAUSE) ? 0x80 : 0));
        return;
    }
    KeyKitPress(allegroKey);
    KeyKitRelease(allegroKey);
}

static const JoyDevice fakePad = {
    [](int) {
        num_joysticks = 1;
        return 0;
    },
    [] {},
    [] { return 0; },
};

static void PadClear()
{
    for (int i = 0; i < MAX_JOYSTICKS; i++)
        joy[i] = JOYSTICK_INFO{};
    num_joysticks = 0;
}

KeyKitPad::KeyKitPad()
{
    PadClear();
    JoyDeviceSet(&fakePad);
    JoyInstall(1, 0);
    joy[0].num_buttons = 8;
}

KeyKitPad::~KeyKitPad()
{
    JoyRemove();
    JoyDeviceSet(nullptr);
    PadClear();
    // Removing the sticks took the input engine's listener with them.
    InputReinit();
}

void KeyKitPad::Button(int j, int down)
{
    joy[0].button[j].b = down;
}

void KeyKitPad::KeyOrButton(int allegroKey, int down)
{
    if (!allegroKey)
        Button(0, down);
    else if (down)
        KeyKitPress(allegroKey);
    else
        KeyKitRelease(allegroKey);
}

void KeyKitStartOnSAOnEnter()
{
    CfgInput &in = gv->cfg.input;
    for (int p = 0; p < 2; p++) {
        InitKeysConfigDefault(p);
        for (int &pad : in.joyKeys[p].key)
            pad = SYSKEYS_PAD_NONE;
    }
    in.keys[0].key[KEYBUF_START] = 31;  // S
    in.keys[0].key[KEYBUF_A] = 28;      // Enter
    in.useJoystick[0] = 1;
    in.joyKeys[0].key[KEYBUF_START] = KEYKIT_PAD_BUTTON0;
    InitKeysRemap();
}

static const GfxDevice anyMode = {[](int, int, int) { return 0; }};

KeyKitModesAccepted::KeyKitModesAccepted() : saved(gfx)
{
    GfxDeviceSet(&anyMode);
}

KeyKitModesAccepted::~KeyKitModesAccepted()
{
    InitSwitchCallbacksRemove();
    GfxDeviceSet(nullptr);
    gfx = saved;
}
