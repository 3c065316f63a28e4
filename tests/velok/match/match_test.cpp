/*
 * Exercises the match layer against stage and character files written to disk: stage loading and
 * its error messages, the derived stage values, life and round balance between teams, round
 * resets, turns and survival progression, and the release of character cache references. The
 * MatchTest fixture writes two kit characters, points gv's select list and stage path at them, and
 * routes drawing into a pixel canvas. A test writes its own stage variant if it needs one, then
 * calls StageLoad before MatchTeamsSetup and drives rounds with MatchRoundReset,
 * MatchTurnsNextMember or RoundUpdate. TearDown frees palettes, team sprites and players, then
 * requires every select entry to hold zero cache references, so anything a test loads must be
 * released through those calls.
 */
#include "velok/match/match.h"

#include <allegro.h>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kit/sprkit.h"
#include "lib/bg.h"
#include "lib/disp.h"
#include "lib/libbase.h"
#include "lib/pal.h"
#include "lib/snd-lib.h"
#include "lib/spr-lib.h"
#include "lib/textbuf.h"
#include "lib/vbuf.h"
#include "support/bgmkit.h"
#include "support/charkit.h"
#include "support/roundkit.h"
#include "support/deftext.h"
#include "support/pixkit.h"
#include "support/recordkit.h"
#include "support/stagekit.h"
#include "support/testkit.h"
#include "velok/core/common.h"
#include "velok/core/gamemusic.h"
#include "velok/core/gamevars.h"
#include "velok/core/pal.h"
#include "velok/match/camera.h"
#include "velok/match/fight.h"
#include "velok/match/round.h"
#include "velok/player/chardef.h"
#include "velok/player/explod.h"
#include "velok/player/p-make.h"
#include "velok/player/player.h"

namespace {

// Two kit characters (select entries 0 "Kit" and 1 "Two", the second also
// with a face sprite 9000,0) and the kit stage "stages/kit.def".
class MatchTest : public GameVarsTest {
protected:
    // Runs the base fixture's SetUp first, because every later step writes into gv; it then builds
    // the characters on disk, the three-entry select list, the stage file and the drawing target.
    void SetUp() override
    {
        GameVarsTest::SetUp();
        CommandLineNone();
        PalFxGlobalInit();
        MatchRecordSet();
        gv->options.difficulty = 4;
        // Pass 0 writes "Kit" to chars/kit. Pass 1 writes "Two" to chars/two and also zips it,
        // with a sprite file of two images: one whose group is left at its default, and the face
        // sprite in group 9000.
        for (int i = 0; i < 2; i++) {
            CharKit kit = CharKitFighter(i ? "Two" : "Kit");
            if (i) {
                SffEntry a, b;
                a.pcx = PcxBytes(PcxPattern(4, 3, 7));
                b.group = 9000;
                b.pcx = PcxBytes(PcxPattern(5, 2, 9));
                kit.sff = SffBytes({a, b});
            }
            kit.WriteDir(i ? "chars/two" : "chars/kit");
            if (i) {
                MakeDirs("chars");
                // The zip backs select entry 2. A failed write aborts the setup before any entry
                // can point at a missing file.
                ASSERT_TRUE(kit.WriteZip("chars/two.zip"));
            }
        }
        // Entries 1 and 2 are the same character, loaded once from a directory and once from the
        // zip; TeamFaceSprites relies on both giving the same face image.
        entries.resize(3);
        Entry(0, "chars/kit");
        Entry(1, "chars/two");
        Entry(2, "chars/two.zip");
        // gv keeps a raw pointer into the vector's storage, so entries must not grow or shrink
        // while a test runs.
        gv->charList = entries.data();
        gv->charCount = (int)entries.size();
        StageKit().Write("stages/kit.def");
        StrCopy(gv->stageFile, sizeof gv->stageFile, "stages/kit.def");
        canvas = PixCanvas(0);
        // Draws land in canvas, with rows as the row table. TearDown clears vbufTarget before
        // destroying the bitmap, so the target never outlives the canvas.
        PixVbufTargetSet(canvas, &rows);
    }
    // Frees the palette list, team sprites and players first. Those hold the character cache
    // references, and the check below needs every count back at zero. Only then are the cache and
    // the slots dropped.
    void TearDown() override
    {
        PalListFree();
        MatchTeamSpritesFree();
        MatchPlayersFree();
        for (auto &e : entries)
            EXPECT_EQ(e.cacheRefs, 0);
        PlayerCacheFlush();
        PlayerSlotsFree();
        // Resets the drawing target before destroy_bitmap, so nothing is left pointing at the
        // freed canvas.
        vbufTarget = VbufTarget{};
        destroy_bitmap(canvas);
        disp = DispState{};
        PalFxGlobalFree();
        GameVarsTest::TearDown();
    }
    void Entry(int i, const char *dir)
    {
        CharKitEntrySet(&entries[i], dir);
    }
    // A side's team in a mode; every member the given character.
    void Team(int side, int mode, int count, int charIndex = 0)
    {
        // Sides are numbered from 1 while gv->teams is indexed from 0. TeamSetup decides the
        // member count for the mode, and the loop then fills whatever members that produced.
        TeamSetup(&gv->teams[side - 1], side, mode, count);
        for (int m = 0; m < TeamMemberCount(&gv->teams[side - 1]); m++) {
            TeamMember *mem = TeamMemberAt(&gv->teams[side - 1], m);
            mem->charIndex = charIndex;
            mem->palNo = 0;
        }
    }
    // Side 1 always plays character 0 ("Kit") and side 2 character 1 ("Two"). The stage must be
    // loaded before MatchTeamsSetup. A failed ASSERT here ends only this helper, printing
    // gv->errorText.
    void Match(int mode1, int count1, int mode2, int count2)
    {
        Team(1, mode1, count1);
        Team(2, mode2, count2, 1);
        ASSERT_EQ(StageLoad(), 1) << gv->errorText;
        // Argument 0 is the fresh-match form used throughout. FreeingReleasesEveryCacheReference
        // shows that 2 keeps persistent variables and that 1 rebuilds the players.
        ASSERT_EQ(MatchTeamsSetup(0), 1) << gv->errorText;
    }
    // Slots count from 1. Side 1's members take the odd slots (1, 3) and side 2's the even ones
    // (2, 4). Helpers start at slot 5.
    Player *P(int slot) { return PlayerSlotGet(slot); }
    // Returns -1 when slot 1 is empty or its character data is missing, so the comparison fails
    // instead of dereferencing null.
    int Member1Char() { return P(1) && P(1)->charData ? P(1)->charData->selIndex : -1; }

    // Backs gv->charList and gv->charCount. Tests read each entry's cacheRefs to count how many
    // loaded players share that character.
    std::vector<CharInfo> entries;
    BITMAP *canvas = nullptr;
    std::vector<int> rows;
};

TEST_F(MatchTest, StageLoadMessages)
{
    // Each case points at one StageKit section, gives it replacement text (empty drops the
    // section), and names the exact message StageLoad must leave in gv->errorText.
    struct Case {
        std::string StageKit::*group;
        std::string text;
        const char *message;
    };
    const Case cases[] = {
        {&StageKit::camera, "", "Missing camera info: stages/kit.def"},
        {&StageKit::playerInfo, "", "Missing player info: stages/kit.def"},
        {&StageKit::playerInfo,
         "[PlayerInfo]\np1startx = -70\np1starty = 0\np1startz = 0\np1facing = 1\np2startx = 70\n"
         "p2starty = 0\np2startz = 0\np2facing = -1\nleftbound = -1000\nrightbound = 1000\ntopbound = 0\n",
         "Can't read player info: stages/kit.def"},
        {&StageKit::scaling, "", "Missing scaling info: stages/kit.def"},
        {&StageKit::scaling, "[Scaling]\ntopz = 0\nbotz = 50\ntopscale = 1\n", "Can't read scaling info: stages/kit.def"},
        {&StageKit::bound, "", "Missing bound info: stages/kit.def"},
        {&StageKit::bound, "[Bound]\nscreenleft = 15\n", "Can't read bound info: stages/kit.def"},
        {&StageKit::stageInfo, "", "Missing stage info: stages/kit.def"},
        {&StageKit::bgdef, "[BGdef]\nspr = none.sff\n",
         "Can't load sprite file stages/none.sff\nBG error reading stages/kit.def"},
        {&StageKit::bgs, "", "Need at least one [BG] type bg\nBG error reading stages/kit.def"},
    };
    for (const Case &c : cases) {
        StageKit kit;
        // Assigns through the member pointer to a freshly made StageKit, so only one section
        // differs from the valid default in each case.
        kit.*c.group = c.text;
        kit.Write("stages/kit.def");
        // Cleared so that the comparison below sees only the message from this load.
        gv->errorText[0] = 0;
        EXPECT_EQ(StageLoad(), 0) << c.message;
        EXPECT_STREQ(gv->errorText, c.message);
        // A failed load must leave no background behind.
        EXPECT_EQ(gv->stageBg, nullptr);
    }
    // A stage path with no file behind it fails at the open, before any section is parsed.
    StrCopy(gv->stageFile, sizeof gv->stageFile, "stages/none.def");
    EXPECT_EQ(StageLoad(), 0);
    EXPECT_STREQ(gv->errorText, "Can't open stage: stages/none.def");
}

TEST_F(MatchTest, StageDefaultsAndDerivedValues)
{
    // The camera and stage-info sections are present but empty, so their values come from
    // defaults. PlayerInfo sets every key, so the later players can be checked as derived values.
    StageKit kit;
    kit.camera = "[Camera]\n";
    kit.playerInfo = "[PlayerInfo]\np1startx = -70\np1starty = 3\np1startz = 4\np1facing = 0\np2startx = 70\n"
                     "p2starty = 5\np2startz = 6\np2facing = -5\nleftbound = -300\nrightbound = 310\n"
                     "topbound = -2\nbotbound = 8\n";
    kit.scaling = "[Scaling]\ntopz = 20\nbotz = 20\ntopscale = .5\nbotscale = .75\n";
    kit.stageInfo = "[StageInfo]\n";
    kit.bgdef = "[BGdef]\nspr = stages/bg.sff\n";  // from the program's directory
    kit.Write("stages/kit.def");
    // The debug setting switches on debugPlayer, as the check further down shows; the second load
    // turns it off again.
    gv->cfg.debug.debug = 1;
    ASSERT_EQ(StageLoad(), 1) << gv->errorText;
    const StageVars &st = gv->stage;
    EXPECT_EQ(st.boundLeft, -75);
    EXPECT_EQ(st.boundRight, 75);
    EXPECT_EQ(st.boundHigh, -25);
    EXPECT_EQ(st.boundLow, 0);
    EXPECT_EQ(st.tension, 50);
    EXPECT_EQ(st.floorTension, 0);
    EXPECT_FLOAT_EQ(st.verticalFollow, 0.2f);
    EXPECT_EQ(st.zOffset, 190);
    EXPECT_EQ(gv->stageZOffset, 190);
    EXPECT_EQ(st.zOffsetLink, -1);
    EXPECT_EQ(gv->stageAutoTurn, 0);
    EXPECT_EQ(st.resetBg, 1);
    // No [Shadow]: black at 128 and y scale 0.4; no reflection.
    EXPECT_EQ(gv->stageShadowColour, 0);
    EXPECT_EQ(gv->stageShadowIntensity, 128);
    EXPECT_FLOAT_EQ(gv->stageShadowYScale, 0.4f);
    EXPECT_EQ(gv->stageReflect, 0);
    // Players 3 and 4 stand 25 behind 1 and 2; facings by sign.
    EXPECT_EQ(st.playerX[2], -95);
    EXPECT_EQ(st.playerX[3], 95);
    EXPECT_EQ(st.playerY[3], 5);
    EXPECT_EQ(st.playerZ[2], 4);
    // p1facing 0 still yields 1, and p2facing -5 yields -1.
    EXPECT_EQ(st.playerFacing[0], 1);
    EXPECT_EQ(st.playerFacing[1], -1);
    EXPECT_EQ(st.playerFacing[2], 1);
    EXPECT_EQ(st.playerFacing[3], -1);
    EXPECT_FLOAT_EQ(gv->stageLeftBound, -300);
    EXPECT_FLOAT_EQ(gv->stageRightBound, 310);
    EXPECT_FLOAT_EQ(gv->stageZTop, -2);
    EXPECT_FLOAT_EQ(gv->stageZBottom, 8);
    // Equal z ends: the bottom scale is raised by 1.
    EXPECT_FLOAT_EQ(gv->stageScaleBottom, 1.75f);
    EXPECT_FLOAT_EQ(gv->stageScaleZTop, 20);
    EXPECT_EQ(gv->debugPlayer, 1);
    // Empty helper records in slots 5 and 6, ids from 0, masks from word 1.
    ASSERT_EQ(gv->playerSlotCount, 6);
    for (int slot = 5; slot <= 6; slot++) {
        ASSERT_NE(P(slot), nullptr);
        EXPECT_EQ(P(slot)->slot, slot);
        EXPECT_EQ(P(slot)->id, slot - 5);
        EXPECT_EQ(P(slot)->enabled, 0);
        // Slot 5 takes bit 4 of mask word 1, and slot 6 takes bit 5.
        EXPECT_TRUE(PalGroupMaskEqual(P(slot)->palMask, PalGroupMaskMake(1u << (slot - 1), 1)));
    }
    ASSERT_NE(gv->stageBg, nullptr);
    // Without a zoffsetlink there is no element to follow.
    EXPECT_EQ(gv->stage.groundElem, nullptr);

    // Second load: a BG with id 7 is appended after the kit's own, and shadow, reflection and
    // autoturn are set.
    kit = StageKit();
    kit.stageInfo = "[StageInfo]\nzoffsetlink = 7\nautoturn = 1\n";
    kit.bgs += "[BG ground]\ntype = dummy\nid = 7\n";
    kit.shadow = "[Shadow]\ncolor = 300,-5,128\nintensity = 90\nyscale = .5\nfade.range = -100,-20\n";
    kit.reflection = "[Reflection]\nintensity = 40\n";
    kit.Write("stages/kit.def");
    // Freeing the players also drops the stage background, which lets StageLoad run again on the
    // same fixture.
    MatchPlayersFree();
    // 40 helpers make 4 + 40 = 44 slots, as the check after the third load shows.
    gv->cfg.engine.helperMax = 40;
    gv->cfg.debug.debug = 0;
    ASSERT_EQ(StageLoad(), 1) << gv->errorText;
    EXPECT_EQ(gv->stageShadowColour, Rgb565(31, 0, 16));  // channels clamped to 0..255
    EXPECT_EQ(gv->stageShadowIntensity, 90);
    EXPECT_EQ(gv->stageShadowFadeLow, -100);
    EXPECT_EQ(gv->stageShadowFadeHigh, -20);
    EXPECT_EQ(gv->stageReflect, 40);
    EXPECT_EQ(gv->stageAutoTurn, 1);
    EXPECT_EQ(gv->debugPlayer, 0);
    // The element with id 7 is the appended one, so it sits in slot 1, just after the kit's own BG
    // in slot 0.
    EXPECT_EQ(gv->stage.groundElem, BGFindElemSlot(gv->stageBg, 1));
    // Link 8 matches no element's id, so no ground element is set.
    kit.stageInfo = "[StageInfo]\nzoffsetlink = 8\n";
    kit.Write("stages/kit.def");
    MatchPlayersFree();
    ASSERT_EQ(StageLoad(), 1);
    EXPECT_EQ(gv->stage.groundElem, nullptr) << "an id no element has";
    ASSERT_EQ(gv->playerSlotCount, 44);
    // Slot 32 takes bit 31 of word 1, and slot 33 wraps to bit 0 of word 2: each word holds 32
    // slots.
    EXPECT_TRUE(PalGroupMaskEqual(P(32)->palMask, PalGroupMaskMake(1u << 31, 1)));
    EXPECT_TRUE(PalGroupMaskEqual(P(33)->palMask, PalGroupMaskMake(1u << 0, 2)));
}

// A stage whose zoffsetlink names an element moves its ground line with that
// element: the line is the integer part of (the element's start y - camera y x
// its y delta + zoffset + 0.999999), so a whole sum stays where it is.
TEST_F(MatchTest, LinkedGroundLineFollowsItsElement)
{
    StageKit kit;
    kit.stageInfo = "[StageInfo]\nzoffset = 190\nzoffsetlink = 7\n";
    kit.bgs += "[BG ground]\ntype = dummy\nid = 7\nstart = 0,3\ndelta = 1,.5\n";
    kit.Write("stages/kit.def");
    ASSERT_EQ(StageLoad(), 1) << gv->errorText;
    ASSERT_NE(gv->stage.groundElem, nullptr);
    const struct {
        float cameraY;
        int line;
    } cases[] = {{0, 193}, {-20, 203}, {-21, 204}, {-1, 194}, {-4000, 2193}, {30, 178}};
    for (const auto &c : cases) {
        CameraSetPos(0, c.cameraY);
        // Drawing the stage is what moves stageZOffset; moving the camera alone does not.
        StageBgDraw();
        EXPECT_EQ(gv->stageZOffset, c.line) << "camera y " << c.cameraY;
    }
}

TEST_F(MatchTest, StageMusicSettings)
{
    StageKit kit;
    kit.music = "[Music]\nbgmusic = sound/stage.mp3\nbgvolume = 12\n";
    kit.Write("stages/kit.def");
    // Sound is still off here, so the [Music] section is skipped.
    ASSERT_EQ(StageLoad(), 1);
    EXPECT_STREQ(gv->stage.music, "") << "read only while sound is on";
    MatchPlayersFree();
    gv->cfg.sound.sound = 1;
    SndSetState(1);
    ASSERT_EQ(StageLoad(), 1);
    EXPECT_STREQ(gv->stage.music, "sound/stage.mp3");
    EXPECT_EQ(gv->stage.musicVolume, 12);
    MatchPlayersFree();
    // A match-level music file replaces both the stage's file and its volume.
    StrCopy(gv->stageMusicFile, sizeof gv->stageMusicFile, "sound/opponent.mid");
    ASSERT_EQ(StageLoad(), 1);
    EXPECT_STREQ(gv->stage.music, "sound/opponent.mid") << "the match's own music wins";
    EXPECT_EQ(gv->stage.musicVolume, 0);
    SndSetState(0);
}

TEST_F(MatchTest, StageMusicOpensWithTheStageAndStopsWithTheMatch)
{
    using Calls = std::vector<std::string>;
    // The kit records the music backend's calls. Each Take returns the calls made since the
    // previous Take, so every check covers just one load or free.
    BgmKit *k = BgmKitInstall();
    GameMusicHostSet();  // the game's own settings, the kit's players
    gv->cfg.sound.sound = 1;
    gv->cfg.sound.playMidi = 1;
    SndSetState(1);
    StageKit kit;
    kit.music = "[Music]\nbgmusic = sound/stage.mid\nbgvolume = 12\n";
    kit.Write("stages/kit.def");
    ASSERT_EQ(StageLoad(), 1) << gv->errorText;
    EXPECT_EQ(k->Take(), Calls{"midiLoad sound/stage.mid"});
    EXPECT_EQ(gv->stageBgm.kind, BGM_KIND_MIDI);
    EXPECT_EQ(gv->stageBgm.volume, 12);
    EXPECT_FALSE(gv->stageBgm.started) << "opened, not started";
    // Freeing the match destroys the MIDI that the stage opened but never started.
    MatchPlayersFree();
    EXPECT_EQ(k->Take(), Calls{"midiDestroy"});
    EXPECT_EQ(gv->stageBgm.kind, BGM_KIND_NONE);

    // In demo mode stage music loads only when demoCfg.playBgm is set.
    gv->demo = 1;
    ASSERT_EQ(StageLoad(), 1);
    EXPECT_EQ(k->Take(), Calls{}) << "a demo match plays no stage music unless the motif asks";
    MatchPlayersFree();
    gv->demoCfg.playBgm = 1;
    ASSERT_EQ(StageLoad(), 1);
    EXPECT_EQ(k->Take(), Calls{"midiLoad sound/stage.mid"});
    MatchPlayersFree();
    gv->demo = 0;

    // A file type the music layer cannot play makes the whole stage load fail, with the message
    // below.
    kit.music = "[Music]\nbgmusic = sound/stage.it\n";
    kit.Write("stages/kit.def");
    EXPECT_EQ(StageLoad(), 0);
    EXPECT_STREQ(gv->errorText, "Music file not supported: sound/stage.it");
    MatchPlayersFree();
    SndSetState(0);
    BgmKitRemove();
}

TEST_F(MatchTest, LifeBalanceAndRoundsToWin)
{
    struct Case {
        // Each row gives two team layouts, the survival side and the match wins, then the expected
        // per-side life factor, rounds to win, side 1's draws allowed and life reset, and side 1's
        // life regain base and slope.
        int mode1, count1, mode2, count2, survival, matchWins;
        float factor1, factor2;
        int rounds1, rounds2, draws1, lifeReset;
        int regainBase1;
        float regainA1;
    };
    const Case cases[] = {
        {TEAM_MODE_SINGLE, 1, TEAM_MODE_SINGLE, 1, 0, 2, 1.0f, 1.0f, 2, 2, 1, 1, 0, 0.0f},
        // Two fighting together against one with equal rounds: half the life each.
        {TEAM_MODE_SIMUL, 2, TEAM_MODE_SINGLE, 1, 0, 2, 0.5f, 1.0f, 2, 2, 1, 1, 0, 0.0f},
        {TEAM_MODE_SINGLE, 1, TEAM_MODE_SIMUL, 2, 0, 2, 1.0f, 0.5f, 2, 2, 1, 1, 0, 0.0f},
        // Turns: rounds to win is the other side's group count; life carries over.
        {TEAM_MODE_TURNS, 3, TEAM_MODE_TURNS, 2, 0, 2, 2.0f / 3.0f, 1.0f, 2, 3, 0, 0, 125, 275.0f},
        {TEAM_MODE_TURNS, 3, TEAM_MODE_SINGLE, 1, 0, 2, 2.0f / 3.0f, 1.0f, 2, 3, 0, 0, 125, 275.0f},
        // Survival: the counted side never wins; one group against it wins with one round.
        {TEAM_MODE_SINGLE, 1, TEAM_MODE_SINGLE, 1, 1, 2, 1.0f, 1.0f, 999999, 1, 1, 1, 0, 0.0f},
        {TEAM_MODE_TURNS, 3, TEAM_MODE_SINGLE, 1, 1, 2, 0.8f, 1.0f, 999999, 3, 0, 0, 41, 110.0f},
        // Zero rounds to win count as one.
        {TEAM_MODE_SIMUL, 2, TEAM_MODE_SINGLE, 1, 0, 0, 0.5f, 1.0f, 0, 0, 1, 1, 0, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode1 << "x" << c.count1 << " vs " << c.mode2 << "x" << c.count2
                                        << " survival " << c.survival);
        // Releases the previous case's players and sprites before the next Match, keeping the
        // cache counts TearDown checks balanced.
        PalListFree();
        MatchTeamSpritesFree();
        MatchPlayersFree();
        gv->survivalSide = c.survival;
        gv->fightRound.matchWins = c.matchWins;
        Match(c.mode1, c.count1, c.mode2, c.count2);
        const MatchSide *sd = gv->side;
        EXPECT_NEAR(sd[0].lifeFactor, c.factor1, 1e-6);
        EXPECT_NEAR(sd[1].lifeFactor, c.factor2, 1e-6);
        EXPECT_EQ(sd[0].roundsToWin, c.rounds1);
        EXPECT_EQ(sd[1].roundsToWin, c.rounds2);
        EXPECT_EQ(sd[0].drawsAllowed, c.draws1);
        EXPECT_EQ(sd[0].lifeReset, c.lifeReset);
        EXPECT_EQ(sd[0].regainBase, c.regainBase1);
        EXPECT_NEAR(sd[0].regainA, c.regainA1, 1e-3);
        // The fighters' life maximum follows the factor (kit life 1000, Life 100%).
        EXPECT_EQ(P(1)->lifeMax, (int)std::floor(c.factor1 * 1000 + 0.5f));
        EXPECT_EQ(P(1)->life, P(1)->lifeMax);
        EXPECT_EQ(P(1)->lifeShown[0], P(1)->life);
        EXPECT_EQ(P(2)->lifeMax, (int)std::floor(c.factor2 * 1000 + 0.5f));
        EXPECT_EQ(gv->round.number, 1);
        // A fresh match starts at round 1 with the win icons cleared to -1.
        EXPECT_EQ(gv->round.winIcon[1][3], -1);
    }
    // A match named on the command line keeps every life whole.
    MatchPlayersFree();
    gv->survivalSide = 0;
    // quickVs marks the command-line match; side 1's two fighters keep 1000 life instead of 500.
    gv->quickVs = 1;
    Match(TEAM_MODE_SIMUL, 2, TEAM_MODE_SINGLE, 1);
    EXPECT_FLOAT_EQ(gv->side[0].lifeFactor, 1.0f);
    EXPECT_EQ(P(3)->lifeMax, 1000);
}

TEST_F(MatchTest, RoundResetPlacesAndResetsPlayers)
{
    Match(TEAM_MODE_SIMUL, 2, TEAM_MODE_SINGLE, 1);
    ASSERT_NE(P(3), nullptr);
    // Simul 2 against single 1 fills slots 1 to 3 only.
    EXPECT_EQ(P(4), nullptr);
    // (Time + 1) x framespercount - 1
    EXPECT_EQ(gv->round.timeLeft, 100 * 60 - 1);
    EXPECT_EQ(gv->round.endTick, gv->overTime);
    Player *p1 = P(1), *p2 = P(2), *p3 = P(3);
    EXPECT_EQ(p1->state.stateNo, 5900);
    EXPECT_EQ(p1->state.ctrl, 0);
    // Positions are the stage starts shifted by 160; player 3 stands at -95, 25 behind player 1.
    EXPECT_FLOAT_EQ(p1->posX, -70 + 160);
    EXPECT_FLOAT_EQ(p3->posX, -95 + 160);
    EXPECT_FLOAT_EQ(p2->posX, 70 + 160);
    EXPECT_EQ(p1->facing, 1);
    EXPECT_EQ(p2->facing, -1);
    EXPECT_EQ(p3->facing, 1);
    EXPECT_FLOAT_EQ(gv->side[0].standRatio, 1.0f);
    EXPECT_FLOAT_EQ(gv->cameraX, 0.0f);

    // A new round: life kept only when the side does not reset it, power and the AI switch kept.
    p1->life = 300;
    p2->life = 200;
    p1->power = 700;
    p1->aiControlled = 1;
    p2->velX = 5.0f;
    p2->posX = 10.0f;
    p2->facing = 1;
    // Side 2 keeps its life across rounds; side 1 still resets its own.
    gv->side[1].lifeReset = 0;
    gv->cameraX = 40.0f;
    gv->shakeTime = 9;
    gv->paused = 1;
    gv->pause[1].time = 30;
    gv->activePause = 1;
    gv->specialFlags[GAME_SPECIAL_NOBG] = 1;
    gv->round.state = 4;
    gv->round.winner = 2;
    gv->matchKind = MATCH_KIND_TRAINING;
    // A helper of P1 and explods of the round before.
    Player *helper = P(5);
    ASSERT_NE(helper, nullptr);
    helper->root = p1;
    PlayerEnableSet(5, 1);
    gv->explods = ExplodListCreate(2, nullptr);
    gv->sysExplods = ExplodListCreate(2, nullptr);
    ASSERT_GE(ExplodAddText(gv->explods, "a", nullptr, 0, 0), 0);
    ASSERT_GE(ExplodAddText(gv->sysExplods, "b", nullptr, 0, 0), 0);
    MatchRoundReset();
    EXPECT_EQ(helper->enabled, 0);
    EXPECT_EQ(gv->explods->live + gv->sysExplods->live, 0);
    ExplodListFree(gv->explods);
    ExplodListFree(gv->sysExplods);
    gv->explods = gv->sysExplods = nullptr;
    EXPECT_EQ(gv->round.state, 0);
    EXPECT_EQ(gv->round.winner, 0);
    EXPECT_EQ(gv->round.timeLeft, -1) << "training has no time limit";
    // Side 1 resets its life: its factor of 0.5 x 1000 kit life = 500.
    EXPECT_EQ(p1->life, 500) << "life factor 0.5";
    EXPECT_EQ(p2->life, 200);
    EXPECT_EQ(p2->lifeShown[1], 200);
    // Side 2 keeps 200 of its 1000 maximum, so it stands at 200 / 1000 = 0.2.
    EXPECT_FLOAT_EQ(gv->side[1].standRatio, 0.2f);
    EXPECT_EQ(p1->power, 700);
    EXPECT_EQ(p1->aiControlled, 1);
    // The starting x is 70 + 160; the velocity and the stray facing are reset too.
    EXPECT_FLOAT_EQ(p2->posX, 230.0f);
    EXPECT_FLOAT_EQ(p2->velX, 0.0f);
    EXPECT_EQ(p2->facing, -1);
    EXPECT_FLOAT_EQ(gv->cameraX, 0.0f);
    EXPECT_EQ(gv->shakeTime, 0);
    EXPECT_EQ(gv->paused, 0);
    EXPECT_EQ(gv->activePause, -1);
    EXPECT_EQ(gv->pause[1].time, 0);
    EXPECT_EQ(gv->specialFlags[GAME_SPECIAL_NOBG], 0);
    EXPECT_EQ(PalFxGlobalGet()->cur.mulR, 0) << "black, faded in by the round's first state";

    // Demo matches start with full power.
    gv->demo = 1;
    // In demo mode the reset gives power its maximum instead of keeping the 700.
    MatchRoundReset();
    EXPECT_EQ(p1->power, p1->powerMax);
    gv->demo = 0;

    // The command line's p2.ai, p3.life and p1.power win.
    gv->cmdAi[1] = 1;
    gv->cmdLife[2] = 77;
    gv->cmdPower[0] = 1234;
    MatchRoundReset();
    EXPECT_EQ(p2->aiControlled, 1);
    EXPECT_EQ(p3->life, 77);
    // The command-line life sets the maximum as well as the current value.
    EXPECT_EQ(p3->lifeMax, 77);
    EXPECT_EQ(p1->power, 1234);
    // The AI switch set on P1 earlier survives this reset as well.
    EXPECT_EQ(p1->aiControlled, 1);
}

TEST_F(MatchTest, StartsAndRoundTimeAtTheEndsOfTheIntRange)
{
    StageKit kit;
    // The starts sit at the two ends of int, so adding or subtracting 25 for players 3 and 4 would
    // overflow.
    kit.playerInfo = "[PlayerInfo]\np1startx = -2147483648\np1starty = 0\np1startz = 0\np1facing = 1\n"
                     "p2startx = 2147483647\np2starty = 0\np2startz = 0\np2facing = -1\n"
                     "leftbound = -300\nrightbound = 300\ntopbound = 0\nbotbound = 0\n";
    kit.Write("stages/kit.def");
    // With the largest frames per count, the round time formula exceeds int; the expected time
    // left stays at INT_MAX.
    gv->fightRound.framesPerCount = INT_MAX;
    Match(TEAM_MODE_SINGLE, 1, TEAM_MODE_SINGLE, 1);
    // Players 3 and 4 stay at the ends rather than wrap to the other one.
    EXPECT_EQ(gv->stage.playerX[2], INT_MIN);
    EXPECT_EQ(gv->stage.playerX[3], INT_MAX);
    EXPECT_EQ(gv->round.timeLeft, INT_MAX);
}

TEST_F(MatchTest, BackgroundResetAtRoundsWhenTheStageAsks)
{
    StageKit kit;
    // The control adds 1 to x on every tick over a long window, so the tick count tells whether
    // the background was reset.
    kit.bgs = "[BG a]\ntype = dummy\n[BGCtrl a]\ntype = posadd\ntime = 0,1000\nx = 1\n";
    kit.stageInfo = "[StageInfo]\nresetbg = 0\n";
    kit.Write("stages/kit.def");
    Match(TEAM_MODE_SINGLE, 1, TEAM_MODE_SINGLE, 1);
    for (int i = 0; i < 5; i++)
        BGTick(gv->stageBg);
    // With resetbg 0 a round reset leaves the background's five ticks alone.
    MatchRoundReset();
    EXPECT_EQ(gv->stageBg->tick, 5);
    ASSERT_EQ(MatchTeamsSetup(0), 1);  // a match start always resets it
    EXPECT_EQ(gv->stageBg->tick, 0);
    // Once the stage asks for resets, any round reset clears the tick count.
    gv->stage.resetBg = 1;
    BGTick(gv->stageBg);
    MatchRoundReset();
    EXPECT_EQ(gv->stageBg->tick, 0);
}

TEST_F(MatchTest, NextMemberOfTheLosingTurnsSide)
{
    Team(1, TEAM_MODE_TURNS, 2);
    Team(2, TEAM_MODE_TURNS, 3, 1);
    // Side 2's second group plays Kit, so the losing side's next fighter can be told apart by
    // name.
    gv->teams[1].entries[1].members[0].charIndex = 0;
    ASSERT_EQ(StageLoad(), 1);
    ASSERT_EQ(MatchTeamsSetup(0), 1);
    EXPECT_STREQ(P(2)->name, "Two");
    P(2)->power = 400;
    P(1)->life = 333;
    // Side 1 won, so side 2 moves from group 0 to group 1 and side 1 stays on group 0.
    gv->round.winner = 1;
    MatchTurnsNextMember();
    EXPECT_EQ(gv->round.number, 2);
    EXPECT_EQ(gv->teams[0].current, 0);
    EXPECT_EQ(gv->teams[1].current, 1);
    EXPECT_STREQ(P(2)->name, "Kit");
    EXPECT_EQ(gv->sideEntry[1].members[0].charIndex, 0);
    EXPECT_EQ(P(2)->power, 400) << "the side keeps its power";
    EXPECT_EQ(P(1)->life, 333) << "the winner's life carries over";
    // Side 2's life factor: 2 groups to beat x 1 member vs 3 x 1 -> 2/3.
    EXPECT_EQ(P(2)->life, 667);
    EXPECT_EQ(P(2)->lifeMax, 667);
    EXPECT_EQ(gv->round.state, 0);
    // Kit is now loaded for P1 and for side 2's new fighter. Two's last reference is gone.
    EXPECT_EQ(entries[0].cacheRefs, 2);
    EXPECT_EQ(entries[1].cacheRefs, 0);

    // A draw moves both sides on; a side with no group left stays.
    gv->round.winner = 0;
    // Draw: side 1 moves from group 0 to 1 and side 2 from 1 to 2. Side 1 then loses, but with two
    // groups it has nothing after group 1, so it stays put. Each call advances the round, ending
    // at 4.
    MatchTurnsNextMember();
    EXPECT_EQ(gv->teams[0].current, 1);
    EXPECT_EQ(gv->teams[1].current, 2);
    gv->round.winner = 2;
    MatchTurnsNextMember();
    EXPECT_EQ(gv->teams[0].current, 1);
    EXPECT_EQ(gv->round.number, 4);
}

TEST_F(MatchTest, FreeingReleasesEveryCacheReference)
{
    Team(1, TEAM_MODE_SIMUL, 2);  // one character twice
    Team(2, TEAM_MODE_SIMUL, 2, 1);
    ASSERT_EQ(StageLoad(), 1);
    ASSERT_EQ(MatchTeamsSetup(0), 1);
    // The same character in two members counts two references on its select entry.
    EXPECT_EQ(entries[0].cacheRefs, 2);
    EXPECT_EQ(entries[1].cacheRefs, 2);
    P(3)->var[55] = 12;  // above the kit's IntPersistIndex of 50
    PalListFree();
    MatchPlayersFree();
    EXPECT_EQ(entries[0].cacheRefs, 0);
    EXPECT_EQ(entries[1].cacheRefs, 0);
    EXPECT_EQ(gv->persist[0][0][1].var[55], 12);
    for (int slot = 1; slot <= gv->playerSlotCount; slot++)
        EXPECT_EQ(gv->players[slot], nullptr) << slot;
    EXPECT_EQ(gv->enabledCount, 0);
    EXPECT_EQ(gv->stageBg, nullptr);
    PlayerCacheFlush();
    EXPECT_EQ(gv->cacheLoaded, 0);

    // The persistent variables come back in the next match unless cleared.
    ASSERT_EQ(StageLoad(), 1);
    // Setup form 2 brings back the persistent variables saved when the players were freed.
    ASSERT_EQ(MatchTeamsSetup(2), 1);
    EXPECT_EQ(P(3)->var[55], 12);
    ASSERT_EQ(MatchTeamsSetup(1), 1);  // a rematch makes the players again
    EXPECT_EQ(P(3)->var[55], 0);
    EXPECT_EQ(entries[0].cacheRefs, 2);
}

TEST_F(MatchTest, SurvivalDrawsTheOtherTeamAgainAfterEachRound)
{
    Match(TEAM_MODE_SINGLE, 1, TEAM_MODE_SIMUL, 2);
    gv->survivalSide = 1;
    // Side 1 wins three rounds, then draws once. After each call side 2 must hold a freshly drawn
    // pair, both computer-controlled on key set 1.
    for (int round = 0; round < 4; round++) {
        gv->round.winner = round == 3 ? 0 : 1;
        MatchTurnsNextMember();
        for (int m = 0; m < 2; m++) {
            const TeamMember &mem = gv->teams[1].entries[0].members[m];
            ASSERT_GE(mem.charIndex, 0);
            EXPECT_EQ(mem.ai, 1);
            EXPECT_EQ(mem.keySet, 1);
            // Side 2's two members sit in slots 2 and 4.
            ASSERT_NE(P(2 + 2 * m), nullptr);
            EXPECT_EQ(P(2 + 2 * m)->charData->selIndex, mem.charIndex) << "the side plays its new characters";
            EXPECT_EQ(gv->sideEntry[1].members[m].charIndex, mem.charIndex);
        }
        EXPECT_EQ(Member1Char(), 0) << "the counted side keeps its fighter";
    }
    gv->survivalSide = 0;
}

// In survival the computer gets harder with every round the human side wins:
// the survival ramp counts that side's won rounds, whichever side it plays on.
// With the ramp 0,-3 to 0,4 the first opponent plays at level 1 and every
// later one at 8; a new survival starts at the bottom again, whatever the
// last one won.
TEST_F(MatchTest, SurvivalOpponentsClimbTheRampWithTheRoundsWon)
{
    const int ramp[4] = {0, -3, 0, 4};
    memcpy(gv->cfg.arcade.aiRamp[CFG_RAMP_SURVIVAL], ramp, sizeof ramp);
    // Survival on side 1 twice, then on side 2. The repeat checks that a new survival starts from
    // level 1 again.
    for (int human : {1, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "survival on side " << human);
        int computer = 3 - human;
        PalListFree();
        MatchTeamSpritesFree();
        MatchPlayersFree();
        gv->survivalSide = human;
        Match(TEAM_MODE_SINGLE, 1, TEAM_MODE_SINGLE, 1);
        EXPECT_EQ(P(computer)->aiLevel, 1) << "no round won yet";
        // The round runs through its states; the computer falls in the fight.
        int ended = 0;
        // Bounded at 5000 updates so a round that never ends fails the ASSERT below instead of
        // hanging.
        for (int t = 0; t < 5000 && !ended; t++) {
            // The computer is floored only once the round reaches state 2, the state the fight
            // runs in.
            if (gv->round.state == 2)
                P(computer)->life = P(computer)->alive = 0;
            ended = RoundUpdate();
        }
        ASSERT_TRUE(ended);
        EXPECT_EQ(gv->round.wins[human - 1], 1);
        EXPECT_EQ(gv->round.matchOver, 0);
        EXPECT_EQ(gv->round.number, 2) << "the next opponent came in";
        // One round won moves the computer to the ramp's later level.
        EXPECT_EQ(P(computer)->aiLevel, 8);
    }
    gv->survivalSide = 0;
}

// Whoever the fight of each round floors, and how the rounds end. A side whose
// life carries over and that has nobody left to send in has lost once it
// would open the next round down; a side that comes back whole, has another
// group, or still has life goes on.
enum { FALL_P1 = 1 << 1, FALL_P2 = 1 << 2, FALL_P3 = 1 << 3, TIME_OVER_P1_BEHIND = 1 << 8 };

TEST_F(MatchTest, ASideWithNobodyLeftToStandLosesTheMatchAfterTheRound)
{
    struct Case {
        const char *name;
        int mode1, count1, mode2, count2;
        int survival;      // the counted side, 0 none
        int rounds;        // rounds to win of both sides as the command line sets them, 0 as set up
        int arcade;        // the human side of a one-player mode, 0 none
        int partnerAi;     // side 1's second member computer-controlled
        std::vector<int> fights;  // per round: who falls, or the time-over
        int winner;        // the match winner after the last round, 0 still on
        int roundNumber;   // the round the match is in then
    };
    // Here a single fighter falls with nobody left to send in, so side 2 wins in round 1. The
    // single-against-single row differs: life comes back, and the match goes on to round 2.
    const Case cases[] = {
        {"single against turns", TEAM_MODE_SINGLE, 1, TEAM_MODE_TURNS, 3, 0, 0, 0, 0, {FALL_P1}, 2, 1},
        {"simul against turns, both out", TEAM_MODE_SIMUL, 2, TEAM_MODE_TURNS, 3, 0, 0, 0, 0, {FALL_P1 | FALL_P3}, 2, 1},
        {"simul against turns, the human out, the computer partner up", TEAM_MODE_SIMUL, 2, TEAM_MODE_TURNS, 3, 0, 0,
         0, 1, {FALL_P1}, 2, 1},
        {"a double KO with the turns side's next group to come", TEAM_MODE_SINGLE, 1, TEAM_MODE_TURNS, 3, 0, 0, 0, 0,
         {FALL_P1 | FALL_P2}, 2, 1},
        // Rounds to win beyond the groups: both sides spent at once take the
        // side that wins when both reach their rounds together.
        {"both spent, two-player mode", TEAM_MODE_SINGLE, 1, TEAM_MODE_TURNS, 2, 0, 5, 0, 0,
         {FALL_P2, FALL_P1 | FALL_P2}, 1, 2},
        {"both spent, human on side 1", TEAM_MODE_SINGLE, 1, TEAM_MODE_TURNS, 2, 0, 5, 1, 0,
         {FALL_P2, FALL_P1 | FALL_P2}, 2, 2},
        {"the last turns fighter falls before the rounds are won", TEAM_MODE_SINGLE, 1, TEAM_MODE_TURNS, 2, 0, 5, 0, 0,
         {FALL_P2, FALL_P2}, 1, 2},
        // Unchanged: life comes back each round, another group comes in, the
        // side is drawn anew, or the loser still has life.
        {"single against single", TEAM_MODE_SINGLE, 1, TEAM_MODE_SINGLE, 1, 0, 0, 0, 0, {FALL_P1}, 0, 2},
        {"simul against simul", TEAM_MODE_SIMUL, 2, TEAM_MODE_SIMUL, 2, 0, 0, 0, 0, {FALL_P1 | FALL_P3}, 0, 2},
        {"turns against turns", TEAM_MODE_TURNS, 3, TEAM_MODE_TURNS, 3, 0, 0, 0, 0, {FALL_P1}, 0, 2},
        {"survival's opponent falls", TEAM_MODE_TURNS, 2, TEAM_MODE_SINGLE, 1, 1, 0, 0, 0, {FALL_P2}, 0, 2},
        {"time over with life left", TEAM_MODE_SINGLE, 1, TEAM_MODE_TURNS, 3, 0, 0, 0, 0, {TIME_OVER_P1_BEHIND}, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PalListFree();
        MatchTeamSpritesFree();
        MatchPlayersFree();
        gv->survivalSide = c.survival;
        gv->arcadeSide = c.arcade;
        Team(1, c.mode1, c.count1);
        if (c.partnerAi)
            TeamMemberAt(&gv->teams[0], 1)->ai = 1;
        Team(2, c.mode2, c.count2, 1);
        ASSERT_EQ(StageLoad(), 1) << gv->errorText;
        ASSERT_EQ(MatchTeamsSetup(0), 1) << gv->errorText;
        // The override comes after setup, so it replaces the rounds that MatchTeamsSetup computed.
        if (c.rounds)
            gv->side[0].roundsToWin = gv->side[1].roundsToWin = c.rounds;
        for (int fight : c.fights) {
            ASSERT_EQ(gv->round.matchOver, 0);
            int ended = 0;
            for (int t = 0; t < 5000 && !ended; t++) {
                if (gv->round.state == 2) {
                    for (int slot = 1; slot <= 3; slot++)
                        if (fight & (1 << slot))
                            P(slot)->life = P(slot)->alive = 0;
                    // P1 is left behind at 300 and the timer at 1, so the round ends on time with
                    // P1 losing but still alive.
                    if (fight & TIME_OVER_P1_BEHIND) {
                        P(1)->life = 300;
                        gv->round.timeLeft = 1;
                    }
                }
                ended = RoundUpdate();
            }
            ASSERT_TRUE(ended);
        }
        // A match that is still running reports winner 0 whatever matchWinner holds.
        EXPECT_EQ(gv->round.matchOver ? gv->round.matchWinner : 0, c.winner);
        EXPECT_EQ(gv->round.number, c.roundNumber);
        if (c.winner)
            continue;
        // The next round opens with every side standing.
        for (int s = 0; s < 2; s++) {
            const TeamEntry &f = gv->sideEntry[s];
            for (int i = 0; i < f.memberCount; i++)
                EXPECT_GT(P(f.members[i].slot)->life, 0) << "side " << s + 1 << " member " << i;
        }
        if (c.fights[0] & TIME_OVER_P1_BEHIND) {
            EXPECT_EQ(P(1)->life, 300) << "the loser's life carries over";
        }
    }
    gv->survivalSide = gv->arcadeSide = 0;
}

TEST_F(MatchTest, ReloadLoadsStageAndTeamsAgain)
{
    Match(TEAM_MODE_SINGLE, 1, TEAM_MODE_SINGLE, 1);
    BGDef *old = gv->stageBg;
    // Moved away from any start so that the reload's new placement can be seen.
    P(1)->posX = 0;
    StageKit kit;
    kit.playerInfo = "[PlayerInfo]\np1startx = -10\np1starty = 0\np1startz = 0\np1facing = 1\np2startx = 10\n"
                     "p2starty = 0\np2startz = 0\np2facing = -1\nleftbound = -100\nrightbound = 100\n"
                     "topbound = 0\nbotbound = 0\n";
    kit.Write("stages/kit.def");
    gv->sysFont[0] = nullptr;
    // Reloading reads the rewritten stage and sets both teams up again.
    ASSERT_EQ(MatchReload(), 1) << gv->errorText;
    EXPECT_NE(gv->stageBg, nullptr);
    (void)old;
    // Worked: the new stage's start -10, plus the 160 shift.
    EXPECT_FLOAT_EQ(P(1)->posX, 150.0f);
    // The reload releases the old players' references before taking new ones, leaving one per
    // character.
    EXPECT_EQ(entries[0].cacheRefs, 1);
    EXPECT_EQ(entries[1].cacheRefs, 1);

    // An empty stage-info section makes the reload fail the same way StageLoad does.
    kit.stageInfo = "";
    kit.Write("stages/kit.def");
    EXPECT_EQ(MatchReload(), 0);
    EXPECT_STREQ(gv->errorText, "Missing stage info: stages/kit.def");
}

TEST_F(MatchTest, TeamFaceSprites)
{
    // Pairs of group and number, ended by -1, -1. Only 9000,0 is asked for, so Two's other image
    // is left out.
    const int list[] = {9000, 0, -1, -1};
    // Entry 1 is the directory and entry 2 the zip; both must yield exactly the face image.
    for (int index : {1, 2}) {
        SprSet *set = MatchMemberSpritesLoad(index, list);
        ASSERT_NE(set, nullptr) << index;
        EXPECT_EQ(SprSetImageCount(set), 1);
        EXPECT_GE(SprSetFindImage(set, 9000, 0), 0);
        EXPECT_LT(SprSetFindImage(set, 0, 0), 0);
        SprSetFree(set);
    }
    // Index 7 is beyond the three select entries, so nothing loads.
    EXPECT_EQ(MatchMemberSpritesLoad(7, list), nullptr);

    // Turns sides other than the counted one get the images of their
    // teammate face element, one set per group.
    FightData fight{};
    // Only side 1's turns face element is set, naming group 9000.
    fight.turnsFace[0].teamFace.kind = SCREEN_ELEM_SPRITE;
    fight.turnsFace[0].teamFace.num1 = 9000;
    gv->fight = &fight;
    Team(1, TEAM_MODE_TURNS, 3, 1);
    // Side 1's third group is the zipped character, so one of the sets comes from the zip.
    gv->teams[0].entries[2].members[0].charIndex = 2;
    Team(2, TEAM_MODE_TURNS, 2, 1);
    // Side 2 is the counted side, so it gets no team face sets.
    gv->survivalSide = 2;
    EXPECT_EQ(MatchTeamSpritesLoad(), 1);
    for (int g = 0; g < 3; g++) {
        ASSERT_NE(gv->teamSpr[0][g], nullptr) << g;
        EXPECT_EQ(SprSetImageCount(gv->teamSpr[0][g]), 1);
        EXPECT_GE(SprSetFindImage(gv->teamSpr[0][g], 9000, 0), 0);
    }
    EXPECT_EQ(gv->teamSpr[1][0], nullptr);
    // Registered with the fight screen's palettes.
    PalListRebuild();
    // One palette for each of side 1's three face sets.
    EXPECT_EQ(gv->palList->count, 3);
    PalListFree();
    MatchTeamSpritesFree();
    EXPECT_EQ(gv->teamSpr[0][0], nullptr);
    gv->fight = nullptr;
}

TEST_F(MatchTest, StagePalettesJoinTheBackgroundGroup)
{
    Match(TEAM_MODE_SINGLE, 1, TEAM_MODE_SINGLE, 1);
    EXPECT_GT(gv->palBgCount, 0);
    // The global fade is at black, but the BG group's palettes still draw in their own colour.
    PalFxGlobalReset();  // the round starts from black
    BGSetCamera(gv->stageBg, 0, 0);
    BGDrawLayer(gv->stageBg, 0);
    EXPECT_EQ(PixGet(canvas, 160, 5), BgRed(3));
    PalListFxReset();
    // The first multiplier is 0 and the other two 256. The stage pixel then reads 0, which shows
    // the stage palette sits in the background group.
    PalFxGroupMul(PalGroupMaskMake(PAL_GROUP_BG, 0), 0, 256, 256);
    BGDrawLayer(gv->stageBg, 0);
    EXPECT_EQ(PixGet(canvas, 160, 5), 0);
}

}  // namespace
