// Debug overlay: its lines for the followed player, placeholders, colours, and where the round loop draws it.
#include "velok/match/debug.h"

#include <string>

#include "kit/fontkit.h"
#include "kit/sprkit.h"
#include "lib/anim-lib.h"
#include "lib/disp.h"
#include "lib/font.h"
#include "lib/textbuf.h"
#include "support/pixkit.h"
#include "support/roundkit.h"
#include "velok/match/gameloop.h"
#include "velok/player/p-update.h"

namespace {

// Checks the debug overlay for the followed player: the text lines and colours that
// DebugOverlayTextGet fills, the placeholders and "(invalid)" marks, and the pixels the match loop
// draws. The Overlay fixture builds a two-player round field, follows slot 1 and turns the debug
// display on. Each test then changes player or display state and reads the overlay again, so the
// order of steps inside a test matters.
const int white = Rgb565(31, 63, 31);
const int green = Rgb565(27, 50, 25);
const int foreign = Rgb565(15, 63, 31);

class Overlay : public RoundField {
protected:
    void SetUp() override
    {
        RoundField::SetUp();
        CharKit kit = FieldKitChar();
        // Action 4 has no element, which gives the "Spr: -,-; Elemno: -/0; Time: 0/0" line in the
        // placeholder cases.
        kit.air += AirAction(4, {"; no element"});
        Field(2, kit);
        gv->debugPlayer = 1;
        gv->cfg.debug.debug = 1;
    }
    void TearDown() override
    {
        // Only the drawing test loads this font; the pointer is cleared so gv does not keep a
        // freed font.
        FontFree(gv->sysFont[0]);
        gv->sysFont[0] = nullptr;
        RoundField::TearDown();
    }
    DebugOverlayText Text()
    {
        // Each call reads the current state again, so a test can change the player and call Text()
        // once more.
        DebugOverlayText t;
        DebugOverlayTextGet(&t);
        return t;
    }
};

TEST_F(Overlay, LinesOfTheFollowedPlayer)
{
    Player *pl = P(1);
    PlayerAnimSet(pl, 10);
    PlayerStateSet(pl, 200);
    pl->state.stateExists = 1;
    pl->state.ctrl = 1;
    pl->state.time = 5;
    gv->gameTick = 1234;
    gv->cfg.video.vretrace = 1;
    disp.noFrameWait = 0;
    // A frameSkip of -1 is written as "Skip: a".
    disp.frameSkip = -1;

    DebugOverlayText t = Text();
    EXPECT_EQ(std::string(t.frames).rfind("Frames: 1234 (", 0), 0u) << t.frames;
    EXPECT_NE(std::string(t.frames).find(" FPS)"), std::string::npos) << t.frames;
    EXPECT_STREQ(t.speed, "VRet: 1, Speed: 0, Skip: a");
    EXPECT_EQ(t.shown, 1);
    EXPECT_STREQ(t.name, "P1 56 (0)") << "slot 1 is not id + 1";
    EXPECT_EQ(t.nameColour, green);
    EXPECT_STREQ(t.action, "ActionID: 10; Spr: 0,0; Elemno: 1/3; Time: 0/12");
    EXPECT_EQ(t.actionColour, white);
    EXPECT_STREQ(t.state, "State no: 200; Ctrl: 1; Type: 1; Movetype 0; Time: 5");
    EXPECT_EQ(t.stateColour, white);

    // With id 0 the name line is expected as "P1 0", with no bracketed part.
    pl->id = 0;
    EXPECT_STREQ(Text().name, "P1 0");

    // Running in player 2's states, with player 2's animations.
    pl->state.customList = P(2)->state.ownList;
    pl->state.customOwnerId = P(2)->id;
    pl->animOverride = PlayerOwnAnims(P(2));
    t = Text();
    EXPECT_STREQ(t.name, "P1 0 (in P2 57's state rc)");
    EXPECT_EQ(t.stateColour, foreign);
    EXPECT_EQ(t.actionColour, foreign);
    // Cleared so later checks see the player's own states and animations again.
    pl->state.customList = nullptr;
    pl->animOverride = nullptr;
}

TEST_F(Overlay, PlaceholdersAndInvalidMarks)
{
    Player *pl = P(1);
    struct Case {
        int action;       // -1: leave as it is
        int invalidAction;
        int stateNo, stateExists;
        const char *actionText, *stateEnd;
    } cases[] = {
        {4, 0, 200, 1, "ActionID: 4; Spr: -,-; Elemno: -/0; Time: 0/0", "Time: 0"},
        {-1, 1, 300, 0, "ActionID: -; Spr: -,-; Elemno: -/-; Time: -/- (invalid)", "Time: 0 (invalid)"},
        {10, 0, 150, 0, "ActionID: 10; Spr: 0,0; Elemno: 1/3; Time: 0/12", "Time: 0"},
        {10, 0, 200, 0, "ActionID: 10; Spr: 0,0; Elemno: 1/3; Time: 0/12", "Time: 0 (invalid)"},
    };
    // The cases run in order on one player, so the case with action -1 keeps action 4 from the
    // case before it.
    for (const Case &c : cases) {
        if (c.action >= 0)
            PlayerAnimSet(pl, c.action);
        pl->invalidAction = c.invalidAction;
        pl->state.stateNo = c.stateNo;
        pl->state.stateExists = c.stateExists;
        pl->state.time = 0;
        DebugOverlayText t = Text();
        EXPECT_STREQ(t.action, c.actionText);
        std::string state = t.state;
        EXPECT_EQ(state.substr(state.size() - strlen(c.stateEnd)), c.stateEnd) << state;
    }

    // An animation player whose action is gone from its set.
    PlayerAnimSet(pl, 10);
    // A slot outside the animation set shows every action field as a placeholder, with no
    // "(invalid)" mark.
    pl->anim->actionSlot = 99;
    EXPECT_STREQ(Text().action, "ActionID: -; Spr: -,-; Elemno: -/-; Time: -/-");

    // A slot without an enabled player.
    gv->debugPlayer = 3;
    DebugOverlayText t = Text();
    EXPECT_EQ(t.shown, 0);
    EXPECT_STREQ(t.name, "Player 2 Disabled");
    EXPECT_EQ(t.nameColour, green);
    PlayerEnableSet(2, 0);
    gv->debugPlayer = 2;
    EXPECT_STREQ(Text().name, "Player 1 Disabled");

    // Frame-skip settings of more than one digit are written out.
    for (auto [skip, text] : {std::pair{2, "Skip: 2"}, {2000, "Skip: 2000"}, {-1, "Skip: a"}}) {
        disp.frameSkip = skip;
        std::string speed = Text().speed;
        EXPECT_EQ(speed.substr(speed.find("Skip")), text);
    }
}

TEST_F(Overlay, DrawnAtTheBottomWhenTheLoopShowsIt)
{
    // One glyph, 3 wide and 5 high, for the first letter of every line.
    FntSpec spec;
    // Every line starts with a letter that has the same 3x5 glyph, so a probe at the first column
    // of a line finds white, or green on the name line.
    spec.pcx = PcxBytes(FntGlyphStrip({3}, 5, 200));
    spec.text = FntDefText({"size = 4,5", "spacing = 1,2", "colors = 1"},
                           {"F 0 3", "V 0 3", "P 0 3", "A 0 3", "S 0 3", "W 0 3", "C 0 3"});
    WriteFileText("f.fnt", FntBytes(spec));
    gv->sysFont[0] = FontLoad("f.fnt");
    ASSERT_NE(gv->sysFont[0], nullptr);
    TextBufPrintf(gv->warnLog, "W");
    TextBufPrintf(P(1)->clipboard, "C");
    GameLoopEnter(GAMELOOP_MATCH);
    StateAt(2, 10);
    // A plain field under the overlay.
    gv->envColorTime = -1;
    // A fixed environment colour is the expected background where nothing is drawn.
    gv->envColor = Rgb565(0, 20, 0);
    gv->demoCfg.fightEndTime = 100000;

    const int h = PIX_H;
    struct Probe {
        int x, y, colour;
    } shown[] = {{10, h - 39, white}, {110, h - 39, white}, {10, h - 31, green}, {10, h - 24, white},
                 {10, h - 17, white}, {10, 50, white},      {10, h - 10, white}};
    Frame();
    for (const Probe &p : shown)
        EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.x << "," << p.y;

    // Not in a demo unless the motif asks, nor without a followed player or
    // with the display off.
    struct Gate {
        int demo, demoInfo, player, display, drawn;
    } gates[] = {{1, 0, 1, 1, 0}, {1, 1, 1, 1, 1}, {0, 0, 0, 1, 0}, {0, 0, 1, 0, 0}};
    // Only the pixel of the frames line is checked, to tell whether the overlay was drawn under
    // each gate.
    for (const Gate &g : gates) {
        gv->demo = g.demo;
        gv->demoCfg.debugInfo = g.demoInfo;
        gv->debugPlayer = g.player;
        gv->cfg.debug.debug = g.display;
        Frame();
        EXPECT_EQ(Pixel(10, h - 39) == white, g.drawn == 1) << g.demo << g.demoInfo << g.player << g.display;
    }
    gv->demo = 0;

    // A disabled player: its name line only, and no clipboard.
    gv->debugPlayer = 3;
    gv->cfg.debug.debug = 1;
    Frame();
    EXPECT_EQ(Pixel(10, h - 31), green);
    // For a disabled player, the action and clipboard rows keep the background colour.
    EXPECT_EQ(Pixel(10, h - 24), Rgb565(0, 20, 0));
    EXPECT_EQ(Pixel(10, h - 10), Rgb565(0, 20, 0));
    GameLoopLeave();
}

} // namespace
