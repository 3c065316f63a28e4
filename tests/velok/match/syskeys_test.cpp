// System keys of the round loop: pause and frame step, quitting, screenshots and the debug keys, driven by key events.
#include "velok/match/syskeys.h"

#include <allegro.h>

#include <dirent.h>
#include <string>

#include "lib/disp.h"
#include "lib/input-lb.h"
#include "lib/joy.h"
#include "lib/kbll-lib.h"
#include "lib/textbuf.h"
#include "lib/vbuf.h"
#include "support/keykit.h"
#include "support/pixkit.h"
#include "support/roundkit.h"
#include "velok/core/ctrlinit.h"
#include "velok/match/gameloop.h"
#include "velok/match/training.h"
#include "velok/player/p-make.h"
#include "velok/player/p-update.h"

namespace {

// Fixture for every test below: a round from RoundField with the game loop entered in match mode
// and both debug switches on, so the debug keys act unless a test turns them off. TearDown undoes
// the loop entry and frees any game buffer a test made.
class Keys : public RoundField {
protected:
    void SetUp() override
    {
        RoundField::SetUp();
        GameLoopEnter(GAMELOOP_MATCH);
        StateAt(2, 10);
        gv->cfg.debug.allowDebugKeys = 1;
        gv->cfg.debug.allowDebugMode = 1;
        // With 60 frames a count and a time of 99, the Space test expects the refilled clock to be
        // 100 * 60 - 1, that is 5999 frames.
        gv->fightRound.framesPerCount = 60;
        gv->options.time = 99;
    }
    void TearDown() override
    {
        GameLoopLeave();
        // Only the screenshot test creates disp.gameBuf; freeing it here still releases it when
        // one of that test's ASSERTs returns early.
        if (disp.gameBuf)
            VbufSprFree(disp.gameBuf);
        RoundField::TearDown();
    }
    // Reads every queued key event, one per call as the loop does, without
    // running a tick.
    void Drain()
    {
        while (KbllEventPending())
            GameLoopSystemKeys();
    }
    // Key taps (press, then release) and reads the events. Hold only presses and Let only
    // releases, so a modifier stays down across later taps until it is let go.
    void Key(int allegroKey)
    {
        KeyKitTap(allegroKey);
        Drain();
    }
    void Hold(int allegroKey)
    {
        KeyKitPress(allegroKey);
        Drain();
    }
    void Let(int allegroKey)
    {
        KeyKitRelease(allegroKey);
        Drain();
    }
    // Counts the files in the working directory whose names start with "velok" and end in ".pcx",
    // the names the F12 screenshots use. The screenshot test compares counts from frame to frame
    // instead of naming files.
    int Shots()
    {
        int n = 0;
        DIR *d = opendir(".");
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            // The boolean adds one for each matching entry.
            n += name.rfind("velok", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".pcx";
        }
        closedir(d);
        return n;
    }
};

// Traced from the table with noFrameWait set: -1 goes to 0, then 1, then 2, then 2000 (sound 0),
// then back to -1 (sound 1). Without noFrameWait, -1 still goes to 0, but 2 and 2000 fall back to
// -1 with sound on. A value outside the cycle, 7, goes to 2000 like 2 does, and 5000 goes to -1
// like 2000 does. A sound of -1 leaves the switch as it is.
TEST_F(Keys, FrameSkipCycle)
{
    struct Case {
        int current, noFrameWait, next, sound;
    } cases[] = {
        {-1, 1, 0, -1},    {0, 1, 1, -1},     {1, 1, 2, -1},   {2, 1, 2000, 0},
        {2000, 1, -1, 1},  {2, 0, -1, 1},     {2000, 0, -1, 1}, {-1, 0, 0, -1},
        {7, 1, 2000, 0},   {5000, 1, -1, 1},
    };
    for (const Case &c : cases) {
        // Preset to 99, which no case expects, so each case proves that the function wrote the
        // sound value.
        int sound = 99;
        EXPECT_EQ(SysKeysFrameSkipNext(c.current, c.noFrameWait, &sound), c.next) << c.current << " " << c.noFrameWait;
        EXPECT_EQ(sound, c.sound) << c.current << " " << c.noFrameWait;
    }

    // Through Ctrl+F: the setting and the sound switch follow the cycle.
    disp.frameSkip = -1;
    disp.noFrameWait = 1;
    gv->cfg.sound.sound = 1;
    Hold(KEY_LCONTROL);
    for (int want : {0, 1, 2, 2000}) {
        Key(KEY_F);
        EXPECT_EQ(disp.frameSkip, want);
    }
    EXPECT_EQ(gv->cfg.sound.sound, 0);
    Key(KEY_F);
    EXPECT_EQ(disp.frameSkip, -1);
    EXPECT_EQ(gv->cfg.sound.sound, 1);
}

TEST_F(Keys, SpaceGetsLyingPlayersUpAndRefillsEveryFighter)
{
    // Player 2 is put in state 5150, dead, hidden, mid-recovery and without power. Space brings it
    // to state 5120, while player 1, standing in state 0, keeps that state.
    Player *down = P(2);
    PlayerStateSet(down, 5150);
    down->life = 0;
    down->alive = 0;
    down->visible = 0;
    down->getHit.fallRecoverFlag = 1;
    down->getHit.recoverCount = 7;
    down->power = 0;
    P(1)->life = 10;
    P(1)->state.stateNo = 0;
    gv->round.timeLeft = 5;

    Key(KEY_SPACE);
    EXPECT_EQ(down->state.stateNo, 5120);
    EXPECT_EQ(P(1)->state.stateNo, 0) << "a standing player keeps its state";
    for (Player *pl : {P(1), P(2)}) {
        EXPECT_EQ(pl->life, pl->lifeMax);
        EXPECT_EQ(pl->alive, 1);
        EXPECT_EQ(pl->visible, 1);
        EXPECT_EQ(PlayerPowerGet(pl), PlayerPowerMaxGet(pl));
    }
    EXPECT_EQ(down->getHit.fallRecoverFlag, 0);
    EXPECT_EQ(down->getHit.recoverCount, 0);
    EXPECT_EQ(gv->round.timeLeft, 100 * 60 - 1);

    // Held down it acts every frame; training keeps its clock.
    gv->matchKind = MATCH_KIND_TRAINING;
    gv->round.timeLeft = -1;
    Hold(KEY_SPACE);
    P(1)->life = 3;
    // No event is queued here. The held Space alone refills life on a direct call, which is what
    // acting every frame means.
    GameLoopSystemKeys();
    EXPECT_EQ(P(1)->life, P(1)->lifeMax);
    EXPECT_EQ(gv->round.timeLeft, -1);
    Let(KEY_SPACE);

    // Without the debug keys nothing happens.
    gv->cfg.debug.allowDebugKeys = 0;
    P(1)->life = 3;
    Key(KEY_SPACE);
    EXPECT_EQ(P(1)->life, 3);
    // A nonzero debugPlayer enables Space even with allowDebugKeys off.
    gv->debugPlayer = 2;  // a followed player allows them
    Key(KEY_SPACE);
    EXPECT_EQ(P(1)->life, P(1)->lifeMax);
}

TEST_F(Keys, FunctionKeys)
{
    // Enabling player 3 adds a third fighter, so each row shows which players a key reaches.
    // Player 4's life stays full in every row but F1's.
    PlayerEnableSet(3, 1);
    struct Case {
        int modifier, key;
        // F1 zeroes two players, chosen by Ctrl. F2 sets life to 1 for players 1 to 3, Shift
        // narrows it to player 2 and Ctrl to players 1 and 3. F4 asks for a restart, Shift+F4 for
        // a reload, and F5 sets the clock to 1.
        int life[4];  // -1: full
        int restart, reload, timeLeft;
    } cases[] = {
        {0, KEY_F1, {-1, 0, -1, -1}, 0, 0, 500},            // players 2 and 4 (4 is not fighting)
        {KEY_LCONTROL, KEY_F1, {0, -1, 0, -1}, 0, 0, 500},  // players 1 and 3
        {0, KEY_F2, {1, 1, 1, -1}, 0, 0, 500},
        {KEY_LSHIFT, KEY_F2, {-1, 1, -1, -1}, 0, 0, 500},
        {KEY_RCONTROL, KEY_F2, {1, -1, 1, -1}, 0, 0, 500},
        {0, KEY_F4, {-1, -1, -1, -1}, 1, 0, 500},
        {KEY_RSHIFT, KEY_F4, {-1, -1, -1, -1}, 0, 1, 500},
        {0, KEY_F5, {-1, -1, -1, -1}, 0, 0, 1},
    };
    // The modifier held over the key, and the whole chord typed inside one
    // frame, whose key is read after the modifier is let go.
    for (int chord : {0, 1}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(chord ? "inside one frame" : "held");
            for (int slot = 1; slot <= 4; slot++)
                P(slot)->life = P(slot)->lifeMax;
            // Player 1 is left at 7 before F4, so the full life both F4 rows expect shows that
            // those keys refill it.
            if (c.key == KEY_F4)
                P(1)->life = 7;
            // The request flags and the clock are reset each case, because nothing else clears
            // them between rows.
            gv->restartRequest = gv->reloadRequest = 0;
            gv->round.timeLeft = 500;
            // Here every event is queued before reading and the modifier is up by then. The same
            // results are expected, so the modifier counts as it was when the key went down, not
            // as it is when the key is read.
            if (chord) {
                if (c.modifier)
                    KeyKitPress(c.modifier);
                KeyKitTap(c.key);
                if (c.modifier)
                    KeyKitRelease(c.modifier);
                Drain();
            } else {
                if (c.modifier)
                    Hold(c.modifier);
                Key(c.key);
                if (c.modifier)
                    Let(c.modifier);
            }
            for (int slot = 1; slot <= 4; slot++) {
                int want = c.life[slot - 1] < 0 ? P(slot)->lifeMax : c.life[slot - 1];
                EXPECT_EQ(P(slot)->life, want) << "key " << c.key << " modifier " << c.modifier << " player " << slot;
            }
            EXPECT_EQ(gv->restartRequest, c.restart) << c.key;
            EXPECT_EQ(gv->reloadRequest, c.reload) << c.key;
            EXPECT_EQ(gv->round.timeLeft, c.timeLeft) << c.key;
        }
    }

    P(1)->power = P(2)->power = 0;
    // F3 fills the power of players 1 and 2 to their maximum.
    Key(KEY_F3);
    EXPECT_EQ(PlayerPowerGet(P(1)), PlayerPowerMaxGet(P(1)));
    EXPECT_EQ(PlayerPowerGet(P(2)), PlayerPowerMaxGet(P(2)));

    TextBufPrintf(gv->warnLog, "old warning");
    TextBufPrintf(P(2)->clipboard, "old text");
    // F8 empties the warning log, leaving oldest equal to current, and clears player 2's clipboard
    // text.
    Key(KEY_F8);
    EXPECT_STREQ(gv->warnLog->lines[gv->warnLog->current], "");
    EXPECT_EQ(gv->warnLog->oldest, gv->warnLog->current);
    EXPECT_STREQ(P(2)->clipboard->lines[P(2)->clipboard->current], "");
}

TEST_F(Keys, CtrlKeys)
{
    // Ctrl stays held through most of this test, so each tap below is a Ctrl chord.
    Hold(KEY_LCONTROL);
    Key(KEY_V);
    EXPECT_EQ(gv->cfg.video.vretrace, 1);
    // Ctrl+S toggles noFrameWait, and Ctrl+C cycles clsnDisplay through 1, 2 and 0.
    Key(KEY_S);
    EXPECT_EQ(disp.noFrameWait, 1);
    Key(KEY_S);
    EXPECT_EQ(disp.noFrameWait, 0);
    Key(KEY_L);
    EXPECT_EQ(gv->lifebarOff, 1);
    for (int want : {1, 2, 0}) {
        Key(KEY_C);
        EXPECT_EQ(gv->clsnDisplay, want);
    }
    // Ctrl+1 toggles the AI control of player 1.
    Key(KEY_1);
    EXPECT_EQ(P(1)->aiControlled, 1);
    Key(KEY_1);
    EXPECT_EQ(P(1)->aiControlled, 0);

    P(1)->state.ctrl = 0;
    P(1)->velX = 3.0f;
    P(2)->velY = -2.0f;
    Key(KEY_I);
    for (Player *pl : {P(1), P(2)}) {
        EXPECT_EQ(pl->state.stateNo, 0);
        EXPECT_EQ(pl->state.ctrl, 1);
        EXPECT_EQ(pl->velX, 0.0f);
        EXPECT_EQ(pl->velY, 0.0f);
    }

    // Training on and off, only for a match named on the command line.
    Key(KEY_T);
    EXPECT_EQ(gv->matchKind, 0);
    gv->quickVs = 1;
    gv->choosingPlayer = 1;
    P(2)->aiControlled = 1;
    Key(KEY_T);
    EXPECT_EQ(gv->matchKind, MATCH_KIND_TRAINING);
    EXPECT_EQ(gv->training.open, 1) << "the training menu is reset, open";
    EXPECT_EQ(gv->round.timeLeft, -1);
    EXPECT_EQ(P(2)->aiControlled, 0);
    EXPECT_EQ(gv->choosingPlayer, 0);
    Key(KEY_T);
    EXPECT_EQ(gv->matchKind, 0);

    // Alt with the digits switches players on and off.
    Hold(KEY_ALT);
    Key(KEY_2);
    EXPECT_EQ(P(2)->enabled, 0);
    Key(KEY_3);
    EXPECT_EQ(P(3)->enabled, 1);
    Key(KEY_2);
    EXPECT_EQ(P(2)->enabled, 1);
    Let(KEY_ALT);
    // Also typed inside one frame: Ctrl, Alt and the digit are read one a
    // frame, after both are let go.
    Let(KEY_LCONTROL);
    // Each pass toggles player 2 once, off and then on again, though Ctrl and Alt are both up
    // before any event is read.
    for (int want : {0, 1}) {
        KeyKitPress(KEY_LCONTROL);
        KeyKitPress(KEY_ALT);
        KeyKitTap(KEY_2);
        KeyKitRelease(KEY_ALT);
        KeyKitRelease(KEY_LCONTROL);
        Drain();
        EXPECT_EQ(P(2)->enabled, want);
    }
    // Ctrl is held again for the checks with the debug keys off.
    Hold(KEY_LCONTROL);

    // Without the debug keys only Ctrl+D is left.
    gv->cfg.debug.allowDebugKeys = 0;
    Key(KEY_V);
    Key(KEY_C);
    EXPECT_EQ(gv->cfg.video.vretrace, 1);
    EXPECT_EQ(gv->clsnDisplay, 0);
    // Ctrl+D still works because allowDebugMode is on: the overlay moves to player 1.
    Key(KEY_D);
    EXPECT_EQ(gv->debugPlayer, 1);

    // Without Ctrl the letters are plain keys.
    Let(KEY_LCONTROL);
    Key(KEY_V);
    EXPECT_EQ(gv->cfg.video.vretrace, 1);
}

TEST_F(Keys, CtrlAltDigitsSkipPlayersNotThere)
{
    // Only two players are fielded. Ctrl+Alt+3 and Ctrl+Alt+4 must not create players, and Ctrl+4
    // without Alt must not touch an absent player's AI.
    Field(2);
    Hold(KEY_RCONTROL);
    Hold(KEY_ALTGR);
    Key(KEY_3);
    Key(KEY_4);
    EXPECT_EQ(P(3), nullptr);
    Let(KEY_ALTGR);
    Key(KEY_4);  // nor its AI
    EXPECT_EQ(P(1)->enabled + P(2)->enabled, 2);
}

TEST_F(Keys, CtrlDCyclesTheOverlayThroughEnabledSlots)
{
    gv->cfg.debug.debug = 0;
    Hold(KEY_LCONTROL);
    struct Step {
        int slot, display;
    } steps[] = {{1, 1}, {2, 1}, {0, 0}, {1, 1}};
    for (const Step &s : steps) {
        Key(KEY_D);
        EXPECT_EQ(gv->debugPlayer, s.slot);
        EXPECT_EQ(gv->cfg.debug.debug, s.display);
    }
    // A switched-off player is passed over.
    Hold(KEY_ALT);
    // Ctrl is still held, so this switches player 2 off, and the next Ctrl+D goes from 1 straight
    // to 0.
    Key(KEY_2);
    Let(KEY_ALT);
    Key(KEY_D);
    EXPECT_EQ(gv->debugPlayer, 0);
    // With player 4 enabled and players 2 and 3 off, two presses go 0, 1, 4.
    PlayerEnableSet(4, 1);
    Key(KEY_D);
    Key(KEY_D);
    EXPECT_EQ(gv->debugPlayer, 4);

    // With allowDebugMode off, Ctrl+D leaves the slot as it is.
    gv->cfg.debug.allowDebugMode = 0;
    Key(KEY_D);
    EXPECT_EQ(gv->debugPlayer, 4);
}

TEST_F(Keys, EscapeAndDemoQuit)
{
    struct Case {
        int demo;
        int key;     // Allegro key, 0 none
        int release; // the key's release only
        int pad;     // pad event, -1 none
        int quit, noFrameWait;
    } cases[] = {
        {0, KEY_ESC, 0, -1, 1, 1}, {0, KEY_A, 0, -1, 0, 1},        {1, KEY_A, 0, -1, 1, 0},
        {1, KEY_SCRLOCK, 0, -1, 0, 1}, {1, KEY_A, 1, -1, 0, 1},    {1, 0, 0, 5, 1, 0},
        {1, 0, 0, 5 | JOY_EVENT_OFF, 0, 1}, {0, 0, 0, 5, 0, 1},
    };
    for (const Case &c : cases) {
        gv->demo = c.demo;
        gv->quit = 0;
        disp.noFrameWait = 1;
        // Press, flush, release: only the release event is left in the queue.
        if (c.key && c.release) {
            KeyKitPress(c.key);
            KbllFlush();
            KeyKitRelease(c.key);
        } else if (c.key) {
            KeyKitTap(c.key);
        }
        if (c.pad >= 0)
            JoyEventPush(c.pad);
        GameLoopSystemKeys();
        EXPECT_EQ(gv->quit, c.quit) << c.demo << " " << c.key << " " << c.pad;
        EXPECT_EQ(disp.noFrameWait, c.noFrameWait) << c.demo << " " << c.key << " " << c.pad;
        // Both queues are emptied, so no event carries over to the next case.
        KbllFlush();
        JoyEventClear();
    }
}

TEST_F(Keys, InputEventsOfTheFrameReachThePlayers)
{
    KeyConfig keys{};
    // Player 1's first two button entries are set to the keys pressed below. Both must be held
    // after one frame.
    keys.key[KEYBUF_A] = 30;
    keys.key[KEYBUF_A + 1] = 48;
    P(1)->keyConfig = &keys;
    KeyKitPress(KEY_A);
    KeyKitPress(KEY_B);
    Frame();
    EXPECT_EQ(P(1)->keyBuf.held[KEYBUF_A], 1);
    EXPECT_EQ(P(1)->keyBuf.held[KEYBUF_A + 1], 1) << "every input event of the frame, not one";
    KeyKitRelease(KEY_A);
    KeyKitRelease(KEY_B);
}

TEST_F(Keys, AnyKeyUnpausesButF12)
{
    // F12 leaves the pause alone. Any other key press clears it, but the frame that reads the
    // press is still paused, so ticks start counting only from the next frame.
    KbllPauseSet(1);
    Frame();
    EXPECT_EQ(GameLoopCountersGet()->ticks, 0);
    KeyKitTap(KEY_F12);
    Frame();
    Frame();
    EXPECT_EQ(GameLoopCountersGet()->ticks, 0) << "F12 leaves the pause alone";
    EXPECT_EQ(KbllPauseGet(), 1);
    KeyKitTap(KEY_A);
    Frame();  // the press clears the switch; this frame is still paused
    EXPECT_EQ(GameLoopCountersGet()->ticks, 0);
    Frame();
    Frame();
    EXPECT_EQ(GameLoopCountersGet()->ticks, 2);
    EXPECT_EQ(KbllPauseGet(), 0);
}

TEST_F(Keys, TrainingUnpausesOnlyByScrollLockForOneFrame)
{
    // In training, an ordinary key does not unpause. A Scroll Lock tap runs one tick and the game
    // is paused again.
    gv->matchKind = MATCH_KIND_TRAINING;
    KbllPauseSet(1);
    KeyKitTap(KEY_A);
    for (int i = 0; i < 4; i++)
        Frame();
    EXPECT_EQ(GameLoopCountersGet()->ticks, 0);
    EXPECT_EQ(gv->paused, 1);

    KeyKitTap(KEY_SCRLOCK);
    for (int i = 0; i < 6; i++)
        Frame();
    EXPECT_EQ(GameLoopCountersGet()->ticks, 1) << "one step, then paused again";
    EXPECT_EQ(gv->paused, 1);

    // Twice is two steps.
    KeyKitTap(KEY_SCRLOCK);
    Frame();
    Frame();
    KeyKitTap(KEY_SCRLOCK);
    for (int i = 0; i < 6; i++)
        Frame();
    EXPECT_EQ(GameLoopCountersGet()->ticks, 3);
}

TEST_F(Keys, TrainingMenuTakesItsKeysWhilePaused)
{
    // The training menu takes keys only while paused. While open, Escape does not quit. Right
    // switches control to the AI, which puts player 2 under AI. Player 1's start closes the menu
    // but keeps the pause, after which Escape quits.
    InitKeysDefault();
    gv->matchKind = MATCH_KIND_TRAINING;
    MenuTrainingReset();
    Key(KEY_RIGHT);
    EXPECT_EQ(gv->training.control, TRAINING_COOPERATIVE) << "running: the menu takes nothing";
    KbllPauseSet(1);
    Key(KEY_ESC);
    EXPECT_EQ(gv->quit, 0) << "Escape belongs to the open menu";
    Key(KEY_RIGHT);
    EXPECT_EQ(gv->training.control, TRAINING_AI);
    EXPECT_EQ(P(2)->aiControlled, 1);
    Key(KEY_ENTER);  // player 1's start
    EXPECT_EQ(gv->training.open, 0);
    EXPECT_EQ(gv->paused, 1) << "closing the menu leaves the game paused";
    Key(KEY_ESC);
    EXPECT_EQ(gv->quit, 1);
}

TEST_F(Keys, AltEnterSwitchesTheScreenAndIsNoStartPress)
{
    KeyKitModesAccepted modes;
    disp.noFrameWait = 1;  // the switch starts the frame timer's count again
    // Alt+Enter with the DirectX window driver switches to the accelerated one, and Enter must not
    // appear as player 1's start. Paused in training, it switches back and the menu stays open.
    gv->cfg.video.driver = GFX_DRV_DIRECTX_WIN;
    InitKeysDefault();
    P(1)->keyConfig = &gv->playKeys[0];
    // In a fight: Enter held with Alt does not reach player 1 as its start.
    KeyKitPress(KEY_ALT);
    KeyKitPress(KEY_ENTER);
    Frame();
    Frame();
    EXPECT_EQ(gfx.driver, GFX_DRV_DIRECTX_ACCEL) << "switched to full screen";
    EXPECT_EQ(P(1)->keyBuf.held[KEYBUF_START], 0);
    KeyKitRelease(KEY_ENTER);
    KeyKitRelease(KEY_ALT);
    Frame();
    Frame();

    // Over a paused training match it leaves the training menu open.
    gv->matchKind = MATCH_KIND_TRAINING;
    MenuTrainingReset();
    KbllPauseSet(1);
    Hold(KEY_ALT);
    Key(KEY_ENTER);
    EXPECT_EQ(gfx.driver, GFX_DRV_DIRECTX_WIN) << "and back";
    EXPECT_EQ(gv->training.open, 1);
    Let(KEY_ALT);
    Key(KEY_ENTER);
    EXPECT_EQ(gv->training.open, 0) << "Enter alone is player 1's start";
}

TEST_F(Keys, AltEnterIsTheEnterKeyWhateverTheRemapMakesOfIt)
{
    KeyKitModesAccepted modes;
    KeyKitPad pad;
    disp.noFrameWait = 1;
    gv->cfg.video.driver = GFX_DRV_DIRECTX_WIN;
    InitKeysDefault();
    P(1)->keyConfig = &gv->playKeys[0];
    // Under this remap, Enter is player 1's a and S is its start. Alt with Enter switches the
    // screen and its a reaches nobody, while Alt with S, or with the pad's start, is only a start
    // press.
    KeyKitStartOnSAOnEnter();
    struct Case {
        const char *name;
        int key;  // 0: the pad's start
        int switches, button;
    } cases[] = {
        {"Alt+Enter switches, and its a reaches nobody", KEY_ENTER, 1, KEYBUF_A},
        {"Alt+S is player 1's start", KEY_S, 0, KEYBUF_START},
        {"so is the pad's start with Alt held", 0, 0, KEYBUF_START},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int driver = gfx.driver;
        KeyKitPress(KEY_ALT);
        pad.KeyOrButton(c.key, 1);
        Frame();
        Frame();
        EXPECT_EQ(gfx.driver != driver, c.switches == 1);
        EXPECT_EQ(P(1)->keyBuf.held[c.button], c.switches ? 0 : 1);
        pad.KeyOrButton(c.key, 0);
        KeyKitRelease(KEY_ALT);
        Frame();
        Frame();
    }

    // The keys of a chord typed inside one frame: the frame reads one key
    // event and every input event, the Enter's after Alt is up.
    for (const Case &c : cases) {
        if (!c.key)
            continue;  // a pad is polled: a press and release between polls is none
        SCOPED_TRACE(std::string("inside one frame: ") + c.name);
        int driver = gfx.driver;
        KeyKitPress(KEY_ALT);
        pad.KeyOrButton(c.key, 1);
        pad.KeyOrButton(c.key, 0);
        KeyKitRelease(KEY_ALT);
        // One call reads a single key event and queues the frame's input events in sysKeyQueue.
        // They are popped here and mapped through player 1's keys into a button mask: 0 when the
        // chord switched the screen, or the bit of the expected button, 1 << (button - 1).
        GameLoopSystemKeys();
        int buttons = 0;
        while (!IntQueueIsEmpty(gv->sysKeyQueue)) {
            int ev = IntQueuePop(gv->sysKeyQueue), index;
            if (!(ev & INPUT_RELEASE))
                buttons |= KeyConfigFind(&gv->playKeys[0], 1, ev, &index);
        }
        EXPECT_EQ(buttons, c.switches ? 0 : 1 << (c.button - 1));
        // The remaining key events are read afterwards, which is when a switch shows in
        // gfx.driver.
        Drain();
        EXPECT_EQ(gfx.driver != driver, c.switches == 1);
    }
}

TEST_F(Keys, F12WhilePausedSavesTheFrameWithoutTheBox)
{
    disp.gameBuf = VbufSprCreateDepth(320, 240, 16);
    ASSERT_NE(disp.gameBuf, nullptr);
    GameLoopEnter(GAMELOOP_MATCH);
    // A fixed green background, so the box and the saved pixels can be told from it.
    gv->envColorTime = -1;  // a green field, for ever
    gv->envColor = Rgb565(0, 40, 0);
    BITMAP *buf = VbufTargetBitmapGet(disp.gameBuf, 0);

    // Running: saved at once, in the frame that reads the press.
    KeyKitTap(KEY_F12);
    Frame();
    EXPECT_EQ(Shots(), 1);
    Frame();

    KbllPauseSet(1);
    Frame();
    // While paused, a box covers (133, 8). The F12 frame draws without the box and saves nothing.
    // The next frame saves the shot and draws the box again, and the game stays paused.
    const uint16_t box = Rgb565(16, 20, 10);
    ASSERT_EQ(PixGet(buf, 133, 8), box);
    KeyKitTap(KEY_F12);
    Frame();
    EXPECT_EQ(Shots(), 1) << "not before a frame without the box is drawn";
    EXPECT_NE(PixGet(buf, 133, 8), box);
    Frame();
    ASSERT_EQ(Shots(), 2);
    EXPECT_EQ(PixGet(buf, 133, 8), box) << "the box is back once the shot is taken";
    EXPECT_EQ(gv->paused, 1);

    // The newest file holds the field without the box.
    std::string newest;
    // The highest numbered existing velokN.pcx among 0 to 99 is taken as the newest.
    for (int n = 0; n < 100; n++)
        if (FILE *f = fopen(("velok" + std::to_string(n) + ".pcx").c_str(), "rb")) {
            fclose(f);
            newest = "velok" + std::to_string(n) + ".pcx";
        }
    PixPcxImage img;
    ASSERT_TRUE(PixPcxRead(newest, &img));
    auto rgb = [&](int x, int y) {
        // The image is 3 bytes per pixel, row after row, packed here into one 0xRRGGBB value.
        const unsigned char *p = &img.rgb[((size_t)y * img.w + x) * 3];
        return p[0] << 16 | p[1] << 8 | p[2];
    };
    // The pixels at the box's place match the background at (5, 8), and that background is not
    // black.
    EXPECT_EQ(rgb(133, 8), rgb(5, 8));
    EXPECT_EQ(rgb(150, 15), rgb(5, 8));
    EXPECT_NE(rgb(5, 8), 0);
}

TEST_F(Keys, EveryPlayerSwitchedOffKeepsTheLoopRunning)
{
    // All four players are switched off while the overlay follows player 1. With enabledCount at
    // 0, every frame must still return 1 and tick: 30 frames give 30 ticks.
    gv->cfg.debug.debug = 1;
    gv->debugPlayer = 1;
    PlayerEnableSet(3, 1);
    PlayerEnableSet(4, 1);
    Hold(KEY_LCONTROL);
    Hold(KEY_ALT);
    for (int k : {KEY_1, KEY_2, KEY_3, KEY_4})
        Key(k);
    Let(KEY_ALT);
    Let(KEY_LCONTROL);
    EXPECT_EQ(gv->enabledCount, 0);
    for (int i = 0; i < 30; i++)
        ASSERT_EQ(Frame(), 1);
    EXPECT_EQ(GameLoopCountersGet()->ticks, 30);
}

} // namespace
