// Menu test kit: a game record for the menu screens with a game buffer, the two system fonts and both players' keys, and input scripted frame by frame.
#include "support/menukit.h"

#include <allegro.h>

#include "lib/disp.h"
#include "lib/font.h"
#include "lib/gfx.h"
#include "lib/input-lb.h"
#include "lib/joy.h"
#include "lib/pal.h"
#include "lib/vbuf.h"
#include "support/gamekit.h"
#include "support/keykit.h"
#include "support/pixkit.h"
#include "velok/core/common.h"
#include "velok/core/ctrlinit.h"
#include "velok/core/gamevars.h"
#include "velok/screens/menus.h"

// A frame with one entry in one of its lists.
static MenuFrameInput FrameWith(std::vector<int> MenuFrameInput::*list, int value)
{
    // The member pointer picks the list: &MenuFrameInput::keys with KEY_A gives a frame that taps
    // A.
    MenuFrameInput in;
    (in.*list).push_back(value);
    return in;
}

MenuScript &MenuScript::Tap(int allegroKey)
{
    // Two frames per tap: the tap, then an empty frame.
    frames.push_back(FrameWith(&MenuFrameInput::keys, allegroKey));
    frames.push_back({});
    return *this;
}

MenuScript &MenuScript::Pad(int input)
{
    frames.push_back(FrameWith(&MenuFrameInput::pads, input));
    frames.push_back({});
    return *this;
}

MenuScript &MenuScript::Hold(int allegroKey)
{
    // Hold and Let add no empty frame, so a script places them with Wait as it needs.
    frames.push_back(FrameWith(&MenuFrameInput::presses, allegroKey));
    return *this;
}

MenuScript &MenuScript::Let(int allegroKey)
{
    frames.push_back(FrameWith(&MenuFrameInput::releases, allegroKey));
    return *this;
}

MenuScript &MenuScript::Chord(int modifier, int allegroKey)
{
    // ScriptFrame replays the lists in the order presses, keys, releases, which gives the chord's
    // order within the frame.
    MenuFrameInput in;
    in.presses.push_back(modifier);
    in.keys.push_back(allegroKey);
    in.releases.push_back(modifier);
    frames.push_back(in);
    // A screen reads a key event a frame.
    return Wait(3);
}

MenuScript &MenuScript::Wait(int n)
{
    // The new frames are empty, so each of them delivers nothing.
    frames.resize(frames.size() + (size_t)n);
    return *this;
}

// File-scope state shared by ScriptFrame, Play and Frames, since the hook is a plain function with
// no context.
static MenuScript script;
static int frameCount;
static int limit;

static void ScriptFrame()
{
    // The counter is read before it rises, so the first frame reads index 0 and Frames() counts
    // every frame begun.
    int f = frameCount++;
    // The limit is checked before the script, so from the limit on Escape is tapped even if script
    // frames remain.
    if (f >= limit) {
        KeyKitTap(KEY_ESC);
        return;
    }
    if (f >= (int)script.frames.size())
        return;
    const MenuFrameInput &in = script.frames[(size_t)f];
    for (int k : in.presses)
        KeyKitPress(k);
    for (int k : in.keys)
        KeyKitTap(k);
    for (int k : in.releases)
        KeyKitRelease(k);
    // Each pad input goes to the joystick queue and to the input engine's queue, on and then off.
    for (int p : in.pads) {
        JoyEventPush(p);
        JoyEventPush(p | JOY_EVENT_OFF);
        InputEventPush(INPUT_JOY_BASE + p);
        InputEventPush((INPUT_JOY_BASE + p) | INPUT_RELEASE);
    }
}

static Font *FontFromBytes(const std::string &name)
{
    // Written into the current directory, the test's temporary one, and then loaded.
    WriteFileText(name, GameFontBytes());
    return FontLoad(name.c_str());
}

void MenuTest::SetUp()
{
    TempDirTest::SetUp();
    // A display test has started Allegro with its X11 driver already.
    if (!system_driver)
        TestAllegroStart();
    LogStateReset();  // the status log is written in this test's directory
    gv = new GameVars();
    PalFxGlobalInit();
    // Reset before the buffer is made, so nothing from an earlier test carries over.
    disp = DispState{};
    disp.gameBuf = VbufSprCreateDepth(320, 240, 16);
    disp.noFrameWait = 1;
    VbufTargetSet(disp.gameBuf, 0);
    gv->sysFont[0] = FontFromBytes("font1.fnt");
    gv->sysFont[1] = FontFromBytes("font2.fnt");
    InitKeysDefault();
    for (int p = 0; p < 2; p++) {
        InitKeysConfigDefault(p);
        SysKeysFill(&gv->cfg.input.keys[p], SYSKEYS_KEY_NONE);
    }

    KeyKitStart();

    MenuMotifDefaults(&menuMotif);
    MenuTitleCursorSet(0);
    // Reset on every set-up, so an earlier test's script never plays.
    script = MenuScript{};
    frameCount = 0;
    limit = 5000;
    MenuFrameHookSet(ScriptFrame);
}

void MenuTest::TearDown()
{
    // The hook goes first, before the state that ScriptFrame uses is torn down.
    MenuFrameHookSet(nullptr);
    MenuMotifDefaults(&menuMotif);
    KeyKitStop();
    // The target is cleared before the buffer it names is freed.
    vbufTarget = VbufTarget{};
    VbufSprFree(disp.gameBuf);
    disp = DispState{};
    FontFree(gv->sysFont[0]);
    FontFree(gv->sysFont[1]);
    PalListFree();
    // Deleted only after the fonts it holds are freed.
    delete gv;
    gv = nullptr;
    PalFxGlobalFree();
    LogStateReset();
    TempDirTest::TearDown();
}

static int WindowMode(int card, int w, int h)
{
    // Every mode other than text becomes an autodetected window of the asked size.
    return set_gfx_mode(card == GFX_TEXT ? GFX_TEXT : GFX_AUTODETECT_WINDOWED, w, h, 0, 0);
}
static const GfxDevice windowsOnly = {WindowMode};

void MenuWindowTest::SetUp()
{
    // The display starts before MenuTest::SetUp, which then finds Allegro already running.
    ASSERT_TRUE(TestDisplayStart()) << "no X display";
    MenuTest::SetUp();
    ASSERT_EQ(GfxInit(), 1);
    GfxDeviceSet(&windowsOnly);
    ASSERT_EQ(GfxSetMode(GFX_DRV_DIRECTX_WIN, 640, 480, 16), 1) << allegro_error;
}

void MenuWindowTest::TearDown()
{
    GfxDeviceSet(nullptr);
    // The text mode is set back before the graphics layer shuts down.
    GfxSetMode(GFX_DRV_TEXT, 80, 25, 8);
    GfxShutdown();
    MenuTest::TearDown();
}

void MenuTest::Play(const MenuScript &s, int frameLimit)
{
    script = s;
    frameCount = 0;
    limit = frameLimit;
}

int MenuTest::Frames()
{
    return frameCount;
}

int MenuTest::PlayThrough(const MenuScript &s, int (*frame)())
{
    Play(s);
    int r = 1;
    // Frames only rises when the hook runs, so the loop stops once the screen ends or has begun as
    // many frames as the script has; a two-frame Tap script stops after two.
    while (r && Frames() < (int)s.frames.size())
        r = frame();
    return r;
}

BITMAP *MenuTest::Buffer()
{
    // The bitmap of the game buffer's layer 0.
    return VbufTargetBitmapGet(disp.gameBuf, 0);
}

uint16_t MenuTest::Pixel(int x, int y)
{
    return PixGet(Buffer(), x, y);
}
