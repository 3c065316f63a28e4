// The "Continue?" screen driven frame by frame with scripted keys: placement, the answer, whose input counts, fades and drawing.
#include "velok/screens/continue.h"

#include <allegro.h>

#include <string>
#include <vector>

#include "kit/fontkit.h"
#include "kit/sprkit.h"
#include "lib/anim-lib.h"
#include "lib/disp.h"
#include "lib/font.h"
#include "lib/input-lb.h"
#include "lib/pal.h"
#include "support/keykit.h"
#include "support/pixkit.h"
#include "support/roundkit.h"
#include "velok/core/ctrlinit.h"
#include "velok/core/pal.h"

namespace {

// Fixture for the continue screen. It builds a four-player field where only players 1 and 2 stand,
// installs the default keys and makes side 1 the arcade side. The extra CNS text gives the field
// characters a state 5500: it is type S, shows anim 10, has control off, and its null controller
// fires on every tick. The answer test expects the loser to show animation action 10.
class Continue : public RoundField {
protected:
    void SetUp() override
    {
        RoundField::SetUp();
        CharKit kit = FieldKitChar();
        kit.cns += "[Statedef 5500]\ntype = S\nanim = 10\nctrl = 0\n[State 5500, none]\ntype = null\ntrigger1 = 1\n";
        Field(4, kit);
        // Slots 3 and 4 are the partners of sides 1 and 2, so each test starts with them off. The
        // placement test turns one on only for its own cases.
        PlayerEnableSet(3, 0);
        PlayerEnableSet(4, 0);
        InitKeysDefault();  // side 1: Left, Right, "," for a; side 2: Pad 4, Pad 6, Pad - for a
        // The tests call the frame function back to back, so the display's wait between frames is
        // switched off.
        disp.noFrameWait = 1;
        // Side 1 is the human side unless a test says otherwise. With side 1, only side 1's keys
        // and events move or confirm the answer.
        gv->arcadeSide = 1;
    }
    void TearDown() override
    {
        // The drawing test loads its own font into this slot. Freeing it here and nulling the
        // pointer keeps a freed font out of the next test.
        FontFree(gv->sysFont[1]);
        gv->sysFont[1] = nullptr;
        RoundField::TearDown();
    }
    // This is the red multiplier of the global palette effect: 256 is full brightness and 0 is
    // black. The fade checks below read it frame by frame.
    int Level() { return PalFxGlobalGet()->cur.mulR; }
    // The key's press is read in one frame and its release in the next.
    void Stroke(int allegroKey)
    {
        // Each Stroke therefore moves the screen on by two frames. That counts toward the fade
        // timings the tests check.
        KeyKitTap(allegroKey);
        ContinueScreenFrame();
        ContinueScreenFrame();
    }
};

TEST_F(Continue, LoserAndPartnerTakeTheCentre)
{
    // With no partner the loser stands at 190. With a partner the pair stands 40 either side of
    // that point, at 150 and 230.
    gv->stage.startX = 30;  // where the round's restart puts the camera
    struct Case {
        int side, partner;
        int loser;
        float loserX, partnerX;
    } cases[] = {
        {1, 0, 1, 190.0f, 0.0f},
        {2, 0, 2, 190.0f, 0.0f},
        {1, 1, 1, 150.0f, 230.0f},  // the loser faces right: its partner stands to its right
        {2, 1, 2, 150.0f, 230.0f},
    };
    for (const Case &c : cases) {
        gv->arcadeSide = c.side;
        // The partner's slot is the loser's plus two, so 3 for side 1 and 4 for side 2. It is
        // enabled only in the partner cases and switched off again at the end of each case.
        PlayerEnableSet(c.loser + 2, c.partner);
        ContinueScreenEnter();
        Player *loser = P(c.loser), *partner = P(c.loser + 2);
        // The loser is the player on the arcade side.
        EXPECT_EQ(loser->state.stateNo, CONTINUE_STATE) << c.side;
        EXPECT_EQ(loser->posX, c.loserX) << c.side << " " << c.partner;
        EXPECT_EQ(loser->life, loser->lifeMax) << "set up for a round";
        if (c.partner) {
            EXPECT_EQ(partner->state.stateNo, CONTINUE_STATE);
            EXPECT_EQ(partner->posX, c.partnerX);
            EXPECT_EQ(partner->facing, -loser->facing) << "turned to face the loser";
        }
        // Leaving after each case means the next Enter places the players afresh, under the next
        // case's side and partner setting.
        ContinueScreenLeave();
        PlayerEnableSet(c.loser + 2, 0);
    }
}

TEST_F(Continue, ScriptedAnswerWithFadeInAndFadeOut)
{
    // The fade-in rises 32 a frame from frame 0. For example, frame 3 gives 96 and frame 7 gives
    // 224. From frame 8 onward the level holds at 256.
    ContinueScreenEnter();
    // Fade-in: 32 per frame over the first eight frames.
    for (int frame = 0; frame < 10; frame++) {
        ASSERT_EQ(ContinueScreenFrame(), 1);
        EXPECT_EQ(Level(), frame < 8 ? 32 * frame : 256) << frame;
    }
    EXPECT_EQ(ContinueScreenAnswer(), 1) << "the answer starts at Yes";
    // Ten frames have run, so the loser's state time is 10. This shows the screen steps the
    // loser's state machine on every frame.
    EXPECT_EQ(P(1)->state.time, 10) << "the loser runs its states";
    EXPECT_EQ(AnimObjActionNo(P(1)->anim), 10);

    // Right moves the answer to No (0), and Left brings it back to Yes (1).
    Stroke(KEY_RIGHT);
    EXPECT_EQ(ContinueScreenAnswer(), 0);
    Stroke(KEY_LEFT);
    EXPECT_EQ(ContinueScreenAnswer(), 1);
    Stroke(KEY_DOWN);  // neither a side nor a button
    EXPECT_EQ(ContinueScreenAnswer(), 1);

    // The frame that reads the confirm still returns 1 at full brightness. The fade-out starts on
    // the next frame.
    KeyKitTap(KEY_COMMA);  // button a confirms
    ASSERT_EQ(ContinueScreenFrame(), 1);
    EXPECT_EQ(Level(), 256);
    KeyKitTap(KEY_RIGHT);  // too late
    std::vector<int> levels, goOn;
    for (int i = 0; i < 8; i++) {
        goOn.push_back(ContinueScreenFrame());
        levels.push_back(Level());
    }
    // The fade-out drops 32 a frame from 256. The eighth frame reaches 0 and returns 0, which ends
    // the screen.
    EXPECT_EQ(levels, (std::vector<int>{224, 192, 160, 128, 96, 64, 32, 0}));
    EXPECT_EQ(goOn, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 0})) << "the screen ends after the eighth";

    // The persisted var is set to 7 first, so the check after Leave can show that a Yes clears it
    // to 0. The same Leave returns 1 and records the choice.
    gv->persist[0][0][0].var[3] = 7;
    EXPECT_EQ(ContinueScreenLeave(), 1);
    EXPECT_EQ(gv->continueChosen, 1);
    EXPECT_EQ(gv->persist[0][0][0].var[3], 0);
}

TEST_F(Continue, EscapeSaysNo)
{
    // Starting from 0 lets the final check show that a No leaves the recorded choice at 0.
    gv->continueChosen = 0;
    ContinueScreenEnter();
    KeyKitTap(KEY_ESC);
    int frames = 0;
    // The bound of 20 turns a screen that never ends into a failure instead of a hang. Escape
    // gives the usual eight fade-out frames.
    while (ContinueScreenFrame())
        ASSERT_LT(++frames, 20);
    EXPECT_EQ(frames, 8);
    EXPECT_EQ(ContinueScreenLeave(), 0);
    EXPECT_EQ(gv->continueChosen, 0);
}

TEST_F(Continue, AltEnterSwitchesTheScreenAndAnswersNothing)
{
    KeyKitModesAccepted modes;
    ContinueScreenEnter();
    // Alt stays held across the whole Enter stroke and is let go only after it.
    KeyKitPress(KEY_ALT);
    Stroke(KEY_ENTER);  // player 1's start
    KeyKitRelease(KEY_ALT);
    int goOn = 1;
    for (int i = 0; i < 10; i++)
        goOn = ContinueScreenFrame();
    EXPECT_EQ(gfx.driver, GFX_DRV_DIRECTX_ACCEL) << "switched to full screen";
    // Ten more frames pass with the screen still running, so the Enter press was spent on the
    // switch and did not confirm.
    EXPECT_EQ(goOn, 1) << "the start press went with the switch";
    ContinueScreenLeave();
}

TEST_F(Continue, AltEnterIsTheEnterKeyWhateverTheRemapMakesOfIt)
{
    KeyKitModesAccepted modes;
    KeyKitPad pad;
    KeyKitStartOnSAOnEnter();
    struct Case {
        const char *name;
        int key;  // 0: the pad's start
        int chord;  // the whole chord typed before the first frame reads it
        int switches;
    } cases[] = {
        {"Alt+Enter switches, and its a confirms nothing", KEY_ENTER, 0, 1},
        {"nor when typed inside one frame", KEY_ENTER, 1, 1},
        {"Alt+S is player 1's start, which confirms", KEY_S, 0, 0},
        {"also typed inside one frame", KEY_S, 1, 0},
        {"so is the pad's start with Alt held", 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The driver is taken again before each case, because a switch in an earlier case changes
        // it. The comparison therefore sees only this case's switch.
        int driver = gfx.driver;
        ContinueScreenEnter();
        KeyKitPress(KEY_ALT);
        pad.KeyOrButton(c.key, 1);
        // In the chord cases, both press and release are queued before any frame reads them.
        if (c.chord) {
            pad.KeyOrButton(c.key, 0);
            KeyKitRelease(KEY_ALT);
        }
        int frames = 0;
        // The screen ends only after a confirm and its fade-out. Stopping short of 20 frames
        // therefore means the case confirmed.
        while (frames < 20 && ContinueScreenFrame())
            frames++;
        EXPECT_EQ(gfx.driver != driver, c.switches == 1);
        EXPECT_EQ(frames < 20, c.switches == 0) << "confirmed";
        // In the held cases the keys are let go only after the frames have run, so they stay down
        // throughout.
        if (!c.chord) {
            pad.KeyOrButton(c.key, 0);
            KeyKitRelease(KEY_ALT);
        }
        ContinueScreenLeave();
    }
}

TEST_F(Continue, OnlyTheHumanSidesControlsCount)
{
    struct Case {
        int arcadeSide, survivalSide;
        int code;  // an input event as the input engine queues it
        int answer, confirmed;
    } cases[] = {
        {1, 0, 77, 1, 0},   // the computer side's Right (its pad mapped onto its keys)
        {1, 0, 74, 1, 0},   // and its button
        {1, 0, 205, 0, 0},  // the human side's Right
        {2, 0, 77, 0, 0},
        {2, 0, 205, 1, 0},
        {2, 0, 74, 1, 1},
        {0, 0, 77, 0, 0},   // one setting for both sides: either counts
        {1, 0, 77 | INPUT_RELEASE, 1, 0},
    };
    for (const Case &c : cases) {
        gv->arcadeSide = c.arcadeSide;
        gv->survivalSide = c.survivalSide;
        ContinueScreenEnter();
        // The event goes straight into the input queue, with no key script. This lets one side's
        // pad-style codes and release events be tested alone.
        InputEventPush(c.code);
        int goOn = 1;
        // The event is read in the first frame. A confirm there is followed by eight fade-out
        // frames, and the eighth returns 0. So after nine frames, goOn is 0 exactly when the case
        // confirmed.
        for (int i = 0; i < 9; i++)
            goOn = ContinueScreenFrame();
        EXPECT_EQ(ContinueScreenAnswer(), c.answer) << c.arcadeSide << " " << c.code;
        EXPECT_EQ(goOn == 0, c.confirmed == 1) << c.arcadeSide << " " << c.code;
        ContinueScreenLeave();
    }
}

TEST_F(Continue, DrawsTheQuestionAndAnswersOverADarkenedField)
{
    FntSpec spec;
    spec.pcx = PcxBytes(FntGlyphStrip({3}, 5, 200));
    std::vector<std::string> map;
    // Each character the screen prints maps to the same 3-pixel glyph, so text widths follow from
    // glyph counts. "Continue?" has 9 glyphs and 8 one-pixel gaps: 27 + 8 = 35 pixels, from 142 to
    // 176 around 159. "Yes" takes 11 pixels, ending at 149. "No" takes 7, starting at 169.
    for (char ch : std::string("Continue?YsN"))
        map.push_back(std::string(1, ch) + " 0 3");
    spec.text = FntDefText({"size = 4,5", "spacing = 1,2", "colors = 1"}, map);
    WriteFileText("f.fnt", FntBytes(spec));
    gv->sysFont[1] = FontLoad("f.fnt");
    ASSERT_NE(gv->sysFont[1], nullptr);
    Palette field;
    // The field palette joins the palette list under a group mask. This makes the screen's dimming
    // of the field readable from field.fx. Nine frames in, the field has been halved to 128.
    ASSERT_EQ(PalInit(&field, 256, nullptr, 1), 1);
    const PalGroupMask spare = PalGroupMaskMake(0x80000000u, 0);
    PalListAdd(&field, spare);

    ContinueScreenEnter();
    ContinueScreenFrame();
    EXPECT_EQ(field.fx.mulR, 256) << "not in the first frame";
    for (int i = 0; i < 8; i++)
        ContinueScreenFrame();
    EXPECT_EQ(field.fx.mulR, 128);
    EXPECT_EQ(field.fx.mulB, 128);

    // These are RGB565 values: full white, and a grey at about half of each channel.
    const uint16_t white = Rgb565(31, 63, 31), grey = Rgb565(16, 32, 16);
    // Bounding box of a colour within a region.
    auto box = [&](uint16_t colour, int x1, int y1, int x2, int y2) {
        int l = 999, r = -1, b = -1;
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++)
                if (Pixel(x, y) == colour) {
                    l = std::min(l, x);
                    r = std::max(r, x);
                    b = std::max(b, y);
                }
        return std::vector<int>{l, r, b};
    };
    // "Continue?": nine glyphs 3 wide, 1 apart, centred at 159 in white.
    EXPECT_EQ(box(white, 100, 30, 220, 45), (std::vector<int>{159 - 17, 159 + 17, 40}));
    EXPECT_EQ(Pixel(159 + 18, 41), 0) << "the black copy one pixel down-right";
    EXPECT_EQ(box(white, 100, 50, 160, 65), (std::vector<int>{149 - 10, 149, 60})) << "Yes, right-aligned";
    EXPECT_EQ(box(grey, 160, 50, 220, 65), (std::vector<int>{169, 169 + 6, 60})) << "No, left-aligned";

    // After Right, the highlight swaps sides: "Yes" turns grey and "No" turns white, at the same
    // edges.
    Stroke(KEY_RIGHT);
    EXPECT_EQ(box(grey, 100, 50, 160, 65)[1], 149);
    EXPECT_EQ(box(white, 160, 50, 220, 65)[0], 169);

    ContinueScreenLeave();
    // The spare group leaves the palette list before the palette it refers to is freed.
    PalListRemove(spare);
    PalFree(&field);
}

} // namespace
