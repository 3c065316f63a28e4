// Select file: name resolution, a whole select file into the character list, the grid and the stage list, every failure, and the arcade order with the opponents it places.
#include "velok/screens/charlist.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "lib/grandom.h"
#include "lib/libbase.h"
#include "lib/spr-lib.h"
#include "support/motifkit.h"
#include "support/recordkit.h"
#include "support/testkit.h"
#include "velok/core/common.h"
#include "velok/core/team.h"
#include "velok/screens/sysfile.h"

namespace {

// Fixture with a motif whose select grid starts at 2 rows by 3 columns, with motif directory data/
// and the select lists allocated before each test.
class SelectFileTest : public GameVarsTest {
protected:
    void SetUp() override
    {
        GameVarsTest::SetUp();
        gv->motifDir = "data/";
        Grid(2, 3);
        ASSERT_EQ(SelectListsAlloc(), 1);
    }
    void TearDown() override
    {
        SelectListsFree();
        SysFileFree();
        GameVarsTest::TearDown();
    }
    // A motif holding only an empty grid.
    void Grid(int rows, int cols)
    {
        // Frees the current motif first, so a test can call Grid again to replace the one SetUp
        // built. The cells come zeroed from LibCalloc.
        SysFileFree();
        gv->motif = new Motif();
        SelectInfo &si = gv->motif->select;
        si.rows = rows;
        si.columns = cols;
        si.cellCount = rows * cols;
        si.cells = (SelectCell *)LibCalloc((size_t)si.cellCount, sizeof(SelectCell));
    }
    // Writes the text to data/select.def, which SelectDefOpen finds as select.def under the motif
    // directory. It clears errorText so each call shows only its own message. It returns 0 when
    // the file does not open, and otherwise the load's result.
    int Load(const std::string &text)
    {
        MakeDirs("data");
        WriteFileText("data/select.def", text);
        gv->errorText[0] = 0;
        if (!SelectDefOpen("select.def"))
            return 0;
        return SelectDefLoad();
    }
    SelectCell &Cell(int i) { return gv->motif->select.cells[i]; }
    CharInfo &Char(int i) { return gv->charList[i]; }
};

// A bare name becomes chars/name/ with name.def. A name ending in .zip, in any case, keeps the
// archive as the directory and takes the definition file from its stem. A last part after a slash
// names the file, with .def added when missing. An absolute path gets no chars/ prefix, and a dot
// inside a plain name is not an extension. The result is 1 for an archive and 0 otherwise.
TEST(SelectCharResolve, NamesBecomeDirectoryAndDefinitionFile)
{
    struct Case {
        const char *name, *dir, *file;
        int zip;
    } cases[] = {
        {"dov", "chars/dov/", "dov.def", 0},
        {"dov/dov2.def", "chars/dov/", "dov2.def", 0},
        {"dov.zip", "chars/dov.zip", "dov.def", 1},
        {"DOV.ZIP", "chars/DOV.ZIP", "DOV.def", 1},
        {"pack/dov.zip", "chars/pack/dov.zip", "dov.def", 1},
        {"dov/alt", "chars/dov/", "alt.def", 0},
        {"dov/ALT.DEF", "chars/dov/", "ALT.DEF", 0},
        {"dov\\x.def", "chars/dov\\", "x.def", 0},
        {"/games/dov/dov.def", "/games/dov/", "dov.def", 0},
        {"a.b", "chars/a.b/", "a.b.def", 0},
    };
    for (const Case &c : cases) {
        char dir[CHARINFO_PATH_LEN], file[CHARINFO_PATH_LEN];
        EXPECT_EQ(SelectCharResolve(c.name, dir, sizeof dir, file, sizeof file), c.zip) << c.name;
        EXPECT_STREQ(dir, c.dir) << c.name;
        EXPECT_STREQ(file, c.file) << c.name;
    }
    // A path longer than the list's fields is refused, never cut to another path.
    char dir[CHARINFO_PATH_LEN], file[CHARINFO_PATH_LEN];
    // 300 characters exceed CHARINFO_PATH_LEN, so the call returns -1 instead of writing a
    // shortened path.
    EXPECT_EQ(SelectCharResolve(std::string(300, 'x').c_str(), dir, sizeof dir, file, sizeof file), -1);
}

TEST_F(SelectFileTest, AWholeFileFillsTheListsAndTheGrid)
{
    // dov's palette defaults 3,0,14,2 exercise the range check. Its display name is written inside
    // quotes, and pals 3 should give mask 0x7. bare is written without portraits.
    SelectChar dov;
    dov.name = "Dov";
    dov.displayName = "\"Dov the Shown\"";
    dov.palDefaults = "3,0,14,2";
    dov.intro = "intro.def";
    dov.ending = "end.def";
    dov.pals = 3;
    SelectCharWrite("chars/dov", "dov.def", dov);
    SelectChar dov2;
    dov2.name = "Dov Two";
    dov2.value = 20;
    SelectCharWrite("chars/dov", "dov2.def", dov2);
    SelectChar zipped;
    zipped.name = "Zipped";
    zipped.value = 30;
    zipped.pals = 12;
    MakeDirs("chars");
    ASSERT_TRUE(SelectCharWriteZip("chars/zap.zip", "zap.def", zipped));
    SelectChar bare;
    bare.portraits = false;
    SelectCharWrite("chars/bare", "bare.def", bare);
    SelectStageWrite("stages/a.def", "name = \"Stage A\"");
    SelectStageWrite("stages/b.def", "");
    SelectStageWrite("stages/c.def", "name = \"Stage C\"");

    // Only the first ten arcade.maxmatches values are kept, and team.maxmatches leaves the rest at
    // 0. Seven character lines meet six cells: dov with order 0, nobody (not found), randomselect,
    // dov2 with order 15, zap.zip from its archive, and bare with a stage that does not exist. The
    // second dov line falls past the grid.
    ASSERT_EQ(Load("[Options]\n"
                   "arcade.maxmatches = 6, 1,1,0,0,0,0,0,0,0,9,9\n"
                   "team.maxmatches = 4,-1\n"
                   "[Characters]\n"
                   "dov, stages/a.def, music = Sound/Theme.MP3, order = 0\n"
                   "nobody, stages/c.def\n"
                   "randomselect\n"
                   "dov/dov2.def,stages/a.def,order=15\n"
                   "zap.zip, random, includestage = 1\n"
                   "bare ,stages/nowhere.def, ORDER = 3, IncludeStage = 1\n"
                   "dov, stages/c.def\n"
                   "[ExtraStages]\n"
                   "stages/b.def\n"
                   "stages/a.def\n"),
              1)
        << gv->errorText;

    EXPECT_EQ(std::vector<int>(gv->arcadeMaxMatches, gv->arcadeMaxMatches + 10),
              (std::vector<int>{6, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(std::vector<int>(gv->teamMaxMatches, gv->teamMaxMatches + 3), (std::vector<int>{4, -1, 0}));

    // Six cells: the seventh line is not read; "nobody" leaves its cell empty.
    ASSERT_EQ(gv->charCount, 4);
    // Cells hold the list index, with -1 for the empty cell and -2 for randomselect.
    std::vector<int> cells;
    for (int i = 0; i < 6; i++)
        cells.push_back(Cell(i).charIndex);
    EXPECT_EQ(cells, (std::vector<int>{0, -1, -2, 1, 2, 3}));

    const CharInfo &a = Char(0);
    EXPECT_STREQ(a.dir, "chars/dov/");
    EXPECT_STREQ(a.defFile, "dov.def");
    EXPECT_STREQ(a.stage, "stages/a.def");
    // The music path comes back lower-cased.
    EXPECT_STREQ(a.music, "sound/theme.mp3");
    EXPECT_EQ(a.stageFlag, 3);
    EXPECT_EQ(a.order, -1) << "order 0 keeps it out of the arcade";
    EXPECT_EQ(a.cell, 0);
    // pals 3 sets the low three bits, 0x7, and all three start free.
    EXPECT_EQ(a.palMask, 0x7);
    EXPECT_EQ(a.palFree, 0x7);
    // The defaults 0 and 14 fall outside 1 to 12, so places 2 and 3 keep their own defaults of 2
    // and 3; dov2's 1, 2, 3, 4 shows those defaults.
    EXPECT_EQ(std::vector<int>(a.palDefaults, a.palDefaults + 4), (std::vector<int>{3, 2, 3, 2}))
        << "a default outside 1 to 12 keeps the default of its place";
    EXPECT_STREQ(a.introStoryboard, "intro.def");
    EXPECT_STREQ(a.endingStoryboard, "end.def");
    EXPECT_STREQ(a.displayName, "Dov the Shown") << "the screens and the results log show it";
    EXPECT_EQ(SelectCellOfChar(&gv->motif->select, 0), &Cell(0));
    ASSERT_NE(Cell(0).portraits, nullptr);
    EXPECT_EQ(SprSetImageCount(Cell(0).portraits), 2) << "the portraits alone";
    EXPECT_EQ(SprSetImageGet(Cell(0).portraits, 9000, 1)->width, 8);

    const CharInfo &b = Char(1);
    EXPECT_STREQ(b.defFile, "dov2.def");
    // Stored orders are one less than written, with 10 as the ceiling. Order 15 becomes 10 and is
    // stored as 9. zap, with no order written, is stored as 0. bare's ORDER = 3 is stored as 2,
    // and order 0 as -1.
    EXPECT_EQ(b.order, 9) << "order 15 is order 10";
    EXPECT_STREQ(b.displayName, "Dov Two") << "the name when there is no display name";
    EXPECT_EQ(SelectCellOfChar(&gv->motif->select, 1), &Cell(3));
    EXPECT_EQ(std::vector<int>(b.palDefaults, b.palDefaults + 4), (std::vector<int>{1, 2, 3, 4}));

    const CharInfo &z = Char(2);
    EXPECT_STREQ(z.dir, "chars/zap.zip");
    EXPECT_STREQ(z.defFile, "zap.def");
    EXPECT_EQ(z.order, 0);
    // pals 12 sets all twelve bits, 0xFFF.
    EXPECT_EQ(z.palMask, 0xFFF);
    ASSERT_NE(Cell(4).portraits, nullptr) << "read from the archive";
    EXPECT_GE(SprSetFindImage(Cell(4).portraits, 9000, 0), 0);

    const CharInfo &n = Char(3);
    EXPECT_EQ(n.order, 2);
    EXPECT_EQ(Cell(5).portraits, nullptr) << "a character without portraits is no error";
    EXPECT_STREQ(n.stage, "") << "a stage that does not open is cleared";

    // a.def once (two characters and an extra stage name it); "random" does
    // not open and is dropped; then the extra b.def, named by its path.
    ASSERT_EQ(gv->stageCount, 2);
    // c.def is not listed: it was named only by the line whose character was not found and by the
    // line past the grid.
    EXPECT_STREQ(gv->stageList[0].path, "stages/a.def");
    EXPECT_STREQ(gv->stageList[0].name, "Stage A");
    EXPECT_EQ(gv->stageList[0].flag, 3);
    // b.def has an empty name, so its path serves as the name.
    EXPECT_STREQ(gv->stageList[1].path, "stages/b.def");
    EXPECT_STREQ(gv->stageList[1].name, "stages/b.def");
    EXPECT_EQ(gv->stageList[1].flag, 0);
    EXPECT_STREQ(z.stage, "");

    // Freeing the lists sets both pointers back to null.
    SelectListsFree();
    EXPECT_EQ(gv->charList, nullptr);
    EXPECT_EQ(gv->stageList, nullptr);
    SelectCharListFree();
}

TEST_F(SelectFileTest, TheCharacterListGrowsAsItFills)
{
    // A 5 by 8 grid takes all forty lines. Each entry landing in the cell of its own index shows
    // the list keeps every entry as it grows. The three stage files repeat across the lines but
    // are listed once each.
    Grid(5, 8);
    SelectChar c;
    SelectCharWrite("chars/c", "c.def", c);
    std::string lines;
    for (int i = 0; i < 40; i++)
        lines += "c, stages/s" + std::to_string(i % 3) + ".def\n";
    for (int i = 0; i < 3; i++)
        SelectStageWrite("stages/s" + std::to_string(i) + ".def", "");
    ASSERT_EQ(Load("[Options]\n[Characters]\n" + lines), 1) << gv->errorText;
    EXPECT_EQ(gv->charCount, 40);
    EXPECT_GE(gv->charCapacity, 40);
    for (int i = 0; i < 40; i++) {
        EXPECT_EQ(Char(i).cell, i);
        EXPECT_EQ(Cell(i).charIndex, i);
        EXPECT_STREQ(Char(i).defFile, "c.def");
    }
    EXPECT_EQ(gv->stageCount, 3);
}

// Each case expects Load to return 0 and errorText to hold exactly the message shown. bad.def's
// display name and bad stage's name are written without quotes.
TEST_F(SelectFileTest, EachFailureNamesItsCause)
{
    SelectChar plain;
    SelectCharWrite("chars/ok", "ok.def", plain);
    SelectChar unquoted;
    unquoted.displayName = "Shown without quotes";
    SelectCharWrite("chars/bad", "bad.def", unquoted);
    SelectStageWrite("stages/bad.def", "name = Bad");
    struct Case {
        const char *text, *error;
    } cases[] = {
        {"[Characters]\nok\n", "Could not locate Options group."},
        {"[Options]\n", "Could not locate Characters group."},
        {"[Options]\n[Characters]\nok, stages/x.def, colour = 3\n",
         "\n[Characters]: On line: ok, stages/x.def, colour = 3\n-- Unknown flag: colour"},
        {"[Options]\n[Characters]\nok, stages/x.def, order 3\n",
         "\n[Characters]: On line: ok, stages/x.def, order 3\n-- Param order 3 missing '='"},
        {"[Options]\n[Characters]\nok\nbad\n", "String value for displayname must be in quotes\nError reading bad.def"},
        {"[Options]\n[Characters]\nok, stages/bad.def\n",
         "String value for name must be in quotes\nError getting stage name for stages/bad.def"},
        {"[Options]\n[Characters]\nnobody\nrandomselect\n", "\n[Characters]: No character could be found"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The lists are allocated again before each case.
        SelectListsAlloc();
        EXPECT_EQ(Load(c.text), 0);
        EXPECT_STREQ(gv->errorText, c.error);
    }
    // A file that does not exist fails at the open step, with its own message.
    EXPECT_EQ(SelectDefOpen("none.def"), 0);
    EXPECT_STREQ(gv->errorText, "Couldn't find file for selection screen: none.def\n");
}

// ---------------------------------------------------------------- arcade order

class ArcadeOrderTest : public ::testing::Test {
protected:
    // A fresh GameVars for each test. Seed 11 makes the random picks repeat from run to run.
    void SetUp() override
    {
        gv = new GameVars();
        GameRandomSeed(11);
    }
    void TearDown() override
    {
        delete gv;
        gv = nullptr;
    }
    // Characters with these orders, every palette free.
    void Chars(const std::vector<int> &orders)
    {
        // gv->charList points into entries, so every Chars call rebuilds the vector and sets the
        // pointer and count again.
        entries.assign(orders.size(), CharInfo{});
        for (size_t i = 0; i < orders.size(); i++) {
            entries[i].order = orders[i];
            entries[i].palMask = entries[i].palFree = 0xFFF;
            // Default palettes are 2, 3, 4 and 5 at places 1 to 4; the opponent test checks
            // palette numbers against them.
            for (int k = 0; k < 4; k++)
                entries[i].palDefaults[k] = k + 2;
        }
        gv->charList = entries.data();
        gv->charCount = (int)entries.size();
    }
    std::vector<int> Order() { return gv->arcadeOrder; }
    std::vector<CharInfo> entries;
};

TEST_F(ArcadeOrderTest, OrdersComeInTurnWithTheirCountsInWholeGroups)
{
    struct Case {
        std::vector<int> orders;
        int teamSize;
        std::vector<int> counts;
        std::vector<int> perOrder;  // entries taken of orders 0, 1, 2 ...
    } cases[] = {
        {{0, 0, 0, 1, 1, -1}, 1, {2, 5}, {2, 2}},
        {{1, 1, 1, 1, 1, 0}, 2, {0, 3}, {0, 6}},   // five of order 1, and one again to make six
        {{0, 0, 0}, 2, {1}, {2}},
        {{0, 2, 2, 2}, 3, {0, 1, 1}, {0, 0, 3}},
        {{0, 0}, 1, {-2, 0}, {0}},
        {{-1, -1}, 1, {5}, {0}},
        {{9, 9}, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 3}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
    };
    // Tracing the first case: team size 1, count 2 for order 0 takes two of its three characters,
    // count 5 for order 1 is capped at its two characters, and the -1 entry is never taken, giving
    // {2, 2}. In the fourth case, order 1 has no characters, so its count adds nothing, and one
    // group of three comes from order 2.
    for (Case &c : cases) {
        Chars(c.orders);
        int counts[10] = {};
        std::copy(c.counts.begin(), c.counts.end(), counts);
        ArcadeOrderBuild(c.teamSize, counts);
        std::vector<int> order = Order();
        ASSERT_FALSE(order.empty());
        // Every order ends with the mark -1, which is dropped before counting.
        EXPECT_EQ(order.back(), -1);
        order.pop_back();
        std::vector<int> perOrder(c.perOrder.size(), 0);
        int last = 0;
        for (int ch : order) {
            int o = entries[ch].order;
            ASSERT_GE(o, last) << "orders ascend";
            last = o;
            ASSERT_LT(o, (int)perOrder.size());
            perOrder[o]++;
        }
        EXPECT_EQ(perOrder, c.perOrder);
        // Only whole groups are built: the entry count is a multiple of the team size, the index
        // starts at 0, and the matches left count every entry.
        EXPECT_EQ(order.size() % c.teamSize, 0u);
        EXPECT_EQ(gv->arcadeIndex, 0);
        EXPECT_EQ(ArcadeMatchesLeft(), (int)order.size());
    }
    // Taken characters are distinct until the group has to be made up.
    Chars({1, 1, 1, 1, 1});
    int counts[10] = {0, 3};
    ArcadeOrderBuild(2, counts);
    std::vector<int> order = Order();
    // Sorts all but the end mark. Five unique values among six entries means every order 1
    // character appears and only the sixth is a repeat.
    std::sort(order.begin(), order.end() - 1);
    EXPECT_EQ(std::unique(order.begin(), order.end() - 1) - order.begin(), 5);

    // No characters: an order of nothing.
    Chars({});
    // counts still holds {0, 3}.
    ArcadeOrderBuild(1, counts);
    EXPECT_EQ(Order(), std::vector<int>{-1});
}

TEST_F(ArcadeOrderTest, OpponentsComeFromTheOrderWithReservedPalettes)
{
    Chars({0, 0, 0, 0});
    gv->arcadeSide = 1;
    // The opponents are placed in teams[1]. A team of two takes its counts from teamMaxMatches:
    // two groups of order 0 make four entries and the end mark.
    TeamSetup(&gv->teams[1], 2, TEAM_MODE_SIMUL, 2);
    gv->teamMaxMatches[0] = 2;
    gv->arcadeMaxMatches[0] = 1;
    ArcadeBuildOrder();
    std::vector<int> order = Order();
    ASSERT_EQ(order.size(), 5u) << "two groups of two from the team counts";
    EXPECT_EQ(ArcadeNextTeamSize(), 2);
    int next[TEAM_ENTRY_MAX], following[TEAM_ENTRY_MAX];
    // next gets the group at the index, order[0] and order[1]. following gets the next group,
    // order[2] and order[3].
    ASSERT_EQ(ArcadeGetOpponents(next), 2);
    ASSERT_EQ(ArcadeGetFollowingOpponents(following), 2);
    EXPECT_EQ(next[0], order[0]);
    EXPECT_EQ(following[1], order[3]);

    // Peeking fills teams[1] with the current group and returns its last character, without moving
    // the index.
    EXPECT_EQ(ArcadePeekOpponents(), order[1]);
    EXPECT_EQ(gv->arcadeIndex, 0);
    TeamMember *m0 = TeamMemberAt(&gv->teams[1], 0);
    EXPECT_EQ(m0->charIndex, order[0]);
    // The first default, palette 2, is stored as palNo 1, and bit value 2 is taken from that
    // character's free mask.
    EXPECT_EQ(m0->palNo, 1) << "the first default palette";
    EXPECT_EQ(entries[order[0]].palFree, 0xFFF & ~2);
    // Placing the same group again gives its palettes back first.
    ArcadePeekOpponents();
    EXPECT_EQ(m0->palNo, 1);
    EXPECT_EQ(entries[order[0]].palFree, 0xFFF & ~2);

    // With 1, the group is placed and then passed. The first call returns order[1] and leaves two
    // matches. The second call places order[2] and order[3] and frees the first group's palettes.
    EXPECT_EQ(ArcadeSetOpponents(1), order[1]);
    EXPECT_EQ(ArcadeMatchesLeft(), 2);
    EXPECT_EQ(ArcadeSetOpponents(1), order[3]);
    EXPECT_EQ(entries[order[0]].palFree, 0xFFF) << "the beaten group's palettes are free";
    EXPECT_EQ(m0->charIndex, order[2]);
    EXPECT_EQ(ArcadeMatchesLeft(), 0);
    EXPECT_EQ(ArcadeNextTeamSize(), 0);
    EXPECT_EQ(ArcadeGetOpponents(next), 0);
    // The walk stops at the end mark.
    EXPECT_EQ(ArcadeSetOpponents(1), -1);
    // Index 4 is where the end mark stands.
    EXPECT_EQ(gv->arcadeIndex, 4);

    // One member in single mode takes the one-player counts; its groups are
    // of one.
    TeamSetup(&gv->teams[1], 2, TEAM_MODE_SINGLE, 1);
    // arcadeMaxMatches[0] = 3 gives three single entries plus the end mark.
    gv->arcadeMaxMatches[0] = 3;
    ArcadeBuildOrder();
    order = Order();
    EXPECT_EQ(order.size(), 4u);
    ASSERT_EQ(ArcadeGetOpponents(next), 1);
    ASSERT_EQ(ArcadeGetFollowingOpponents(following), 1);
    EXPECT_EQ(following[0], order[1]);
    // Random colours depend on the random stream, so only palNo ≥ 0 is checked.
    gv->cfg.arcade.aiRandomColor = 1;
    ArcadePeekOpponents();
    EXPECT_GE(TeamMemberAt(&gv->teams[1], 0)->palNo, 0);
}

// A continue's select screen may give the computer team another size than
// the order's groups: the rest of the order is grouped again from the group
// met again, every member with a character.
TEST_F(ArcadeOrderTest, AContinueWithAnotherTeamSizeGroupsTheRestAgain)
{
    Chars({0, 0, 0, 0});
    gv->arcadeSide = 1;
    gv->teamMaxMatches[0] = 2;
    TeamSetup(&gv->teams[1], 2, TEAM_MODE_TURNS, 2);
    ArcadeBuildOrder();
    const std::vector<int> built = Order();  // two groups of two
    ArcadeOrderRegroup();
    EXPECT_EQ(Order(), built) << "the same size changes nothing";
    // One group is beaten, so the index moves to 2.
    ArcadeAdvance();

    TeamSetup(&gv->teams[1], 2, TEAM_MODE_TURNS, 3);
    // Regrouping from index 2 in threes keeps order[2] and order[3], adds one repeat at order[4],
    // and leaves the entries before the index as they were.
    ArcadeOrderRegroup();
    std::vector<int> order = Order();
    ASSERT_EQ(order.size(), 6u) << "the last group of two made up to three";
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 4), std::vector<int>(built.begin(), built.end() - 1));
    EXPECT_GE(order[4], 0);
    EXPECT_EQ(order.back(), -1);
    EXPECT_EQ(ArcadeMatchesLeft(), 3);
    int next[TEAM_ENTRY_MAX];
    ASSERT_EQ(ArcadeGetOpponents(next), 3);
    // With 0, the group is placed without being passed, so its members are order[2], order[3] and
    // order[4].
    EXPECT_EQ(ArcadeSetOpponents(0), order[4]);
    for (int j = 0; j < 3; j++)
        EXPECT_EQ(TeamMemberAt(&gv->teams[1], j)->charIndex, order[2 + j]) << j;

    TeamSetup(&gv->teams[1], 2, TEAM_MODE_SINGLE, 1);
    ArcadeOrderRegroup();
    EXPECT_EQ(Order(), built) << "one at a time: the two characters left, without the repeat";
    EXPECT_EQ(ArcadeMatchesLeft(), 2);
    EXPECT_EQ(ArcadeNextTeamSize(), 1);
}

// Repeats only make up the group they stand in: whatever sizes the continues
// give the computer team, the characters left are met once each, a group
// never mixes two orders, and an order's last group is made up from that
// order's own characters.
TEST_F(ArcadeOrderTest, AContinueNeverTurnsARepeatIntoAMatch)
{
    // Two characters of order 0 and one of order 1, with one group of each for teams of two: x and
    // y, then character 2 with a repeat of itself.
    Chars({0, 0, 1});
    gv->arcadeSide = 1;
    gv->teamMaxMatches[0] = gv->teamMaxMatches[1] = 1;
    TeamSetup(&gv->teams[1], 2, TEAM_MODE_TURNS, 2);
    ArcadeBuildOrder();
    const std::vector<int> built = Order();
    ASSERT_EQ(built.size(), 5u) << "a pair of order 0, then character 2 and a repeat of it";
    const int x = built[0], y = built[1], R = -9;  // R: a repeat of its group's order
    struct Step {
        int size, beaten;  // the computer team's size after a continue; groups won before it
        std::vector<std::vector<int>> groups;
    } steps[] = {
        {1, 0, {{x}, {y}, {2}}},
        {3, 0, {{x, y, R}, {2, 2, 2}}},
        {2, 0, {{x, y}, {2, 2}}},
        {3, 1, {{2, 2, 2}}},
        {1, 0, {{2}}},  // one opponent left: one match left
        {3, 0, {{2, 2, 2}}},
    };
    // In step four, one beaten group passes x and y, so only character 2's group remains. Step
    // five shows the repeats dropped when the size returns to one.
    for (const Step &st : steps) {
        for (int k = 0; k < st.beaten; k++)
            ArcadeAdvance();
        TeamSetup(&gv->teams[1], 2, st.size > 1 ? TEAM_MODE_TURNS : TEAM_MODE_SINGLE, st.size);
        ArcadeOrderRegroup();
        size_t members = 0;
        for (const std::vector<int> &g : st.groups)
            members += g.size();
        ASSERT_EQ(ArcadeMatchesLeft(), (int)members) << "size " << st.size;
        int at = gv->arcadeIndex;
        for (const std::vector<int> &g : st.groups) {
            ASSERT_EQ(ArcadeNextTeamSize(), (int)g.size());
            int got[TEAM_ENTRY_MAX];
            ASSERT_EQ(ArcadeGetOpponents(got), (int)g.size());
            for (size_t j = 0; j < g.size(); j++) {
                if (g[j] == R)
                    EXPECT_EQ(entries[got[j]].order, entries[g[0]].order) << "size " << st.size << " member " << j;
                else
                    EXPECT_EQ(got[j], g[j]) << "size " << st.size << " member " << j;
            }
            ArcadeAdvance();
        }
        EXPECT_EQ(ArcadeMatchesLeft(), 0);
        // Each step undoes its own walk and keeps only the advances for groups it counts as
        // beaten, so later steps regroup from there.
        gv->arcadeIndex = at;
    }
    // The index stands at the group {2, 2, 2} from the last step.
    ArcadeAdvance();
    EXPECT_EQ(ArcadeMatchesLeft(), 0) << "beating the made-up team ends the arcade";
}

using ArcadeOrderDeathTest = ArcadeOrderTest;

TEST_F(ArcadeOrderDeathTest, NoArcadeSideIsAProgrammingFault)
{
    Chars({0});
    gv->arcadeSide = 0;
    // Both calls need an arcade side. With 0, the process exits with code 1 and that message.
    EXPECT_EXIT(ArcadeBuildOrder(), ::testing::ExitedWithCode(1), "Programmer's fault");
    EXPECT_EXIT(ArcadeNextTeamSize(), ::testing::ExitedWithCode(1), "Programmer's fault");
}

}  // namespace
