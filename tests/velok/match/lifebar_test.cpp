// Fight-screen drawing: bar fills through clipping, bar sets, texts, win icons, life and power followers, combo counters, win icons at a KO, and the round loop's passes.
#include "velok/match/lifebar.h"

#include <allegro.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kit/sprkit.h"
#include "lib/array.h"
#include "lib/disp.h"
#include "lib/font.h"
#include "lib/libbase.h"
#include "lib/spr-lib.h"
#include "lib/spr-read.h"
#include "lib/vbuf.h"
#include "support/fightkit.h"
#include "support/pixkit.h"
#include "support/roundkit.h"
#include "velok/core/common.h"
#include "velok/match/fight.h"
#include "velok/match/gameloop.h"
#include "velok/match/match.h"
#include "velok/match/round.h"
#include "velok/player/p-update.h"

namespace {

// Fixture for the fight-screen tests: a RoundField with a system font and a FightKit whose groups
// each test fills in before calling Load.
class Bars : public RoundField {
protected:
    void SetUp() override
    {
        RoundField::SetUp();
        // Log state is reset at both ends, so each test starts and finishes with none.
        LogStateReset();
        WriteFileText("sys.fnt", FightKitFont());
        gv->sysFont[0] = FontLoad("sys.fnt");
        ASSERT_NE(gv->sysFont[0], nullptr);
        // The fight file names kit.fnt as font 0, the bank the text tests draw with.
        kit.Group("Files").push_back("font0 = kit.fnt");
        // A power maximum of 3000 on every slot gives the power fills and level texts their scale.
        for (int slot = 1; slot <= 4; slot++)
            P(slot)->powerMax = 3000;
    }
    void TearDown() override
    {
        MatchTeamSpritesFree();
        FightDataFree();
        FontFree(gv->sysFont[0]);
        gv->sysFont[0] = nullptr;
        LogStateReset();
        RoundField::TearDown();
    }
    // Writes the kit's groups out and loads them as the fight definition; a failed load reports
    // gv->errorText.
    void Load() { ASSERT_EQ(FightDefLoad(kit.Write().c_str()), 1) << gv->errorText; }
    // Blacks out the canvas between draws, so each check sees only the latest drawing.
    void Clear() { clear_to_color(canvas, 0); }
    // The first drawn pixel as "x,y", or "" when the bitmap is all black.
    static std::string Drawn(BITMAP *bmp)
    {
        for (int y = 0; y < PIX_H; y++)
            for (int x = 0; x < PIX_W; x++)
                if (PixGet(bmp, x, y))
                    return std::to_string(x) + "," + std::to_string(y);
        return "";
    }
    // Reads one canvas row, left to right, for comparison with BarRow.
    std::vector<uint16_t> Row(int y)
    {
        std::vector<uint16_t> row;
        for (int x = 0; x < PIX_W; x++)
            row.push_back(Pixel(x, y));
        return row;
    }
    // A row that is black outside the kit bar drawn at x 50 and blue inside,
    // but for the given spans.
    struct Span {
        int from, to;
        uint16_t colour;
    };
    static std::vector<uint16_t> BarRow(std::initializer_list<Span> spans)
    {
        std::vector<uint16_t> row(PIX_W, 0);
        // Every bar in these tests is 100 pixels wide, x 50 to 149, over its blue background;
        // later spans overwrite earlier ones in order.
        for (int x = 50; x < 150; x++)
            row[x] = FK_BLUE;
        for (const Span &s : spans)
            for (int x = s.from; x <= s.to; x++)
                row[x] = s.colour;
        return row;
    }
    // Appends a record for target to holder's targets array.
    void AddTarget(Player *holder, Player *target)
    {
        PlayerTarget t{};
        t.target = target;
        ArrayAdd(holder->targets, &t, 0, 0);
    }
    // A holder with no targets array counts as having 0 targets.
    int TargetCount(Player *holder) { return holder->targets ? holder->targets->used : 0; }

    // Each test edits groups of this kit before Load writes it out.
    FightKit kit = FightKitMake();
};

} // namespace

TEST_F(Bars, LifeBarFillsFromItsAnchoredEnd)
{
    // Each case gives the bar's range, the displayed life, the red life behind it and the expected
    // row, in which the front sprite shows red and the mid sprite green. With range 99 to -1 the
    // fill is anchored at x 149; a displayed life of 400 out of 1000 covers 40 pixels, x 110 to
    // 149.
    struct Case {
        const char *range;
        int shown, red;
        std::vector<uint16_t> row;
    } cases[] = {
        // Drawn from right to left: the front holds the right end and the red
        // part lies left of it, one pixel apart.
        {"99,-1", 400, 700, BarRow({{110, 149, FK_RED}, {80, 108, FK_GREEN}})},
        {"-1,99", 400, 700, BarRow({{50, 88, FK_RED}, {90, 118, FK_GREEN}})},
        {"99,-1", 0, 300, BarRow({{120, 149, FK_GREEN}})},
        {"99,-1", 1000, 1000, BarRow({{50, 149, FK_RED}})},
    };
    // Each case rewrites the Lifebar group and reloads it, so only this bar is drawn.
    for (const Case &c : cases) {
        kit.Group("Lifebar") = {"p1.pos = 50,10", std::string("p1.range.x = ") + c.range, "p1.bg0.spr = 1,0",
                                "p1.mid.spr = 2,0", "p1.front.spr = 3,0"};
        Load();
        P(1)->lifeShown[0] = c.shown;
        P(1)->lifeShown[1] = c.red;
        Clear();
        LifebarDraw(0);
        EXPECT_TRUE(Row(11) == c.row) << c.range << " " << c.shown << "/" << c.red;
        // On a mismatch the canvas is saved as a picture for inspection.
        if (!(Row(11) == c.row))
            PixSavePcx(canvas, "lifebar-fill");
        // LifebarDraw narrows the clip to draw a fill and must restore the full-width clip
        // afterwards.
        EXPECT_EQ(vbufTarget.x1, 0) << "the clip is restored";
        EXPECT_EQ(vbufTarget.x2, PIX_W - 1);
    }
}

TEST_F(Bars, PowerBarsAndTheirLayers)
{
    // P1's bar runs left to right with its front on layer 1. P2's runs right to left, from 99 to
    // 0, with its background in bg1.
    kit.Group("Powerbar") = {"p1.pos = 50,30",    "p1.range.x = 0,99", "p1.bg0.spr = 1,0", "p1.front.spr = 3,0",
                             "p1.front.layerno = 1", "p2.pos = 50,40", "p2.range.x = 99,0", "p2.bg1.spr = 1,0",
                             "p2.front.spr = 3,0"};
    Load();
    P(1)->powerShown = 1500;
    P(2)->powerShown = 750;
    // In pass 0, P2's 750 of 3000 over hi - lo + 1 = 100 pixels fills 25 pixels, x 125 to 149, and
    // P1's front is not drawn.
    LifebarDraw(0);
    EXPECT_TRUE(Row(31) == BarRow({})) << "player 1's front lies in pass 1";
    EXPECT_TRUE(Row(41) == BarRow({{125, 149, FK_RED}})) << "a power fill counts hi - lo + 1 pixels";
    // Pass 1 draws P1's front: 1500 of 3000 over 100 pixels fills 50 of them, x 50 to 99.
    LifebarDraw(1);
    EXPECT_TRUE(Row(31) == BarRow({{50, 99, FK_RED}}));

    // A power maximum of 0 counts as 1 and the fill is clipped to the target.
    P(1)->powerMax = 0;
    // With a maximum of 1, a power of 1500 would reach far past the bar, yet the row shows red
    // only over x 50 to 149.
    Clear();
    LifebarDraw(1);
    EXPECT_TRUE(Row(31) == BarRow({{50, 149, FK_RED}}));
}

TEST_F(Bars, TeamsChooseTheBarSet)
{
    // Each bar set puts its background at a different y, so the rows show which set was used.
    kit.Group("Lifebar") = {"p1.pos = 50,10", "p1.bg0.spr = 1,0"};
    kit.Group("Turns Lifebar") = {"p1.pos = 50,20", "p1.bg0.spr = 1,0"};
    kit.Group("Simul Lifebar") = {"p1.pos = 50,30", "p1.bg0.spr = 1,0", "p3.pos = 50,40", "p3.bg0.spr = 1,0"};
    Load();
    // A single member draws the plain Lifebar set, three entries draw the Turns set, and an
    // enabled partner in slot 3 draws the Simul set with its p3 bar.
    struct Case {
        const char *name;
        int groups, partner;
        std::vector<int> rows;
    } cases[] = {
        {"single", 1, 0, {10}},
        {"turns", 3, 0, {20}},
        {"simul", 1, 1, {30, 40}},
    };
    for (const Case &c : cases) {
        gv->teams[0].entryCount = c.groups;
        P(3)->enabled = c.partner;
        Clear();
        LifebarDraw(0);
        for (int y : {10, 20, 30, 40}) {
            bool want = std::find(c.rows.begin(), c.rows.end(), y) != c.rows.end();
            EXPECT_EQ(Pixel(60, y + 1), want ? FK_BLUE : 0) << c.name << " row " << y;
        }
    }
}

TEST_F(Bars, DebugNumbersBesideTheFront)
{
    // P1's front is on layer 1, and its range runs right to left from x 149.
    kit.Group("Lifebar") = {"p1.pos = 50,10", "p1.range.x = 99,-1", "p1.front.spr = 3,0", "p1.front.layerno = 1"};
    Load();
    P(1)->life = 400;
    P(1)->lifeShown[0] = 400;
    P(1)->lifeShown[1] = 700;
    PlayerEnableSet(2, 0);  // its bar, without a front, shows its numbers in pass 0
    auto count = [this](uint16_t colour) {
        int n = 0;
        for (int y = 0; y < PIX_H; y++)
            for (int x = 0; x < PIX_W; x++)
                n += Pixel(x, y) == colour;
        return n;
    };
    // The colours the debug numbers use for life and for lost life.
    const uint16_t lifeColour = Rgb565(16, 32, 0), lostColour = Rgb565(16, 0, 0);
    for (int debug : {0, 1}) {
        gv->cfg.debug.debug = debug;
        for (int pass : {0, 1}) {
            Clear();
            LifebarDraw(pass);
            // The numbers appear only with debug on, and only in pass 1, the pass of the front's
            // layer.
            bool want = debug && pass == 1;
            EXPECT_EQ(count(lifeColour) > 0, want) << debug << " " << pass;
            EXPECT_EQ(count(lostColour) > 0, want) << debug << " " << pass;
        }
    }
    // Left of the front on a bar drawn from right to left.
    for (int y = 0; y < PIX_H; y++)
        for (int x = 110; x < PIX_W; x++)
            EXPECT_NE(Pixel(x, y), lifeColour) << x << "," << y;
}

TEST_F(Bars, FacesUseThePlayersSpritesAndTurnsShowTheTeammates)
{
    // Both players show sprite 9000,0 from their own sprite set as their face.
    kit.Group("Face") = {"p1.pos = 100,100", "p1.face.spr = 9000,0", "p2.pos = 200,100", "p2.face.spr = 9000,0"};
    // The Turns places start at x 0, y 150 and lie 120 apart, with the KO mark drawn 1 pixel to
    // the right.
    kit.Group("Turns Face") = {"p1.teammate.pos = 0,150", "p1.teammate.spacing = 120,0", "p1.teammate.bg.spr = 1,0",
                               "p1.teammate.ko.spr = 4,0", "p1.teammate.ko.offset = 1,0"};
    Load();
    // The players' own faces: red on the left, blue on the right.
    PcxSpec face;
    face.width = 4;
    face.height = 1;
    // Palette entries take three bytes each: index 1 gets red 248 and index 3 gets blue 248, so
    // the face reads red, red, blue, blue.
    face.pixels = {1, 1, 3, 3};
    face.palette.assign(256 * 3, 0);
    face.palette[3] = 248;
    face.palette[3 * 3 + 2] = 248;
    SffEntry e;
    e.group = 9000;
    e.pcx = PcxBytes(face);
    WriteFileText("face.sff", SffBytes({e}));
    SprSet *spr = SprLoad("face.sff");
    ASSERT_NE(spr, nullptr);
    // Both players' sets are swapped for the test sprite set and restored at the end.
    SprSet *own[2] = {P(1)->palInUse, P(2)->palInUse};
    P(1)->palInUse = P(2)->palInUse = spr;
    LifebarDraw(0);
    auto run = [this](int y) {
        std::vector<uint16_t> px;
        for (int x = 0; x < PIX_W; x++)
            if (Pixel(x, y))
                px.push_back(Pixel(x, y));
        return px;
    };
    std::vector<uint16_t> row = run(100);
    // Each face lights 4 pixels on row 100, 8 in all.
    ASSERT_EQ(row.size(), 8u);
    EXPECT_EQ(std::vector<uint16_t>(row.begin(), row.begin() + 4),
              (std::vector<uint16_t>{FK_RED, FK_RED, FK_BLUE, FK_BLUE}));
    EXPECT_EQ(std::vector<uint16_t>(row.begin() + 4, row.end()),
              (std::vector<uint16_t>{FK_BLUE, FK_BLUE, FK_RED, FK_RED}))
        << "player 2's face faces the other way";

    // Turns: the waiting member after the current one, then the beaten one
    // with its KO mark.
    gv->teams[0].entryCount = 3;
    gv->teams[0].current = 1;
    Clear();
    LifebarDraw(0);
    // The first place shows only the blue background at x 1 and also at x 2, so the waiting member
    // has no mark. The second place shows the white KO mark at x 121, and x 241, a third place,
    // stays empty.
    EXPECT_EQ(Pixel(1, 151), FK_BLUE);
    EXPECT_EQ(Pixel(121, 151), FK_WHITE);
    EXPECT_EQ(Pixel(2, 151), FK_BLUE) << "no KO mark on the waiting member";
    EXPECT_EQ(Pixel(241, 151), 0) << "no third place";
    P(1)->palInUse = own[0];
    P(2)->palInUse = own[1];
    SprSetFree(spr);
}

TEST_F(Bars, TheKoMarkCoversTheBeatenMembersFaceOnBothSides)
{
    // Face and mark alike (4x4, axis top left, same offset); the mark in
    // pass 1 so that it is seen apart from the faces.
    std::vector<std::string> &turns = kit.Group("Turns Face");
    // P1's places run rightwards from x 20 and P2's leftwards from x 299, 20 apart.
    turns = {"p1.teammate.pos = 20,150", "p1.teammate.spacing = 20,0", "p2.teammate.pos = 299,150",
             "p2.teammate.spacing = -20,0"};
    // Both sides get the same face and mark lines, with the mark on layer 1.
    for (int side = 1; side <= 2; side++)
        for (const char *line : {"teammate.face.spr = 9000,0", "teammate.face.offset = 2,1",
                                 "teammate.ko.spr = 4,0", "teammate.ko.offset = 2,1", "teammate.ko.layerno = 1"})
            turns.push_back("p" + std::to_string(side) + "." + line);
    Load();
    // The beaten first member's face in red, the waiting third one's in blue.
    auto faceSet = [this](int red, int blue) {
        // Makes an FK_ICON_W-square face all of palette index 1, whose red and blue bytes come
        // from the arguments.
        PcxSpec face;
        face.width = face.height = FK_ICON_W;
        face.pixels.assign(FK_ICON_W * FK_ICON_W, 1);
        face.palette.assign(256 * 3, 0);
        face.palette[3] = (unsigned char)red;
        face.palette[5] = (unsigned char)blue;
        SffEntry e;
        e.group = 9000;
        e.pcx = PcxBytes(face);
        WriteFileText("face.sff", SffBytes({e}));
        return SprLoad("face.sff");
    };
    // On each side, member 0 gets the red face and member 2 the blue one.
    for (auto &side : gv->teamSpr) {
        side[0] = faceSet(248, 0);
        side[2] = faceSet(0, 248);
        ASSERT_TRUE(side[0] && side[2]);
    }
    auto where = [this](auto is) {
        std::vector<std::pair<int, int>> at;
        for (int y = 0; y < PIX_H; y++)
            for (int x = 0; x < PIX_W; x++)
                if (is(Pixel(x, y)))
                    at.push_back({x, y});
        return at;
    };
    // Each side in turn has three members with member 1 current, while the other side has one, so
    // only this side's places are drawn.
    for (int side = 1; side <= 2; side++) {
        gv->teams[side - 1].entryCount = 3;
        gv->teams[side - 1].current = 1;
        gv->teams[2 - side].entryCount = 1;
        Clear();
        LifebarDraw(0);
        // Pass 0 must draw exactly one full red face, for the beaten member, and one full blue
        // face, for the waiting one.
        auto beaten = where([](uint16_t c) { return c == FK_RED; });
        auto waiting = where([](uint16_t c) { return c == FK_BLUE; });
        ASSERT_EQ(beaten.size(), (size_t)(FK_ICON_W * FK_ICON_W)) << side;
        ASSERT_EQ(waiting.size(), (size_t)(FK_ICON_W * FK_ICON_W)) << side;
        Clear();
        LifebarDraw(1);
        // Pass 1 draws only the marks, and their pixels must lie exactly on the beaten face's
        // pixels.
        EXPECT_EQ(where([](uint16_t c) { return c != 0; }), beaten) << "side " << side;
        if (HasFailure())
            PixSavePcx(canvas, "lifebar-teammate-ko");
    }
}

TEST_F(Bars, TextsShowTheirValues)
{
    // The time, name, power counter and win counter all use font 0, with alignments 0, 1, -1 and
    // 1.
    kit.Group("Time") = {"pos = 160,20", "counter.font = 0,0,0"};
    kit.Group("Name") = {"p1.pos = 10,50", "p1.name.font = 0,0,1"};
    kit.Group("Powerbar") = {"p2.pos = 300,70", "p2.counter.font = 0,0,-1"};
    kit.Group("WinIcon") = {"useiconupto = 3", "p2.pos = 250,90", "p2.counter.font = 0,0,1"};
    Load();
    Font *font = gv->fightFonts[0];
    struct Text {
        std::string text;
        int x, y, align;
    };
    // What the texts show with no time left, no name, no power and no wins.
    const Text base[4] = {{"0", 160, 20, 0}, {"", 10, 50, 1}, {"0", 300, 70, -1}, {"", 250, 90, 1}};
    // Each case sets one value and names which of the four texts changes, and to what. A time of
    // 99 * 60 + 59 shows "99", and a power of 2999 shows "2".
    struct Case {
        std::function<void()> set;
        int which;
        const char *text;
    } cases[] = {
        {[] { gv->round.timeLeft = -1; }, 0, "o"},
        {[] { gv->round.timeLeft = 99 * 60 + 59; }, 0, "99"},
        {[this] { snprintf(P(1)->name, sizeof P(1)->name, "Hit10"); }, 1, "Hit10"},
        {[this] { P(2)->powerShown = 2999; }, 2, "2"},
        {[] { gv->round.wins[1] = 4; }, 3, "4"},
    };
    // The reference target, into which the expected texts are drawn directly.
    BITMAP *want = PixCanvas(0);
    std::vector<int> wantRows;
    for (const Case &c : cases) {
        gv->round.timeLeft = 0;
        gv->round.wins[1] = 0;
        P(1)->name[0] = 0;
        P(2)->powerShown = 0;
        c.set();
        Clear();
        LifebarDraw(0);
        // The same texts drawn straight into an empty target.
        PixVbufTargetSet(want, &wantRows);
        clear_to_color(want, 0);
        // Texts whose string is empty are not drawn.
        for (int i = 0; i < 4; i++) {
            Text t = base[i];
            if (i == c.which)
                t.text = c.text;
            if (!t.text.empty())
                FontDrawText(t.text.c_str(), font, t.x, t.y, t.align, -1, 0);
        }
        PixVbufTargetSet(canvas, &rows);
        // The canvas must match the reference pixel for pixel.
        EXPECT_TRUE(PixEqual(canvas, want)) << c.text;
    }
    // The font does draw in bank 0.
    EXPECT_NE(Drawn(want), "");
    destroy_bitmap(want);
}

TEST_F(Bars, WinIconsByKindAndPerfectMarks)
{
    // The s, t, perfect and n entries all use sprite 4,0 and the icons lie 10 apart. The perfect
    // mark sits 5 lower, and n is on layer 2.
    kit.Group("WinIcon") = {"useiconupto = 3",  "p1.pos = 20,60",       "p1.iconoffset = 10,0", "p1.s.spr = 4,0",
                            "p1.t.spr = 4,0",   "p1.perfect.spr = 4,0", "p1.perfect.offset = 0,5",
                            "p1.n.spr = 4,0",   "p1.n.layerno = 2"};
    Load();
    // Two wins means only slots 0 and 1 are drawn; slot 2 also holds an icon and a perfect mark,
    // which must not show.
    gv->round.wins[0] = 2;
    int icons[WIN_ICON_SLOTS] = {1, 4, 1, -1, -1, -1, -1, -1, -1, -1};
    int perfect[WIN_ICON_SLOTS] = {8, -1, 8, -1, -1, -1, -1, -1, -1, -1};
    memcpy(gv->round.winIcon[0], icons, sizeof icons);
    memcpy(gv->round.winPerfect[0], perfect, sizeof perfect);
    LifebarDraw(0);
    EXPECT_EQ(Pixel(21, 61), FK_WHITE);
    EXPECT_EQ(Pixel(31, 61), FK_WHITE);
    EXPECT_EQ(Pixel(21, 66), FK_WHITE) << "perfect mark of slot 0";
    EXPECT_EQ(Pixel(31, 66), 0) << "slot 1 is not perfect";
    EXPECT_EQ(Pixel(41, 61), 0) << "only the slots below the win count";
    EXPECT_EQ(Pixel(41, 66), 0);

    // Kind 0 drawn in its own pass.
    gv->round.winIcon[0][1] = 0;
    // With slot 1 set to kind 0, its icon vanishes from pass 0 and appears in pass 2, the n
    // entry's layer.
    Clear();
    LifebarDraw(0);
    EXPECT_EQ(Pixel(31, 61), 0);
    LifebarDraw(2);
    EXPECT_EQ(Pixel(31, 61), FK_WHITE);
}

TEST_F(Bars, ExtremeFileValuesNeitherOverflowNorDraw)
{
    // The int maximum and minimum, written as they appear in the file.
    const std::string big = "2147483647", small = "-2147483648";
    kit.Group("Lifebar") = {"p1.pos = " + big + "," + big, "p1.range.x = " + big + "," + small,
                            "p1.front.spr = 3,0", "p1.front.offset = " + big + ",0", "p1.mid.spr = 2,0",
                            "p2.pos = " + small + ",0", "p2.range.x = " + small + "," + big, "p2.front.spr = 3,0"};
    kit.Group("Powerbar") = {"p1.pos = " + big + ",0", "p1.range.x = " + small + "," + big, "p1.front.spr = 3,0",
                             "p1.counter.font = 0,0", "p1.counter.offset = " + big + "," + small};
    kit.Group("Name") = {"p1.pos = " + big + "," + big, "p1.name.font = 0,0", "p1.name.offset = " + big + ",1"};
    kit.Group("WinIcon") = {"p1.pos = " + big + ",0", "p1.iconoffset = " + big + "," + small, "p1.s.spr = 4,0",
                            "useiconupto = 9"};
    kit.Group("Combo") = {"pos = " + big + "," + big, "start.x = " + small, "counter.font = 0,0",
                          "text.font = 0,0", "text.offset = " + big + ",0", "displaytime = " + big};
    kit.Group("Files").push_back("font0 = kit.fnt");
    Load();
    gv->cfg.debug.debug = 1;
    // P2 at zero life, with debug on, would also draw numbers, and they must land off the target
    // too.
    P(2)->life = P(2)->lifeShown[0] = P(2)->lifeShown[1] = 0;  // its debug numbers off the target too
    gv->round.wins[0] = 9;
    for (int &k : gv->round.winIcon[0])
        k = 1;
    // Each run happens once at normal resolution and once with doubleRes 4, with P1's values reset
    // at the start of each.
    for (int doubled : {0, 4}) {
        gv->cfg.video.doubleRes = doubled;
        P(1)->lifeMax = INT_MAX;
        P(1)->life = 0;
        P(1)->lifeShown[0] = INT_MAX;
        P(1)->lifeShown[1] = INT_MAX;
        P(1)->powerShown = INT_MAX;
        P(1)->powerMax = 1;
        // A life tick from INT_MAX down toward 0 must step down without wrapping.
        LifebarLifeTick(P(1));
        EXPECT_LT(P(1)->lifeShown[0], INT_MAX);
        for (int pass = 0; pass < 3; pass++)
            LifebarDraw(pass);
        // Two INT_MAX hits push the combo count past the int range.
        ComboCounterAdd(1, INT_MAX);
        ComboCounterAdd(1, INT_MAX);
        for (int i = 0; i < 3; i++) {
            ComboCounterTick(1);
            ComboDraw(1);
            ComboDraw(2);
        }
    }
    gv->cfg.video.doubleRes = 0;
    // No pass at either resolution reaches the canvas.
    EXPECT_EQ(Drawn(canvas), "") << "everything lies off the target";
}

TEST_F(Bars, DisplayedLifeAndRedLifeFollow)
{
    // Each case gives the life values, the victim's move type, state type and state time, the
    // paused and slow flags, and the expected displayed and red life after one tick.
    struct Case {
        int lifeMax, life, shown, red;
        int moveType, stateType, time;
        int paused, slow;
        int wantShown, wantRed;
    } cases[] = {
        {1000, 500, 1000, 1000, 0, 1, 0, 0, 0, 941, 1000},  // 1000 - (50 + 9)
        {50, 44, 45, 50, 0, 1, 0, 0, 0, 44, 49},            // 45 - (0.1 + 1) = 43.9, not below the life; red follows at once
        {50, 40, 45, 50, 0, 1, 0, 0, 0, 43, 50},            // the least step is 1 even at life maximum 50
        {1000, 1000, 900, 900, 0, 1, 0, 0, 0, 940, 940},     // rises by at most 40
        {1000, 1000, 990, 990, 0, 1, 0, 0, 0, 1000, 1000},
        {1000, 500, 500, 600, 0, 1, 0, 0, 0, 500, 590},
        {1000, 500, 500, 505, 0, 1, 0, 0, 0, 500, 504},      // 505 - 0.5
        {1000, 500, 500, 600, 2, 1, 0, 0, 0, 500, 600},      // held while being hit
        {1000, 500, 500, 600, 2, 4, 60, 0, 0, 500, 600},
        {1000, 500, 500, 600, 2, 4, 61, 0, 0, 500, 590},     // lying for more than 60 ticks
        {1000, 500, 600, 700, 0, 1, 0, 0, 0, 581, 700},      // red waits for the displayed life
        {1000, 500, 500, 400, 0, 1, 0, 0, 0, 500, 500},      // never below the displayed life
        {1000, 500, 1000, 1000, 0, 1, 0, 1, 0, 1000, 1000},
        {1000, 500, 1000, 1000, 0, 1, 0, 0, 1, 1000, 1000},
        {0, 0, 10, 10, 0, 1, 0, 0, 0, 8, 10},                // a life maximum of 0 still steps by 1 + 1
    };
    Player *pl = P(1);
    for (const Case &c : cases) {
        pl->lifeMax = c.lifeMax;
        pl->life = c.life;
        pl->lifeShown[0] = c.shown;
        pl->lifeShown[1] = c.red;
        pl->state.moveType = c.moveType;
        pl->state.stateType = c.stateType;
        pl->state.time = c.time;
        // Either a pause or a slow-motion accumulator above 0 holds both values, as the two cases
        // that keep 1000 and 1000 show.
        gv->paused = c.paused;
        gv->slowAccum = c.slow;
        LifebarLifeTick(pl);
        EXPECT_EQ(pl->lifeShown[0], c.wantShown) << c.lifeMax << " " << c.life << " " << c.shown << " " << c.red;
        EXPECT_EQ(pl->lifeShown[1], c.wantRed) << c.lifeMax << " " << c.life << " " << c.shown << " " << c.red;
    }
}

TEST_F(Bars, DisplayedPowerFollowsAndLevelsAreTracked)
{
    Load();
    // Each case gives the power, the displayed power, the paused flag and the expected displayed
    // power after one tick.
    struct Case {
        int power, shown, paused;
        int wantShown;
    } cases[] = {
        {3000, 0, 0, 165},      // 3000 / 20 + 15
        {3000, 2990, 0, 3000},  // never above the power
        {1000, 2000, 0, 1000},  // falls at once
        {3000, 0, 1, 0},
    };
    Player *pl = P(1);
    for (const Case &c : cases) {
        pl->power = c.power;
        pl->powerShown = c.shown;
        gv->paused = c.paused;
        PowerbarTick(pl);
        EXPECT_EQ(pl->powerShown, c.wantShown) << c.power << " " << c.shown;
        EXPECT_EQ(pl->powerLevel, c.power / 1000) << "the level is followed even while paused";
    }
    // Levels past the last sound and back.
    gv->paused = 0;
    // 12000 gives level 12, beyond the last level sound, and the level then falls back to 9 and to
    // 0.
    for (int power : {12000, 9000, 0}) {
        pl->power = power;
        PowerbarTick(pl);
        EXPECT_EQ(pl->powerLevel, power / 1000);
    }
}

TEST_F(Bars, ComboShowsFromTheSecondHitAndSlidesInAndOut)
{
    Load();
    // c reads the side-1 counter, which ComboCounterAdd and ComboCounterTick for side 1 update.
    const ComboCounter &c = gv->combo[0];
    // A single hit is never shown, however long it runs.
    ComboCounterAdd(1, 1);
    for (int i = 0; i < 5; i++) {
        // running is set before each tick, as if a target still held the combo; a tick without it
        // breaks the combo.
        gv->combo[0].running = 1;
        ComboCounterTick(1);
    }
    ComboCounterTick(1);
    EXPECT_EQ(c.hits, 0) << "the combo broke";
    ComboCounterAdd(1, 1);
    EXPECT_EQ(c.shown, 0);
    ComboDraw(1);
    EXPECT_EQ(Drawn(canvas), "");

    // The second hit while the first still runs starts the display.
    gv->combo[0].running = 1;
    // This tick keeps the first hit running. The second hit makes shown 2 and starts the slide
    // from x -40 with 90 ticks left.
    ComboCounterTick(1);
    ComboCounterAdd(1, 1);
    EXPECT_EQ(c.hits, 2);
    EXPECT_EQ(c.shown, 2);
    EXPECT_EQ(c.x, -40);
    EXPECT_EQ(c.timeLeft, 90);
    std::vector<int> xs;
    for (int i = 0; i < 6; i++) {
        gv->combo[0].running = 1;
        ComboCounterTick(1);
        xs.push_back(c.x);
    }
    // 1/8 of the distance to pos x 10, plus 1.
    EXPECT_EQ(xs, (std::vector<int>{-33, -27, -22, -17, -13, -10}));
    // A hit of 1000 caps the shown count at 999.
    ComboCounterAdd(1, 1000);
    EXPECT_EQ(c.shown, 999);

    // The combo breaks; the display stays for its time, then slides back
    // out by 3 and forgets its count at start.x.
    ComboCounterTick(1);
    EXPECT_EQ(c.hits, 0);
    EXPECT_EQ(c.shown, 999);
    int ticks = 1;
    while (c.timeLeft > 0) {
        ComboCounterTick(1);
        ticks++;
    }
    // The display lasts 90 ticks in all. By then it has slid in to x 10, and it steps back 3 in
    // the last tick.
    EXPECT_EQ(ticks, 90);
    EXPECT_EQ(c.x, 10 - 3) << "at pos x, and back by 3 in the tick the time ran out";
    EXPECT_EQ(c.shown, 999);
    int back = 0;
    // From x 7 back to start x -40 is 47 pixels, which takes 16 ticks at 3 a tick; at -40 shown is
    // cleared. The limit of 100 stops the loop if it never clears.
    while (c.shown && back < 100) {
        ComboCounterTick(1);
        back++;
    }
    EXPECT_EQ(c.x, -40);
    EXPECT_EQ(back, 16) << "47 pixels at 3 a tick";

    // Paused or held back by slow motion, nothing moves.
    ComboCounterAdd(1, 2);
    // A slow accumulator of 100 holds the tick back, so timeLeft stays at 90.
    gv->slowAccum = 100;
    ComboCounterTick(1);
    EXPECT_EQ(c.timeLeft, 90);
    gv->slowAccum = 0;
    // ComboCounterReset clears both the count and the display.
    ComboCounterReset(1);
    EXPECT_EQ(c.shown, 0);
    EXPECT_EQ(c.hits, 0);
}

TEST_F(Bars, ComboShakesAndMirrorsForSideTwo)
{
    // start.x equals pos x 10, so the counter is drawn in place from the start, and the count
    // shakes.
    kit.Group("Combo") = {"counter.font = 0,0", "counter.shake = 1", "text.font = 0,0", "text.text = \"Hit\"",
                          "text.offset = 4,0", "pos = 10,80", "start.x = 10"};
    Load();
    Font *font = gv->fightFonts[0];
    auto leftmost = [this] {
        for (int x = 0; x < PIX_W; x++)
            for (int y = 60; y < 90; y++)
                if (Pixel(x, y))
                    return x;
        return -1;
    };
    ComboCounterAdd(1, 2);
    std::vector<int> shakes;
    for (int i = 0; i < 9; i++) {
        Clear();
        ComboDraw(1);
        // The shake offset is the leftmost lit column minus the counter's x.
        shakes.push_back(leftmost() - gv->combo[0].x);
        gv->combo[0].running = 1;
        ComboCounterTick(1);
    }
    EXPECT_EQ(shakes, (std::vector<int>{0, 1, 2, 1, 0, 1, 0, 1, 0}));

    // Side 1 from the left: the count, then the text after the count's width
    // and the text offset.
    Clear();
    // After the nine ticks the shake has settled at 0, so the draw matches plain text at pos.
    ComboDraw(1);
    BITMAP *want = PixCanvas(0);
    std::vector<int> wantRows;
    PixVbufTargetSet(want, &wantRows);
    FontDrawText("2", font, 10, 80, 1, -1, 0);
    // The text starts after the count's width plus the text offset of 4.
    FontDrawText("Hit", font, 10 + 4 + FontTextWidth(font, "2"), 80, 1, -1, 0);
    EXPECT_TRUE(PixEqual(canvas, want));

    // Side 2 from the right edge.
    clear_to_color(want, 0);
    // Side 2 is right-aligned at PIX_W - 10 - 1: the text first, then the count to its left, past
    // the text's width and the offset.
    FontDrawText("Hit", font, PIX_W - 10 - 1, 80, -1, -1, 0);
    FontDrawText("2", font, PIX_W - 10 - 1 - FontTextWidth(font, "Hit") - 4, 80, -1, -1, 0);
    PixVbufTargetSet(canvas, &rows);
    // Side 2 gets two hits and 8 ticks, the point at which side 1's shake sequence was back at 0.
    ComboCounterAdd(2, 2);
    for (int i = 0; i < 8; i++) {
        gv->combo[1].running = 1;
        ComboCounterTick(2);
    }
    Clear();
    ComboDraw(2);
    EXPECT_TRUE(PixEqual(canvas, want));
    destroy_bitmap(want);
}

TEST_F(Bars, ComboTargetsKeepTheComboRunningAndDropTheRecovered)
{
    Player *a = P(1), *v = P(2);
    AddTarget(a, v);
    // Each case gives the victim's move and state types, whether the combo is held, and whether
    // the target is kept.
    struct Case {
        int moveType, stateType;
        int running, kept;
    } cases[] = {
        {2, 1, 1, 1},
        {2, 4, 0, 1},  // lying down: kept, but the combo is not held
        {0, 1, 0, 0},
    };
    for (const Case &c : cases) {
        // A target dropped by the previous case is added back, so each case starts with one.
        if (!TargetCount(a))
            AddTarget(a, v);
        gv->combo[0].running = 0;
        v->state.moveType = c.moveType;
        v->state.stateType = c.stateType;
        ComboTargetsCheck(a);
        EXPECT_EQ(gv->combo[0].running, c.running) << c.moveType << " " << c.stateType;
        EXPECT_EQ(TargetCount(a), c.kept) << c.moveType << " " << c.stateType;
        EXPECT_EQ(gv->combo[1].running, 0);
    }
    // Only the first target holds the combo.
    AddTarget(a, P(4));
    // The last case emptied the list, so P4, lying down, is now first and v, being hit while
    // standing, second. The combo is not held, yet both targets are kept.
    AddTarget(a, v);
    PlayerEnableSet(4, 1);
    P(4)->state.moveType = 2;
    P(4)->state.stateType = 4;
    v->state.moveType = 2;
    v->state.stateType = 1;
    ComboTargetsCheck(a);
    EXPECT_EQ(gv->combo[0].running, 0);
    EXPECT_EQ(TargetCount(a), 2);
}

TEST_F(Bars, WinIconAtAKnockOut)
{
    // a and b go to WinIconRecordKO, attr is the hit's attribute and state the round state. The
    // win counts select the slot checked, and icon1 and icon2 are the icons expected there.
    struct Case {
        int a, b, attr, state;
        int wins1, wins2;
        int icon1, icon2;
    } cases[] = {
        {2, 1, 0x490, 2, 0, 0, 1, -1},
        {2, 1, 0x40, 2, 0, 0, 5, -1},
        {2, 1, 0x1c0, 2, 0, 0, 1, -1},  // the 0x490 bits come after 0x1c0
        {2, 1, 0x920, 2, 0, 0, 2, -1},
        {1, 2, 0x1, 2, 0, 0, -1, 0},
        {1, 1, 0x490, 2, 0, 0, -1, 7},  // beaten by its own side: the other side's teammate icon
        {0, 1, 0x920, 2, 0, 0, 2, 2},   // both sides
        {0, 1, 0x920, 2, 10, 0, -1, 2}, // ten wins are checked per side
        {2, 1, 0x490, 3, 0, 0, -1, -1},
    };
    for (const Case &c : cases) {
        for (int s = 0; s < 2; s++)
            for (int i = 0; i < WIN_ICON_SLOTS; i++)
                gv->round.winIcon[s][i] = gv->round.winPerfect[s][i] = -1;
        gv->round.state = c.state;
        gv->round.wins[0] = c.wins1;
        gv->round.wins[1] = c.wins2;
        WinIconRecordKO(c.a, c.b, c.attr);
        // With ten or more wins, side 1's slot 0 is checked, and it stays -1.
        int slot1 = c.wins1 < WIN_ICON_SLOTS ? c.wins1 : 0;
        EXPECT_EQ(gv->round.winIcon[0][slot1], c.icon1) << c.a << " " << c.b << " " << c.attr;
        EXPECT_EQ(gv->round.winIcon[1][c.wins2], c.icon2) << c.a << " " << c.b << " " << c.attr;
    }
    // The perfect mark when no member of the side has lost life.
    gv->round.wins[0] = 0;
    // A KO in round state 2 with no life lost on side 1 records the perfect mark 8 in slot 0; with
    // P1 at 999 life the mark stays -1.
    gv->round.state = 2;
    WinIconRecordKO(2, 1, 0);
    EXPECT_EQ(gv->round.winPerfect[0][0], 8);
    P(1)->life = 999;
    WinIconRecordKO(2, 1, 0);
    EXPECT_EQ(gv->round.winPerfect[0][0], -1);
}

TEST_F(Bars, LifeSetToZeroInTheFightRecordsTheHittersIcon)
{
    // In round state 2, setting life to 0 records a KO using P2's last hitter and last hit
    // attribute.
    gv->round.state = 2;
    P(2)->getHit.lastHitter = P(1);
    P(2)->lastHitAttr = 0x920;
    PlayerLifeSet(P(2), 0);
    EXPECT_EQ(gv->round.winIcon[0][0], 2) << "the kind of the hit's attribute";
    EXPECT_EQ(gv->round.winIcon[1][0], -1);
}

TEST_F(Bars, TheRoundLoopDrawsThePassesAndFollowsInSkippedFrames)
{
    // P1's background is on layer 1, so it shows only if the loop draws pass 1.
    kit.Group("Lifebar") = {"p1.pos = 50,10", "p1.range.x = 0,99", "p1.bg0.spr = 1,0", "p1.bg0.layerno = 1"};
    Load();
    StateAt(2, 10);  // faded in
    // Each case sets the switches and states whether the bar is drawn.
    struct Case {
        const char *name;
        std::function<void()> set;
        bool shown;
    } cases[] = {
        {"match", [] {}, true},
        {"switched off", [] { gv->lifebarOff = 1; }, false},
        {"demo", [] { gv->demo = 1; }, false},
        {"demo with bars", [] {
             gv->demo = 1;
             gv->demoCfg.barsDisplay = 1;
         },
         true},
    };
    for (const Case &c : cases) {
        gv->lifebarOff = gv->demo = gv->demoCfg.barsDisplay = 0;
        // A long demo fight end time keeps the demo case from ending on this frame.
        gv->demoCfg.fightEndTime = 10000;
        c.set();
        GameLoopEnter(GAMELOOP_MATCH);
        Clear();
        int drawn = GameLoopCountersGet()->drawn;
        Frame();
        ASSERT_EQ(GameLoopCountersGet()->drawn, drawn + 1) << c.name;
        EXPECT_EQ(Pixel(60, 11), c.shown ? FK_BLUE : 0) << c.name;
        GameLoopLeave();
    }

    // Skipped frames draw nothing, but the displayed life follows.
    gv->demo = 0;
    GameLoopEnter(GAMELOOP_MATCH);
    P(1)->life = 500;
    P(1)->lifeShown[0] = P(1)->lifeShown[1] = 1000;
    // Display skipping is set so that this frame is not drawn.
    disp.skipFrame = 1;
    disp.frameSkip = 100;
    Clear();
    Frame();
    EXPECT_EQ(Pixel(60, 11), 0);
    // The displayed life still follows: from 1000 toward 500 it steps to 941, as in the
    // life-follow cases.
    EXPECT_EQ(P(1)->lifeShown[0], 941);
    GameLoopLeave();
}
