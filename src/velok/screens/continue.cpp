// The "Continue?" screen after a lost one-player match: the loser poses while the player answers Yes or No.
#include "velok/screens/continue.h"

#include "lib/anim-lib.h"
#include "lib/bg.h"
#include "lib/disp.h"
#include "lib/drawlist.h"
#include "lib/font.h"
#include "lib/input-lb.h"
#include "lib/joy.h"
#include "lib/kbll-lib.h"
#include "lib/pal.h"
#include "lib/timer.h"
#include "lib/vbuf.h"
#include "music/bgm.h"
#include "velok/core/gamevars.h"
#include "velok/core/pal.h"
#include "velok/core/screen.h"
#include "velok/match/camera.h"
#include "velok/match/gameloop.h"
#include "velok/match/match.h"
#include "velok/player/keybuf.h"
#include "velok/player/p-draw.h"
#include "velok/player/p-make.h"
#include "velok/player/p-update.h"
#include "velok/player/player.h"

// Key codes and input bits this screen tests. The BIT_ values are bits of the mask KeyConfigFind
// returns, where configuration entry n maps to bit n-1.
enum {
    KEY_ESCAPE = 1,
    BIT_RIGHT = 1 << (KEYBUF_FWD - 1),   // the key configuration's second entry
    BIT_LEFT = 1 << (KEYBUF_BACK - 1),   // its fourth
    BITS_CONFIRM = 0x7F0,                // the six buttons and start
    // Added to the camera's x to find the screen's centre, where the loser is placed.
    SCREEN_HALF_WIDTH = 160,
};

// State shared by Enter, Answer, Frame, Draw and Leave. Enter zeroes all of it before each visit.
static struct {
    Player *loser;
    Player *partner;  // null without one
    int side;         // the human side, 1 or 2
    int frame;
    // 1 while Yes is highlighted. Enter starts it at 1, and Leave returns it.
    int yes;
    // Once set, Answer ignores further keys and Frame starts counting fadeOut.
    int confirmed;
    int fadeOut;      // frames of fading out so far
} cs;

// Packs into the 16-bit 5-6-5 layout, so red and blue run 0 to 31 and green 0 to 63.
static inline int Rgb(int r, int g, int b)
{
    return r << 11 | g << 5 | b;
}

// The slot's player, but only if it exists and is enabled; otherwise null.
static Player *Present(int slot)
{
    Player *pl = PlayerSlotGet(slot);
    return pl && pl->enabled ? pl : nullptr;
}

static void Pose(Player *pl)
{
    PlayerRoundInit(pl);
    PlayerStateSet(pl, CONTINUE_STATE);
}

void ContinueScreenEnter()
{
    // Presses still queued from the match are dropped here, so they cannot answer the question.
    if (disp.gameBuf)
        VbufTargetSet(disp.gameBuf, 0);
    TimerSpeedSet(60);
    KbllFlush();
    JoyUpdate();
    JoyEventClear();
    InputStateRefresh();
    InputEventFlush();
    MatchRoundReset();
    BGTick(gv->stageBg);
    DispFrameSkipReset();

    // Zeroing also resets frame and fadeOut, which the fade-in and the end test depend on.
    cs = {};
    cs.yes = 1;
    int human = gv->arcadeSide ? gv->arcadeSide : gv->survivalSide;
    // Any value but 2 means side 1, so a mode with neither side set (0) uses slot 1.
    cs.side = human == 2 ? 2 : 1;
    cs.loser = Present(cs.side);
    // The partner sits two slots above the human side, e.g. slot 3 for side 1.
    cs.partner = Present(cs.side + 2);
    // Without a loser nothing is posed. Frames still run because Run and Draw skip null players.
    if (!cs.loser)
        return;
    Pose(cs.loser);
    float centre = gv->cameraX + (float)SCREEN_HALF_WIDTH;
    cs.loser->posX = centre;
    // The two stand on either side of the centre. With facing 1 and a centre of 260, the partner
    // goes to 260 + gap and the loser to 260 - gap. The partner is turned if needed so the two
    // face each other.
    if (cs.partner) {
        Pose(cs.partner);
        int facing = cs.loser->facing;
        cs.partner->posX = centre + (float)(facing * CONTINUE_PARTNER_GAP);
        if (cs.partner->facing == facing)
            PlayerTurn(cs.partner);
        cs.loser->posX = centre - (float)(facing * CONTINUE_PARTNER_GAP);
    }
}

// Input of the human side's controls, or of either side's when the mode
// names the same side for both its settings.
static bool SideCounts(int configIndex)
{
    // For side 2 only configuration index 1 counts, unless both mode settings name the same side.
    return configIndex == cs.side - 1 || gv->arcadeSide == gv->survivalSide;
}

static void Answer()
{
    // Pending checks only: an empty ring must never hold the frame up.
    JoyUpdate();
    // The queues are read every frame, even after the answer is confirmed, so they keep draining.
    int key = ScreenKeyEventRead();
    if (JoyEventPending())
        JoyEventRead();
    // The Enter of Alt+Enter confirms nothing.
    int ev = ScreenInputEventRead();
    if (cs.confirmed)
        return;
    if (ev && !(ev & INPUT_RELEASE)) {
        int index = -1;
        int bits = KeyConfigFind(gv->playKeys, 2, ev, &index);
        if (bits && SideCounts(index)) {
            // Left is tested before right, so a key carrying both bits picks Yes.
            if (bits & BIT_LEFT)
                cs.yes = 1;
            else if (bits & BIT_RIGHT)
                cs.yes = 0;
            else if (bits & BITS_CONFIRM)
                cs.confirmed = 1;
        }
    }
    // Esc is tested last, so it overrides a Yes confirmed by a key in the same frame.
    if (key == KEY_ESCAPE) {
        cs.yes = 0;
        cs.confirmed = 1;
    }
}

static void Run(Player *pl)
{
    if (!pl)
        return;
    PlayerStateRun(pl);
    // The animation does not advance while the player is in hit pause.
    if (pl->anim && pl->state.hitPauseTime <= 0)
        AnimObjTick(pl->anim);
}

static void Draw()
{
    // The drawing order decides what covers what: background, shadows, anim layer 2, fighters,
    // draw list, background layer 1, anim layer 1, then the text.
    StageBgDraw();
    ShadowSettings shadow = {gv->stageShadowColour, gv->stageShadowIntensity, gv->stageShadowYScale,
                             gv->stageShadowFadeLow, gv->stageShadowFadeHigh};
    for (Player *pl : {cs.loser, cs.partner})
        if (pl && pl->visible)
            PlayerShadowDraw(pl, &shadow, gv->stageReflect, 1.0f);
    if (gv->animList)
        AnimListDrawMaskedZoom(gv->animList, 2, -gv->cameraXi, -gv->cameraYi, 1.0f);
    for (Player *pl : {cs.loser, cs.partner})
        if (pl && pl->visible)
            PlayerDraw(pl, 1.0f);
    if (gv->drawList)
        DrawListDraw(gv->drawList);
    BGDrawLayer(gv->stageBg, 1);
    if (gv->animList)
        AnimListDrawMaskedZoom(gv->animList, 1, -gv->cameraXi, -gv->cameraYi, 1.0f);

    const Font *font = gv->sysFont[1];
    if (!font)
        return;
    const int white = Rgb(31, 63, 31), grey = Rgb(16, 32, 16);
    // Each string is drawn first in colour 0, one pixel down and right, as a shadow, then in its
    // colour.
    FontDrawTextC("Continue?", font, 160, 41, 0);
    FontDrawTextC("Continue?", font, 159, 40, white);
    FontDrawTextR("Yes", font, 150, 61, 0);
    FontDrawTextR("Yes", font, 149, 60, cs.yes ? white : grey);
    FontDrawTextL("No", font, 170, 61, 0);
    FontDrawTextL("No", font, 169, 60, cs.yes ? grey : white);
}

int ContinueScreenFrame()
{
    // Confirmation happens in Answer, later in the frame, so fadeOut reaches 1 only on the next
    // frame.
    if (cs.confirmed)
        cs.fadeOut++;
    if (gv->drawList)
        DrawListClear(gv->drawList);
    Answer();
    // The match's music, paused by the loss, keeps being serviced.
    BGMUpdate(&gv->stageBgm);
    if (!gv->paused)
        PalListFxReset();
    Run(cs.loser);
    Run(cs.partner);
    if (gv->animList)
        AnimListTick(gv->animList);
    // From the second frame on, applies a multiply of 128 per channel to the groups chosen by the
    // all-ones mask.
    if (cs.frame > 0)
        PalFxGroupMul(PalGroupMaskMake(0xFFFFFFFFu, 0), 128, 128, 128);
    // The fade-in rises by 32 per frame, e.g. 128 on frame 4. The fade-out falls the same way:
    // with CONTINUE_FADE_FRAMES 8 and fadeOut 2 the level is 192.
    int level = cs.frame < CONTINUE_FADE_FRAMES ? 32 * cs.frame : 256;
    if (cs.confirmed && cs.fadeOut > 0)
        level = (CONTINUE_FADE_FRAMES - cs.fadeOut) * 32;
    PalFxGlobalMulSet(level, level, level);

    // The skip flag is read before presenting, so the same flag decides both drawing and saving
    // the palette.
    int skipped = disp.skipFrame;
    if (!skipped && vbufTarget.pixels) {
        PalFxGlobalCommit();
        Draw();
    }
    GameLoopFramePresent();
    if (!skipped)
        PalFxGlobalSave();
    DispFrameSkipUpdate();
    cs.frame++;
    // Returns 0 only after the fade-out has run its full CONTINUE_FADE_FRAMES frames.
    return !(cs.confirmed && cs.fadeOut >= CONTINUE_FADE_FRAMES);
}

int ContinueScreenAnswer()
{
    return cs.yes;
}

int ContinueScreenLeave()
{
    DispFrameSkipReset();
    // Player persistence is cleared whatever the answer.
    PlayerPersistClearAll();
    // This only sets continueChosen and never clears it.
    if (cs.yes)
        gv->continueChosen = 1;
    return cs.yes;
}

int ContinueScreen()
{
    ContinueScreenEnter();
    while (ContinueScreenFrame()) {
    }
    return ContinueScreenLeave();
}
