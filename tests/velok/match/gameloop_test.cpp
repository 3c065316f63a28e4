/*
 * Drives the match game loop through Frame, GameLoopFrame and GameLoopRun, and checks what each
 * frame ticks, draws and presents. Each test starts from the Loop fixture's fight in progress. It
 * sets fields on gv, disp and the players directly, runs frames, and reads the results back from
 * GameLoopCountersGet, canvas pixels or player state. The cases cover slow motion, frame skipping,
 * speed and stress tests, Pause against SuperPause, palette effects, the paused box, key
 * buffering, round endings, shake, colour fill and shutter, state and hit order, projectiles,
 * explods, music and precaching.
 */
#include "velok/match/gameloop.h"

#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "kit/fontkit.h"
#include "kit/sprkit.h"
#include "lib/disp.h"
#include "lib/input-lb.h"
#include "lib/kbll-lib.h"
#include "lib/pal.h"
#include "lib/timer.h"
#include "lib/font.h"
#include "support/bgmkit.h"
#include "support/fieldkit.h"
#include "support/pixkit.h"
#include "support/testkit.h"
#include "lib/anim-lib.h"
#include "lib/array.h"
#include "lib/libbase.h"
#include "lib/txtparse.h"
#include "support/precachekit.h"
#include "support/roundkit.h"
#include "platform/pthreads.h"
#include "velok/match/match.h"
#include "velok/player/precache.h"
#include "velok/player/chardef.h"
#include "velok/player/keybuf.h"
#include "velok/core/pal.h"
#include "velok/match/round.h"
#include "velok/player/explod.h"
#include "velok/script/sc-hitdef.h"
#include "velok/player/afterimg.h"
#include "velok/player/proj.h"

namespace {

// Builds on RoundField, which supplies the players, gv, Pixel and Frame, and adds two palettes
// that the pause and tint tests register with the palette list.
class Loop : public RoundField {
protected:
    void SetUp() override
    {
        RoundField::SetUp();
        // Every test starts in match mode; tests that need another mode enter it or leave this one
        // themselves.
        GameLoopEnter(GAMELOOP_MATCH);
        // A fight in progress that nothing ends.
        StateAt(2, 10);
        // Each palette gets 256 entries and starts unregistered; only tests that call PalListAdd
        // put it in the list.
        for (Palette &p : pals)
            PalInit(&p, 256, nullptr, 1);
    }
    void TearDown() override
    {
        // The list is emptied first so that it holds no pointer into palettes that are freed on
        // the next lines.
        PalListFree();
        for (Palette &p : pals)
            PalFree(&p);
        RoundField::TearDown();
    }
    // The counters run from the fixture's start unless GameLoopCountersReset clears them, as the
    // slow-motion cases do for each rate.
    const GameLoopCounters &C() { return *GameLoopCountersGet(); }
    Palette pals[2];
};

} // namespace

TEST_F(Loop, SlowMotionRunsOneTickInOnePlusRateOver100Frames)
{
    // Each case gives a slow-motion rate, the ticks expected in 30 frames and the first frames
    // that tick. Rate 500 ticks once every 1 + 500/100 = 6 frames, so 30 / 6 = 5 ticks, at frames
    // 5, 11 and on; rate 0 ticks every frame.
    struct Case {
        int rate;
        int ticksIn30;
        std::vector<int> firstTicks;  // frames (from 1) whose tick runs
    } cases[] = {
        {500, 5, {5, 11}},
        {100, 15, {1, 3, 5}},
        {50, 20, {1, 2, 4, 5}},
        {25, 24, {1, 2, 3, 4, 6}},
        {0, 30, {1, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rate);
        GameLoopCountersReset();
        // The accumulator starts equal to the rate, and a slowTime of 1000 keeps slow motion on
        // well past the 30 frames measured.
        gv->slowRate = gv->slowAccum = c.rate;
        gv->slowTime = 1000;
        std::vector<int> ticked;
        for (int f = 1; f <= 30; f++) {
            int before = C().ticks;
            ASSERT_EQ(Frame(), 1);
            if (C().ticks != before)
                ticked.push_back(f);
        }
        EXPECT_EQ(C().ticks, c.ticksIn30);
        // Only the leading ticked frames are compared, as many as the case lists.
        EXPECT_EQ(std::vector<int>(ticked.begin(), ticked.begin() + c.firstTicks.size()), c.firstTicks);
        EXPECT_EQ(C().drawn, 30) << "every frame is drawn in slow motion";
        EXPECT_EQ(C().presented, 30);
    }
}

TEST_F(Loop, SkippedFramesStillRunTheirSimulation)
{
    // A frameSkip of 2 draws one frame in three, so frames 1, 4, 7 and on are drawn, 10 of 30. The
    // shutter is switched on with a step of 1 to show that its movement does not depend on
    // drawing.
    disp.frameSkip = 2;
    gv->shutterOn = 1;
    gv->shutterStep = 1;
    int tick = gv->round.tick;
    std::vector<int> drawnAt;
    for (int f = 1; f <= 30; f++) {
        int before = C().drawn;
        Frame();
        if (C().drawn != before)
            drawnAt.push_back(f);
    }
    EXPECT_EQ(C().ticks, 30);
    EXPECT_EQ(gv->round.tick, tick + 30);
    EXPECT_EQ(gv->gameTick, 30);
    EXPECT_EQ(gv->shutterHeight, 30) << "the shutter moves in skipped frames too";
    EXPECT_EQ(C().drawn, 10);
    EXPECT_EQ(std::vector<int>(drawnAt.begin(), drawnAt.begin() + 3), (std::vector<int>{1, 4, 7}));
    EXPECT_EQ(C().presented, 30) << "the present step itself honours the skip";
}

TEST_F(Loop, SpeedTestRunsUnthrottledWithDrawingAllButOff)
{
    // Speed-test mode sets frameSkip to 2000 and turns noFrameWait on, so frames neither draw nor
    // wait. gameTick starts two short of the 10000 at which the run ends.
    gv->speedTest = 1;
    gv->gameTick = 9998;
    EXPECT_EQ(GameLoopFrame(), 1) << "no frame is due, and none is waited for";
    EXPECT_EQ(disp.frameSkip, 2000);
    EXPECT_EQ(disp.noFrameWait, 1);
    GameLoopFrame();
    // The two running calls from 9998 bring the loop to tick 10000, so this third call returns 0.
    EXPECT_EQ(GameLoopFrame(), 0) << "ends at tick 10000";

    gv->speedTest = 0;
    // A stress test of 3 sets frameSkip to that count and also turns frame waiting off.
    gv->stressTest = 3;
    disp.noFrameWait = 0;
    GameLoopFrame();
    EXPECT_EQ(disp.frameSkip, 3);
    EXPECT_EQ(disp.noFrameWait, 1);
}

TEST_F(Loop, SuperPauseWinsOverPause)
{
    // pause[0] is the Pause and pause[1] the SuperPause, as the move-time comments below show. The
    // SuperPause, although shorter, is the one made active.
    gv->pause[0].time = 10;
    gv->pause[1].time = 5;
    gv->pause[1].darken = 1;
    gv->pause[1].groups = PalGroupMaskMake(1, 1);
    // pals[0] sits in the background group and pals[1] in the group named by the SuperPause's
    // groups mask, so each is darkened by a different amount.
    PalListAdd(&pals[0], PalGroupMaskMake(PAL_GROUP_BG, 0));
    PalListAdd(&pals[1], PalGroupMaskMake(1, 1));
    P(1)->pauseMoveTime[0] = 5;  // moves in a Pause only
    P(2)->pauseMoveTime[1] = 5;  // moves in a SuperPause
    P(1)->assertFlags[0] = P(2)->assertFlags[0] = 1;

    Frame();
    // The tick takes the SuperPause from 5 to 4 and leaves the Pause's 10 untouched.
    EXPECT_EQ(gv->activePause, 1);
    EXPECT_EQ(gv->pause[1].time, 4);
    EXPECT_EQ(gv->pause[0].time, 10);
    EXPECT_EQ(P(1)->assertFlags[0], 1) << "frozen by the SuperPause: its flags stay";
    EXPECT_EQ(P(2)->assertFlags[0], 0);
    // The background palette is multiplied down to 80 red and 128 blue, and the named group to 128
    // red and 192 blue, against the 256 that means no change.
    EXPECT_EQ(pals[0].fx.mulR, 80);
    EXPECT_EQ(pals[0].fx.mulB, 128);
    EXPECT_EQ(pals[1].fx.mulR, 128);
    EXPECT_EQ(pals[1].fx.mulB, 192);

    // The pause's time does not run down in held-back slow-motion frames.
    gv->slowRate = gv->slowAccum = 500;
    gv->slowTime = 100;
    Frame();
    EXPECT_EQ(gv->pause[1].time, 4);

    // Four normal frames bring the SuperPause from 4 to 0. One frame more lets the Pause, still at
    // 10, become active again.
    gv->slowRate = gv->slowAccum = gv->slowTime = 0;
    for (int i = 0; i < 4; i++)
        Frame();
    EXPECT_EQ(gv->pause[1].time, 0);
    EXPECT_EQ(pals[0].fx.mulR, 256) << "the darkening ends with the time";
    Frame();
    EXPECT_EQ(gv->activePause, 0) << "the Pause shows again";
}

TEST_F(Loop, EachPlayersEffectTintsHowItIsDrawn)
{
    // Both players show the same colour at the top of the screen: P1 at
    // column 104, P2 at column 216.
    Frame();
    // P1 and P2 are drawn in the same colour at these two points of row 1, so a change at column
    // 216 can only come from P2's effect.
    uint16_t plain = Pixel(104, 1);
    ASSERT_NE(plain, 0);
    ASSERT_EQ(Pixel(216, 1), plain);
    // Red + 64 is 8 more in the five red bits of these dark colours.
    uint16_t lit = (uint16_t)(plain + (8 << 11));
    PalFxInit(&P(2)->palFx);
    P(2)->palFx.time = 4;
    P(2)->palFx.addR = 64;
    // A player whose mask is empty has no palettes: its effect is not run.
    P(3)->palMask = PalGroupMask{};
    // Enabling slot 3 and raising enabledCount and enabledLast to 3 brings it into the loop's
    // player range. Its effect is then skipped because of its empty mask, not because it is out of
    // range.
    PlayerEnableSet(3, 1);
    gv->enabledCount = 3;
    gv->enabledLast = 3;
    PalFxInit(&P(3)->palFx);
    P(3)->palFx.time = 4;

    Frame();
    EXPECT_EQ(Pixel(216, 1), lit);
    EXPECT_EQ(Pixel(104, 1), plain);
    // The effect's counter rises by one for each tick it runs; P3's stays 0 because its effect
    // never ran.
    EXPECT_EQ(P(2)->palFx.counter, 1);
    EXPECT_EQ(P(3)->palFx.counter, 0);

    // In a SuperPause the effect still shows, and runs on only for a player
    // that moves during it.
    gv->pause[1].time = 5;
    // While the SuperPause freezes P2, its counter stays at 1 and the tint is still drawn. Once P2
    // has SuperPause move time, its effect runs again and the counter reaches 2.
    Frame();
    EXPECT_EQ(Pixel(216, 1), lit);
    EXPECT_EQ(P(2)->palFx.counter, 1);
    P(2)->pauseMoveTime[1] = 5;
    Frame();
    EXPECT_EQ(P(2)->palFx.counter, 2);

    gv->pause[1].time = 0;
    Frame();
    Frame();
    // Two more ticks take the counter to 4, the effect's time, and the frame after that draws the
    // plain colour again.
    EXPECT_EQ(P(2)->palFx.counter, 4);
    EXPECT_EQ(Pixel(216, 1), lit);
    Frame();
    EXPECT_EQ(Pixel(216, 1), plain) << "over after its time";
}

TEST_F(Loop, PausedFramesDrawThePausedBoxButRunNoTick)
{
    // KbllPauseSet puts the game into the paused state that the rest of this test reads back
    // through counters and pixels.
    KbllPauseSet(1);
    gv->envColorTime = 5;  // a green frame under the box
    gv->envColor = Rgb565(0, 63, 0);
    int tick = gv->gameTick;
    // A press and a release of key 5 are pushed; the paused frame still takes them out of the
    // system key queue, which ends empty.
    InputEventPush(5);
    InputEventPush(5 | INPUT_RELEASE);
    ASSERT_EQ(Frame(), 1);
    EXPECT_EQ(C().ticks, 0);
    EXPECT_EQ(gv->gameTick, tick) << "paused frames are not counted";
    EXPECT_EQ(gv->round.tick, 10);
    EXPECT_TRUE(IntQueueIsEmpty(gv->sysKeyQueue));
    EXPECT_EQ(C().drawn, 1);
    EXPECT_EQ(C().presented, 1);
    // The box's border, its inside and the halved green frame are checked at points around its
    // top-left and bottom-right corners. The pixel at 132,8 lies just outside the box and keeps
    // the full green fill.
    EXPECT_EQ(Pixel(133, 8), Rgb565(16, 20, 10));
    EXPECT_EQ(Pixel(185, 27), Rgb565(16, 20, 10));
    EXPECT_EQ(Pixel(134, 9), Rgb565(30, 48, 24));
    EXPECT_EQ(Pixel(140, 12), Rgb565(3, 31, 0)) << "red 3 added to the halved frame";
    EXPECT_EQ(Pixel(132, 8), Rgb565(0, 63, 0));
    EXPECT_EQ(gv->envColorTime, 5) << "the fill's time stands while paused";

    // Unpausing lets the next frame tick once and count in gameTick.
    KbllPauseSet(0);
    Frame();
    EXPECT_EQ(C().ticks, 1);
    EXPECT_EQ(gv->gameTick, tick + 1);
}

TEST_F(Loop, PausedTextInTheSecondSystemFont)
{
    // Glyphs 3 wide and 5 high for the letters of "PAUSED", one pixel apart.
    FntSpec spec;
    // A strip of six 3 by 5 glyphs becomes a font whose size, spacing and colour count come from
    // the lines below. It is installed as the second system font, which the paused box uses for
    // its text.
    spec.pcx = PcxBytes(FntGlyphStrip({3}, 5, 200));
    spec.text = FntDefText({"size = 4,5", "spacing = 1,2", "colors = 1"},
                           {"P 0 3", "A 0 3", "U 0 3", "S 0 3", "E 0 3", "D 0 3"});
    WriteFileText("f.fnt", FntBytes(spec));
    gv->sysFont[1] = FontLoad("f.fnt");
    ASSERT_NE(gv->sysFont[1], nullptr);
    KbllPauseSet(1);
    Frame();
    const uint16_t white = Rgb565(31, 63, 31);
    int whites = 0, left = 320, bottom = 0;
    for (int y = 0; y < 40; y++)
        for (int x = 100; x < 220; x++)
            if (Pixel(x, y) == white) {
                whites++;
                left = std::min(left, x);
                bottom = std::max(bottom, y);
            }
    // Six glyphs with 14 white pixels each are expected, with the text's left edge at x 142 and
    // its lowest lit row at y 20.
    EXPECT_EQ(whites, 6 * (3 * 5 - 1));
    EXPECT_EQ(left, 142);
    EXPECT_EQ(bottom, 20);
    FontFree(gv->sysFont[1]);
    gv->sysFont[1] = nullptr;
}

TEST_F(Loop, OnlyKeyReleasesReachTheKeyBuffersWhilePaused)
{
    // Key 30 maps to A and key 31 to the button after it, and both players share the same
    // configuration.
    KeyConfig keys{};
    keys.key[KEYBUF_A] = 30;
    keys.key[KEYBUF_A + 1] = 31;
    P(1)->keyConfig = &keys;
    P(2)->keyConfig = &keys;
    // P2 is AI controlled, so the same press reaches only P1's buffer.
    P(2)->aiControlled = 1;

    InputEventPush(30);
    Frame();
    EXPECT_EQ(P(1)->keyBuf.held[KEYBUF_A], 1);
    EXPECT_EQ(P(2)->keyBuf.held[KEYBUF_A], 0) << "AI players take no keys";

    KbllPauseSet(1);
    // While paused, the release of 30 passes to the buffer but the press of 31 is dropped.
    InputEventPush(30 | INPUT_RELEASE);
    InputEventPush(31);
    Frame();
    EXPECT_EQ(P(1)->keyBuf.held[KEYBUF_A], 0) << "the release passes: A is not held after the pause";
    EXPECT_EQ(P(1)->keyBuf.held[KEYBUF_A + 1], 0) << "the press was dropped";
    // The buffer then holds exactly one event, A's release, and a further pop gives 0 for empty.
    EXPECT_EQ(KeyBufPop(&P(1)->keyBuf), KEYBUF_A | KEYBUF_RELEASE);
    EXPECT_EQ(KeyBufPop(&P(1)->keyBuf), 0);
}

TEST_F(Loop, RoundEndingTickDrawsAndPresentsNothing)
{
    // The round is placed in state 4 at its over time, with winner 1, two wins on side 1 and the
    // win already counted. That makes this the tick that ends the match.
    StateAt(4, gv->overTime);
    gv->round.winner = 1;
    gv->round.wins[0] = 2;
    gv->round.counted = 1;
    int tick = gv->gameTick;
    // The ending tick returns 0 without drawing or presenting, and gameTick keeps its value.
    EXPECT_EQ(Frame(), 0) << "the match is over";
    EXPECT_EQ(C().drawn, 0);
    EXPECT_EQ(C().presented, 0);
    EXPECT_EQ(gv->gameTick, tick);
    EXPECT_EQ(gv->round.matchOver, 1);

    // Leaving sets the loop mode back to 0.
    GameLoopLeave();
    EXPECT_EQ(gv->gameLoopMode, 0);
}

TEST_F(Loop, ScreenShakeMovesTheViewAndStops)
{
    // Three ticks of shake with this frequency, amplitude and starting phase move the view by -6,
    // then -3, then 0 once shakeTime is spent, and the counter is reset to 0.
    gv->shakeTime = 3;
    gv->shakeFreq = 60.0f;
    gv->shakeAmpl = -6.0f;
    gv->shakePhase = 90.0f;
    std::vector<int> ys;
    for (int i = 0; i < 3; i++) {
        Frame();
        ys.push_back(gv->shakeY);
    }
    EXPECT_EQ(ys[0], -6);
    EXPECT_EQ(ys[1], -3);
    EXPECT_EQ(ys[2], 0) << "stopped after its time";
    EXPECT_EQ(gv->shakeTime, 0);
    EXPECT_EQ(gv->shakeCounter, 0);
}

TEST_F(Loop, ColourFillAndShutterBands)
{
    // A colour fill lasting 2 frames covers the whole 320 by 240 screen and counts down by one per
    // frame.
    gv->envColorTime = 2;
    gv->envColor = Rgb565(0, 63, 0);
    Frame();
    EXPECT_EQ(Pixel(0, 0), Rgb565(0, 63, 0));
    EXPECT_EQ(Pixel(319, 239), Rgb565(0, 63, 0));
    EXPECT_EQ(gv->envColorTime, 1);
    Frame();
    EXPECT_EQ(gv->envColorTime, 0);

    // At shutter height 100 the top band covers rows 0 to 99 and the bottom band rows 140 to 239,
    // with the fill between. After drawing, the height grows by the step to 110.
    gv->shutterOn = 1;
    gv->shutterHeight = 100;
    gv->shutterStep = 10;
    gv->envColorTime = 1;
    Frame();
    EXPECT_EQ(Pixel(5, 99), 0) << "top band";
    EXPECT_EQ(Pixel(5, 100), Rgb565(0, 63, 0));
    EXPECT_EQ(Pixel(5, 140), 0) << "bottom band";
    EXPECT_EQ(Pixel(5, 139), Rgb565(0, 63, 0));
    EXPECT_EQ(gv->shutterHeight, 110);
    // Two more steps give 130, past half of the 240 rows, and the shutter switches itself off.
    Frame();
    Frame();
    EXPECT_EQ(gv->shutterHeight, 130);
    EXPECT_EQ(gv->shutterOn, 0) << "closed past half the height";

    gv->shutterOn = 1;
    // A negative step opens the shutter: each frame takes 50, so 70 and 20 keep it on, and the
    // third frame reaches -30, below 0, which switches it off.
    gv->shutterStep = -50;
    gv->shutterHeight = 120;
    Frame();
    Frame();
    EXPECT_EQ(gv->shutterOn, 1);
    Frame();
    EXPECT_EQ(gv->shutterOn, 0) << "opened below 0";
}

TEST_F(Loop, SceneRunsToItsEndThroughTheWholeLoop)
{
    // A win screen of 2 fade-in, 2 hold and 2 fade-out ticks is run to its end by GameLoopRun.
    // That takes 7 frames here, each of them presented.
    gv->winScreen.fadeInTime = 2;
    gv->winScreen.holdTime = 2;
    gv->winScreen.fadeOutTime = 2;
    gv->round.matchOver = 1;  // scenes do not end with the match
    // Frame waiting is off, so the scene runs without real-time delays.
    disp.noFrameWait = 1;
    EXPECT_EQ(GameLoopRun(GAMELOOP_WIN_SCREEN), 1);
    EXPECT_EQ(gv->gameLoopMode, 0);
    EXPECT_EQ(gv->quit, 1);
    EXPECT_EQ(C().frames, 7);
    EXPECT_EQ(C().presented, 7);
    EXPECT_EQ(PalFxGlobalGet()->cur.mulR, 256) << "the global effect is reset on leaving";
}

TEST_F(Loop, AnimationsAdvanceOnlyForPlayersThatRun)
{
    // Slot 3 is enabled but frozen, while P2 sits in a hit pause of 3 ticks.
    PlayerEnableSet(3, 1);
    P(2)->state.hitPauseTime = 3;
    P(3)->frozen = 1;
    // Sized 4 so that slot numbers 1 to 3 index it directly.
    int start[4];
    for (int slot = 1; slot <= 3; slot++)
        start[slot] = AnimObjTime(P(slot)->anim);
    Frame();
    Frame();
    EXPECT_EQ(AnimObjTime(P(1)->anim), start[1] + 2);
    EXPECT_EQ(AnimObjTime(P(2)->anim), start[2]) << "in hit pause";
    EXPECT_EQ(AnimObjTime(P(3)->anim), start[3]) << "frozen";
    // P1 has no Pause move time, so a Pause also stops its animation.
    gv->pause[0].time = 5;
    Frame();
    EXPECT_EQ(AnimObjTime(P(1)->anim), start[1] + 2) << "not moving during the Pause";
}

TEST_F(Loop, StatesRunOncePerTickForPlayersThatRun)
{
    // gameTick is set to 100 so that a lastRunTick of 100 marks a player as already run in this
    // tick.
    gv->gameTick = 100;
    PlayerEnableSet(3, 1);
    PlayerEnableSet(4, 1);
    for (int slot = 1; slot <= 4; slot++)
        P(slot)->state.hitPauseTime = 5;  // a state run counts it down
    P(1)->lastRunTick = 100;              // already run in this tick
    P(2)->state.moveType = 1;             // attackers run first, and once
    P(4)->frozen = 1;
    // In one frame P1 is skipped as already run, P2 and P3 count down from 5 to 4, and P4 stays
    // frozen. P2's lastRunTick is stamped 100, and only players that ran get runFlag.
    Frame();
    EXPECT_EQ(P(1)->state.hitPauseTime, 5);
    EXPECT_EQ(P(2)->state.hitPauseTime, 4);
    EXPECT_EQ(P(3)->state.hitPauseTime, 4);
    EXPECT_EQ(P(4)->state.hitPauseTime, 5) << "frozen";
    EXPECT_EQ(P(2)->lastRunTick, 100);
    EXPECT_EQ(P(3)->runFlag, 1);
    EXPECT_EQ(P(4)->runFlag, 0);

    // During a Pause only players with move time left run.
    gv->pause[0].time = 10;
    // Only P3 has Pause move time, so the next frame takes P3 from 4 to 3 and leaves P2 at 4.
    P(3)->pauseMoveTime[0] = 4;
    Frame();
    EXPECT_EQ(P(2)->state.hitPauseTime, 4);
    EXPECT_EQ(P(3)->state.hitPauseTime, 3);
}

// A Width controller's edge of 2147483647, a player-type helper 2147483647
// wide and a stage whose shadow fade range and reflection span the int range
// go through whole ticks and drawn frames with the collision display on:
// widths, edges and bands are summed wide and saturate, so nothing overflows.
TEST_F(Loop, WidthsSizesAndShadowBandsAtTheIntEndsRunThroughFrames)
{
    // The field character's state file gets two extra controllers in Statedef -2: a Width at the
    // int maximum, and a player-type helper, made when none exists, whose ground sizes are the int
    // maximum.
    CharKit kit = FieldKitChar();
    const std::string extra = "[State -2, width]\ntype = Width\ntrigger1 = 1\nedge = 2147483647, 0\n"
                              "player = 2147483647, 2147483647\n"
                              "[State -2, helper]\ntype = Helper\ntrigger1 = !IsHelper && !NumHelper\n"
                              "helpertype = player\nstateno = 0\nsize.ground.back = 2147483647\n"
                              "size.ground.front = 2147483647\n";
    // The insertion point lies just past the 14-character "[Statedef -2]\n" header.
    kit.cns.insert(kit.cns.find("[Statedef -2]\n") + 14, extra);
    Field(2, kit);
    for (int slot = 5; slot <= 6; slot++) {  // helper records, as a match makes them
        Player *h = PlayerNew(nullptr);
        ASSERT_NE(h, nullptr);
        h->slot = slot;
        gv->players[slot] = h;
    }
    // Shadows are drawn with intensity, fade range and reflection at the int ends, and collision
    // boxes are shown, so the drawing paths also see the extreme sizes.
    gv->cfg.engine.drawShadows = 1;
    gv->stageShadowIntensity = INT_MAX;
    gv->stageShadowFadeLow = INT_MIN;
    gv->stageShadowFadeHigh = INT_MAX;
    gv->stageReflect = INT_MAX;
    gv->clsnDisplay = 1;
    for (int i = 0; i < 20; i++)
        Frame();
    EXPECT_EQ(P(1)->widthEdgeFront, INT_MAX);
    const Player *helper = nullptr;
    // The helper is found by scanning the slots past the four players, up to playerSlotCount.
    for (int slot = 5; slot <= gv->playerSlotCount; slot++)
        if (P(slot) && P(slot)->enabled && P(slot)->isHelper)
            helper = P(slot);
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->consts.groundBack, INT_MAX);
    // Player 1 is kept its whole right width (saturated) from the screen's right edge.
    EXPECT_FLOAT_EQ(P(1)->posX, (float)((long long)P(1)->screenRight - INT_MAX));
}

TEST_F(Loop, OpponentsAreFoundEachTickAndTheLastOneKept)
{
    // Both opponents are cleared and must be found again by the next tick. lastOpponent takes the
    // previous tick's opponent, so it is still null after the first frame and P2 after the second.
    P(1)->opponent = P(2)->opponent = nullptr;
    Frame();
    EXPECT_EQ(P(1)->opponent, P(2));
    EXPECT_EQ(P(2)->opponent, P(1));
    EXPECT_EQ(P(1)->lastOpponent, nullptr);
    Frame();
    EXPECT_EQ(P(1)->lastOpponent, P(2));
    // With P2 disabled, P1 finds no opponent, and lastOpponent stays cleared because a disabled
    // player is not kept.
    PlayerEnableSet(2, 0);
    P(1)->lastOpponent = nullptr;
    Frame();
    EXPECT_EQ(P(1)->opponent, nullptr);
    EXPECT_EQ(P(1)->lastOpponent, nullptr) << "a disabled opponent is not kept";
}

TEST_F(Loop, HitDetectionRunsAfterTheStateRunsOfTheTick)
{
    // Action 0 has only a body box; action 200 adds an attack box from x 0 to 40, so a victim
    // standing 30 to the right is inside its reach.
    WriteFileText("t.air", AirAction(0, {"Clsn2Default: 1", " Clsn2[0] = -10,-60,10,0", AirElemLine(0, 0, 0, 0, -1)}) +
                               AirAction(200, {"Clsn2Default: 1", " Clsn2[0] = -10,-60,10,0", "Clsn1: 1",
                                               " Clsn1[0] = 0,-50,40,-30", AirElemLine(0, 0, 0, 0, -1)}));
    AnimSet *actions = AnimLoadFile("t.air");
    ASSERT_NE(actions, nullptr);
    // A HitDef with attr S, NA and damage 30 is parsed from its own state group on behalf of P1.
    WriteFileText("hd.cns", "[State 200, a]\nattr = S, NA\ndamage = 30\n");
    TxtParseFile *f = TxtParseOpen("hd.cns");
    ASSERT_NE(f, nullptr);
    ASSERT_GE(TxtParseGroupSet(f, "State 200, a"), 0);
    HitDefParams params{};
    ASSERT_EQ(SCtrlHitDefParse(f, &params, P(1)), 1);
    TxtParseClose(f);

    // Both play the boxed actions, P2 within the reach of P1's attack.
    for (int slot = 1; slot <= 2; slot++) {
        Player *p = P(slot);
        p->animOverride = actions;
        p->anim->set = actions;
        // P1 plays the attack action 200 and P2 the body action 0.
        AnimObjChangeAction(p->anim, 0, slot == 1 ? 200 : 0);
        p->posX = slot == 1 ? 0.0f : 30.0f;
        p->state.time = 5;  // well inside the attack state
    }
    P(1)->state.moveType = 1;
    // The HitDef is active before the frame and P1 is attacking, so the frame's hit detection
    // finds P1's attack box over P2's body.
    SCtrlHitDefApply(&params, P(1), 0);
    Frame();
    // The hit puts P2 into get-hit state 5000 with P1 as its last hitter, and the 30 damage waits
    // as pendingDamage.
    EXPECT_EQ(P(2)->state.moveType, 2);
    EXPECT_EQ(P(2)->state.stateNo, 5000);
    EXPECT_EQ(P(2)->getHit.lastHitter, P(1));
    EXPECT_EQ(P(2)->pendingDamage, 30);
    Frame();
    EXPECT_EQ(P(2)->life, 970) << "taken at the victim's next state run";

    // The players' own animation set is put back, so later frames and teardown see the field's
    // anims.
    for (int slot = 1; slot <= 2; slot++) {
        P(slot)->animOverride = nullptr;
        P(slot)->anim->set = cd->anims;
    }
    SCtrlHitDefFree(&params);
    AnimSetFree(actions);
}

TEST_F(Loop, PausesMoveOnlyThePlayersAndProjectilesWithMoveTimeLeft)
{
    // P1 throws a projectile and then pauses the game for 6 ticks, moving on
    // itself for 3; the projectile moves while it is no older than 1 tick
    // and its owner runs.
    SCtrl *proj = Ctrl("type = Projectile\npostype = left\noffset = 160, -20\nvelocity = 2, 0\nsupermovetime = 1");
    SCtrl *super = Ctrl("type = SuperPause\ntime = 6\nmovetime = 3\nanim = -1");
    ASSERT_NE(proj, nullptr);
    ASSERT_NE(super, nullptr);
    Apply(P(1), proj);
    Apply(P(1), super);
    // Each player's var[2] is read before and after, and the difference is taken as the number of
    // its state runs over the frames.
    int runs1 = P(1)->var[2], runs2 = P(2)->var[2];
    Projectile *p = ProjListAt(P(1)->projList, 0);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 6; i++)
        Frame();
    // Over the 6 paused ticks P1 runs for its 3 ticks of move time and P2 not at all. The
    // projectile moves for two ticks at velocity 2, from 160 to 164.
    EXPECT_EQ(P(1)->var[2] - runs1, 3);
    EXPECT_EQ(P(2)->var[2] - runs2, 0);
    EXPECT_FLOAT_EQ(p->x, 164.0f);
    EXPECT_GT(P(1)->hitLock, 0) << "unhittable through the last paused tick";
    Frame();
    // The seventh frame ends the pause (activePause -1), so P2 runs again and the projectile moves
    // on to 166.
    EXPECT_EQ(gv->activePause, -1);
    EXPECT_EQ(P(2)->var[2] - runs2, 1);
    EXPECT_FLOAT_EQ(p->x, 166.0f);

    // A Pause with move time for P2 moves P2 alone.
    SCtrl *pause = Ctrl("type = Pause\ntime = 4\nmovetime = 4");
    // P2's Pause lasts 4 ticks with 4 of move time, so over 4 frames P2 runs every tick and P1
    // never does.
    Apply(P(2), pause);
    runs1 = P(1)->var[2];
    runs2 = P(2)->var[2];
    for (int i = 0; i < 4; i++)
        Frame();
    EXPECT_EQ(P(1)->var[2] - runs1, 0);
    EXPECT_EQ(P(2)->var[2] - runs2, 4);
    EXPECT_FLOAT_EQ(p->x, 166.0f) << "its owner does not run";
}

TEST_F(Loop, ProjectilesAndTrailsAreMovedRecordedAndDrawn)
{
    gv->afterImages = AfterImagePoolCreate(2, 60);
    SCtrl *proj = Ctrl("type = Projectile\npostype = left\noffset = 160, 0\nvelocity = 1, 0\n"
                       "afterimage.time = -1\nafterimage.framegap = 1");
    // Both the projectile and P1 keep an endless trail; each trail records one image per frame,
    // giving 1 after one frame and 3 after three.
    SCtrl *trail = Ctrl("type = AfterImage\ntime = -1");
    ASSERT_NE(proj, nullptr);
    Apply(P(1), proj);
    Apply(P(1), trail);
    Projectile *p = ProjListAt(P(1)->projList, 0);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->afterImage, nullptr);
    ASSERT_NE(P(1)->afterImage, nullptr);
    EXPECT_EQ(Pixel(161, 1), 0);
    Frame();
    // Launched at offset 160 with velocity 1, the projectile is at screen x 161 after one tick and
    // is drawn there.
    EXPECT_EQ(p->screenX, 161);
    EXPECT_NE(Pixel(161, 1), 0) << "the projectile is drawn";
    EXPECT_EQ(p->afterImage->count, 1);
    EXPECT_EQ(P(1)->afterImage->count, 1);
    Frame();
    Frame();
    EXPECT_EQ(p->afterImage->count, 3);
    EXPECT_EQ(P(1)->afterImage->count, 3);
    // A round start takes the projectiles and the trails away.
    PlayerRoundInit(P(1));
    // PlayerRoundInit removes P1's projectiles and trail and leaves the pool empty.
    EXPECT_EQ(ProjListCount(P(1)->projList), 0);
    EXPECT_EQ(P(1)->afterImage, nullptr);
    EXPECT_EQ(AfterImagePoolCount(gv->afterImages), 0);
    FieldFree();
    AfterImagePoolFree(gv->afterImages);
    gv->afterImages = nullptr;
}

TEST_F(Loop, PlayerExplodsMoveWithTheTickAndScreenElementsWithEveryFrameNotPaused)
{
    // Player explods join the draw list and age only in ticks. System explods have no draw list
    // and age in every frame that is not paused.
    gv->explods = ExplodListCreate(2, gv->drawList);
    gv->sysExplods = ExplodListCreate(2, nullptr);
    Explod *mine = ExplodAt(gv->explods, ExplodAddText(gv->explods, "a", nullptr, 0, 0));
    Explod *shown = ExplodAt(gv->sysExplods, ExplodAddText(gv->sysExplods, "b", nullptr, 0, 0));
    ASSERT_TRUE(mine && shown);
    // A removeTime of -1 keeps both explods for the whole test.
    mine->removeTime = shown->removeTime = -1;
    Frame();
    EXPECT_EQ(mine->age, 1);
    EXPECT_EQ(shown->age, 1);
    // A frame held back by slow motion runs no tick, but the screen moves on.
    gv->slowRate = 100;
    // An accumulator of 150 against a rate of 100 holds this frame back: no tick runs, slowAccum
    // stays above 0, and only the system explod ages.
    gv->slowAccum = 150;
    gv->slowTime = 10;
    Frame();
    ASSERT_GT(gv->slowAccum, 0);
    EXPECT_EQ(mine->age, 1);
    EXPECT_EQ(shown->age, 2);
    gv->slowRate = gv->slowAccum = gv->slowTime = 0;
    // A paused frame ages neither explod.
    KbllPauseSet(1);
    Frame();
    EXPECT_EQ(mine->age, 1);
    EXPECT_EQ(shown->age, 2);
    KbllPauseSet(0);
    ExplodListFree(gv->explods);
    ExplodListFree(gv->sysExplods);
    gv->explods = gv->sysExplods = nullptr;
}

TEST_F(Loop, NoMusicFlagPausesTheStageMusicUntilItIsClear)
{
    // The kit records music calls and pumps. Take returns the calls made since the previous Take,
    // so this first Take drops the calls made while starting the stage music.
    BgmKit *k = BgmKitInstall();
    BGMPlay(&gv->stageBgm, "stage.mid", 1, 0);
    k->Take();
    gv->specialFlags[GAME_SPECIAL_NOMUSIC] = 1;  // as an AssertSpecial of the last tick left it
    Frame();
    // The flag left over from the last tick pauses the music, and the tick clears the flag because
    // no controller raised it again.
    EXPECT_EQ(k->Take(), (std::vector<std::string>{"midiPause"}));
    EXPECT_TRUE(gv->stageBgm.paused);
    EXPECT_EQ(gv->specialFlags[GAME_SPECIAL_NOMUSIC], 0) << "no controller raised it this tick";
    // With the flag clear, the next frame resumes the music; both frames pumped it.
    Frame();
    EXPECT_EQ(k->Take(), (std::vector<std::string>{"midiResume"}));
    EXPECT_FALSE(gv->stageBgm.paused);
    EXPECT_EQ(k->pumps, 2) << "the music is serviced every frame";

    // The win screen leaves the flag to the match, but services the music.
    GameLoopEnter(GAMELOOP_WIN_SCREEN);
    // In win-screen mode the raised flag gives no pause or resume call, but the frame still pumps
    // the music.
    gv->specialFlags[GAME_SPECIAL_NOMUSIC] = 1;
    Frame();
    EXPECT_EQ(k->Take(), (std::vector<std::string>{}));
    EXPECT_EQ(k->pumps, 3);
    BGMStop(&gv->stageBgm);
    BgmKitRemove();
}

TEST_F(Loop, PreCachingStopsBeforeARestartAndOnLeavingUnlessAOnePlayerMatchGoesOn)
{
    using Ints = std::vector<int>;
    // Four character entries become the character list, so precaching has indexes to load.
    entries.resize(4);
    gv->charList = entries.data();
    gv->charCount = (int)entries.size();
    ASSERT_EQ(PrecacheInit(1), 1);
    {
        PrecacheFake fake;
        // The fake holds the load of character 1 until Open is called, and WaitHeld returns once
        // that load has started.
        fake.holdAt = 1;
        PrecacheQueueChar(1);
        PrecacheQueueChar(2);
        ASSERT_EQ(PrecacheStart(), 1);
        fake.WaitHeld();
        // The load in progress ends on its own time, well after the abort.
        std::thread opener([&fake] {
            PlatSleep(200);
            fake.Open();
        });
        // The restart request makes Frame stop the precache thread while its load is still held.
        // The opener releases the load 200 ms later, and only character 1 was ever loaded.
        gv->restartRequest = 1;
        Frame();
        opener.join();
        EXPECT_EQ(gv->restartRequest, 0);
        EXPECT_EQ(PrecacheIsRunning(), 0);
        EXPECT_EQ(fake.Loads(), (Ints{1})) << "aborted before the round restarts";

        // Queues another character, starts the thread and leaves the loop with the given arcade
        // side and quit flag, then returns whether precaching still runs.
        auto leave = [&](int arcadeSide, int quit) {
            PrecacheQueueChar(3);
            PrecacheStart();
            gv->arcadeSide = arcadeSide;
            gv->quit = quit;
            GameLoopLeave();
            return PrecacheIsRunning();
        };
        // Only arcade side 1 without quitting keeps the thread running; quitting, or side 0, stops
        // it.
        EXPECT_EQ(leave(1, 0), 1) << "the next opponents go on loading";
        EXPECT_EQ(leave(1, 1), 0);
        EXPECT_EQ(leave(0, 0), 0);

        // Players are freed only with the thread collected.
        leave(1, 0);
        // Freeing the match players also collects the running thread.
        MatchPlayersFree();
        EXPECT_EQ(PrecacheIsRunning(), 0);
    }
    // Precaching is switched off again once the fake has gone out of scope.
    PrecacheInit(0);
}
