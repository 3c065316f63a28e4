// The program itself runs in a copy of the sample game's data tree, typed at through the X server's own keyboard.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <array>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/charkit.h"
#include "support/fieldkit.h"
#include "support/testkit.h"
#include "support/xkeykit.h"

namespace {

const char kTitle[] = "V.E.L.O.K";
const char kSwitch[] = "Attempting to set graphics";
// The kit fighters' forward held, a tick at a time, and the point of power
// each such tick gains.
const char kHoldForward[] = "[Command]\nname = \"holdfwd\"\ncommand = /F\ntime = 1\n";
const char kForwardGainsPower[] = "[State -1, forward]\ntype = PowerAdd\ntrigger1 = command = \"holdfwd\"\nvalue = 1\n";

int Count(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

// Replaces the value of the key in the group of a definition text.
void ValueSet(std::string *text, const std::string &group, const std::string &key, const std::string &value)
{
    size_t at = text->find("[" + group + "]");
    ASSERT_NE(at, std::string::npos) << group;
    at = text->find("\n" + key + " = ", at);
    ASSERT_NE(at, std::string::npos) << key;
    size_t end = text->find('\n', at + 1);
    text->replace(at + 1, end - at - 1, key + " = " + value);
}

// A kit fighter in chars/<name> with the commands and the states of -1 given.
void FighterWrite(const std::string &name, const std::string &commands, const std::string &states)
{
    CharKit kit = FieldKitChar();
    kit.defName = name + ".def";
    kit.def = CharKitDefText("Ko");
    kit.cmd = CharKitCmdText();
    kit.cmd.insert(kit.cmd.find("[Statedef -1]"), commands);
    kit.cmd += states;
    kit.WriteDir("chars/" + name);
}

// Player 1 has its a on Enter and its start on Q; every other key is the
// sample game's (moves on W A S D, b on K, z on O).
class SampleKeys : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        std::filesystem::copy(VELOK_GAME_DIR, ".", std::filesystem::copy_options::recursive);
        std::string cfg = ReadFileText("data/velok.cfg");
        ValueSet(&cfg, "P1 Keys", "A", "28");
        ValueSet(&cfg, "P1 Keys", "Start", "16");
        WriteFileText("data/velok.cfg", cfg);
        // Straight to the title, past the storyboards.
        std::string sys = ReadFileText("data/system.def");
        ValueSet(&sys, "Files", "logo.storyboard", "");
        ValueSet(&sys, "Files", "intro.storyboard", "");
        WriteFileText("data/system.def", sys);
    }
    void TearDown() override
    {
        if (game > 0) {
            kill(game, SIGKILL);
            waitpid(game, nullptr, 0);
        }
        TempDirTest::TearDown();
    }
    void Start(const std::string &options)
    {
        std::string command = std::string("exec '") + VELOKW_PATH + "' " + options + " >out.txt 2>err.txt";
        game = fork();
        if (game == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), (char *)nullptr);
            _exit(127);
        }
        ASSERT_GT(game, 0);
    }
    std::string Log() { return ReadFileText("velokw.log"); }
    // Waits up to the time given for the status log to hold the text n times.
    bool LogHas(const std::string &what, int n = 1, int ms = 5000)
    {
        for (int waited = 0; waited < ms; waited += 20) {
            if (Count(Log(), what) >= n)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    void Tap(const char *key, int times = 1)
    {
        for (int i = 0; i < times; i++)
            ASSERT_EQ(XKeyTap(kTitle, key), 1) << key;
    }
    void Settle(int ms = 600) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    // Alt+Enter four times, typed inside one frame and with Alt held over
    // the Enter in turn: each switches the screen mode once.
    void AltEnters(const char *where, const char *alt = "Alt_L")
    {
        for (int i = 0; i < 4; i++) {
            SCOPED_TRACE(std::string(where) + " with " + alt + (i % 2 ? ", Alt held" : ", inside one frame"));
            int before = Count(Log(), kSwitch);
            ASSERT_EQ(XKeyChord(kTitle, alt, "Return", i % 2), 1);
            EXPECT_TRUE(LogHas(kSwitch, before + 1, 3000)) << "no switch";
            Settle(400);
            EXPECT_EQ(Count(Log(), kSwitch), before + 1) << "one switch";
        }
    }
    // A fight of the fighter in chars/<name> against the sample's Brask, one
    // round, its results logged.
    void FightStart(const std::string &name)
    {
        Start("-p1 " + name + " -p2 brask -s ridge -rounds 1 -nosound -nojoy -log results.txt");
        ASSERT_TRUE(LogHas("Using original loader on chars/" + name + "/" + name + ".def"))
            << Log() << ReadFileText("err.txt");
        Settle(2500);
    }
    // The key held a second, through a switch typed inside one frame, and two
    // seconds after it.
    void HeldThroughASwitch(const char *keyName)
    {
        ASSERT_EQ(XKeyDown(kTitle, keyName), 1);
        Settle(1000);
        int before = Count(Log(), kSwitch);
        ASSERT_EQ(XKeyChord(kTitle, "Alt_L", "Return", 0), 1);
        EXPECT_TRUE(LogHas(kSwitch, before + 1, 3000)) << "no switch";
        Settle(2000);
        XKeyUp(kTitle, keyName);
    }
    // F1 knocks player 2 out, which ends the fight and the program: the
    // results log's group of its one round.
    std::string RoundAfterKnockOut()
    {
        Tap("F1");
        EXPECT_EQ(Exit(), 0) << ReadFileText("err.txt");
        std::string results = ReadFileText("results.txt");
        size_t at = results.find("[Match 1 Round 1]\n");
        EXPECT_NE(at, std::string::npos) << results;
        return at == std::string::npos ? "" : results.substr(at);
    }
    // Player 1's power in a round's result; -1 when it is not there.
    static int Power1(const std::string &round)
    {
        size_t at = round.find("p1.power = ");
        return at == std::string::npos ? -1 : atoi(round.c_str() + at + 11);
    }
    // The [P1 Keys] group of the saved configuration.
    static std::string P1Keys()
    {
        std::string cfg = ReadFileText("data/velok.cfg");
        size_t keys = cfg.find("[P1 Keys]");
        EXPECT_NE(keys, std::string::npos) << cfg;
        return keys == std::string::npos ? "" : cfg.substr(keys, cfg.find("[P2 Keys]") - keys);
    }
    // From the title with its cursor on Arcade: the options' input page.
    void InputPageOpen()
    {
        Tap("w", 2);  // Options
        Tap("k");
        ASSERT_TRUE(LogHas("Options Screen\n")) << Log();
        Settle();
        Tap("s", 6);  // Input Config
        Tap("k");
        Settle();
    }
    // From the key configuration: back to the options, saved there (the
    // cursor moved down with the key given), and out of the program.
    void SaveFromKeyConfigAndQuit(const char *down)
    {
        Tap("Escape");
        ASSERT_TRUE(LogHas("Return from config keys menu\n")) << Log();
        Tap("Escape");
        ASSERT_TRUE(LogHas("Setting up input\n")) << Log();
        Tap(down, 3);  // Load/Save, at Save
        Tap("k");
        Settle();
        Tap("Escape");
        ASSERT_TRUE(LogHas("Return from Options Screen\n")) << Log();
        Tap("Escape");
        EXPECT_EQ(Exit(), 0) << ReadFileText("err.txt");
    }
    // The program's exit code once it ends within the time, else -1.
    int Exit(int ms = 30000)
    {
        for (int waited = 0; waited < ms; waited += 20) {
            int status;
            if (waitpid(game, &status, WNOHANG) == game) {
                game = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    pid_t game = 0;
};

// The title with its cursor on Options, the select screen, the options'
// input page and the key configuration while a row waits for its key: each
// Alt+Enter switches the screen mode and is not also player 1's a.
TEST_F(SampleKeys, AltEnterOnlySwitchesTheScreenOnEveryMenu)
{
    Start("-nosound -nojoy");
    ASSERT_TRUE(LogHas("Entering main loop.\n")) << Log();
    Settle(1000);
    Tap("w", 2);
    AltEnters("title");
    EXPECT_EQ(Count(Log(), "Options Screen\n"), 0) << "Options opened";

    Tap("s", 2);  // Arcade
    Tap("k");
    Settle(1500);
    AltEnters("select screen");
    Tap("Escape");
    Settle(1500);
    EXPECT_EQ(Log().find("Using original loader"), std::string::npos) << "a fighter was picked\n" << Log();

    InputPageOpen();
    AltEnters("input page");
    EXPECT_EQ(Count(Log(), "Config keys menu\n"), 0) << "Key Config opened";

    // Last, as Alt is then player 1's z.
    Tap("k");
    ASSERT_TRUE(LogHas("Config keys menu\n")) << Log();
    Settle();
    Tap("w", 4);  // the row of z
    for (int i = 0; i < 4; i++) {
        Tap("k");  // the row waits for its key: Alt comes first and is taken
        SCOPED_TRACE("key configuration");
        int before = Count(Log(), kSwitch);
        ASSERT_EQ(XKeyChord(kTitle, "Alt_L", "Return", i % 2), 1);
        EXPECT_TRUE(LogHas(kSwitch, before + 1, 3000)) << "no switch";
        Settle(400);
    }
    SaveFromKeyConfigAndQuit("s");

    EXPECT_EQ(Count(Log(), kSwitch), 16) << Log();
    std::string p1 = P1Keys();
    EXPECT_NE(p1.find("Z = 56\n"), std::string::npos) << "Alt is taken, the Enter is not\n" << p1;
    EXPECT_NE(p1.find("A = 28\n"), std::string::npos) << p1;
}

// In a fight with player 1's a on Enter: Alt+Enter switches the screen mode
// and player 1 does not attack; and a key held through a switch stays held.
// The fighter throws its life away on a, and gains a point of power for
// every tick it holds forward; F1 then knocks player 2 out.
TEST_F(SampleKeys, AltEnterInAFightIsNoButtonAndHeldKeysStayHeld)
{
    FighterWrite("ko", kHoldForward,
                 "[State -1, a]\ntype = LifeAdd\ntrigger1 = command = \"a\"\nvalue = -5000\n" +
                     std::string(kForwardGainsPower));
    FightStart("ko");
    AltEnters("fight");
    HeldThroughASwitch("d");
    std::string round = RoundAfterKnockOut();
    EXPECT_NE(round.find("winningteam = 1\n"), std::string::npos) << "player 1 attacked\n" << round;
    EXPECT_NE(round.find("p1.life = 1000\n"), std::string::npos) << round;
    // Three seconds held, one before the switch: about 180 ticks, or 60 when
    // the key read as let go after the switch.
    EXPECT_GT(Power1(round), 140) << round;
}

// The Enter of Alt+Enter is no button when it is let go either, and a re-read
// of the held keys while the chord is down (a round's start) does not press
// it. The fighter gains 100 power for every release of a and a point for
// every tick it holds a; F4 restarts the round with Alt+Enter held.
TEST_F(SampleKeys, AltEnterNeitherLetsGoNorHoldsTheButtonOnEnter)
{
    FighterWrite("rel",
                 "[Command]\nname = \"let a go\"\ncommand = ~a\n"
                 "[Command]\nname = \"hold a\"\ncommand = /a\ntime = 1\n",
                 "[State -1, let go]\ntype = PowerAdd\ntrigger1 = command = \"let a go\"\nvalue = 100\n"
                 "[State -1, held]\ntype = PowerAdd\ntrigger1 = command = \"hold a\"\nvalue = 1\n");
    FightStart("rel");
    AltEnters("fight");

    int before = Count(Log(), kSwitch);
    ASSERT_EQ(XKeyDown(kTitle, "Alt_L"), 1);
    Settle(100);
    ASSERT_EQ(XKeyDown(kTitle, "Return"), 1);
    EXPECT_TRUE(LogHas(kSwitch, before + 1, 3000)) << "no switch";
    Settle(500);
    Tap("F4");
    Settle(1500);
    XKeyUp(kTitle, "Return");
    Settle(100);
    XKeyUp(kTitle, "Alt_L");
    Settle(1000);
    std::string round = RoundAfterKnockOut();
    EXPECT_NE(round.find("winningteam = 1\n"), std::string::npos) << round;
    EXPECT_EQ(Power1(round), 0) << "player 1's a was let go or held\n" << round;
}

// Right Alt is one key, RightAlt: Alt+Enter with it switches the screen once,
// and in the key configuration one press of it fills one row with its code.
TEST_F(SampleKeys, RightAltIsOneKey)
{
    Start("-nosound -nojoy");
    ASSERT_TRUE(LogHas("Entering main loop.\n")) << Log();
    Settle(1000);
    AltEnters("title", "Alt_R");

    InputPageOpen();
    Tap("k");  // Key Config
    ASSERT_TRUE(LogHas("Config keys menu\n")) << Log();
    Settle();
    Tap("F1");  // Config all, player 1: Up waits, then Down
    Settle();
    Tap("Alt_R");
    Settle();
    Tap("x");
    Settle();
    Tap("Escape");  // the other rows keep their keys
    Settle();
    SaveFromKeyConfigAndQuit("x");  // player 1's down is now X

    EXPECT_EQ(Count(Log(), kSwitch), 4) << Log();
    std::string p1 = P1Keys();
    EXPECT_NE(p1.find("Jump = 184\n"), std::string::npos) << p1;
    EXPECT_NE(p1.find("Crouch = 45\n"), std::string::npos) << p1;
    EXPECT_NE(p1.find("Left = 30\n"), std::string::npos) << p1;
}

// While it lives, the X server's keyboard gives the keys named the symbols
// given (unshifted, shifted) instead of their own; the map it had comes back
// when it goes. The map must be set before the program under test starts:
// the library reads it once.
class KeyMapChange {
public:
    KeyMapChange(std::initializer_list<std::array<const char *, 3>> keys)
    {
        // Every key found on the map as it was, before any of them changes.
        std::vector<std::pair<int, std::vector<std::string>>> changes;
        for (const auto &k : keys)
            changes.push_back({XKeyCodeOf(k[0]), {k[1], k[2]}});
        for (const auto &[code, syms] : changes) {
            EXPECT_NE(code, 0);
            if (code && XKeyMapGet(code, &saved[code])) {
                EXPECT_EQ(XKeyMapSet(code, syms), 1);
            }
        }
    }
    ~KeyMapChange()
    {
        for (const auto &[code, syms] : saved)
            XKeyMapSet(code, syms);
    }
    KeyMapChange(const KeyMapChange &) = delete;
    KeyMapChange &operator=(const KeyMapChange &) = delete;

private:
    std::map<int, std::vector<std::string>> saved;
};

// On a map where the key whose shifted symbol is "6" gives "-" unshifted (as
// on a French keyboard), the library names that key 6. Held through a mode
// switch, it stays 6 held, and "-", which nobody holds, is not pressed. The
// fighter's forward is on the 6 key, its b on "-" (b knocks it out), and it
// gains a point of power a tick while it holds forward.
TEST_F(SampleKeys, AKeyHeldThroughASwitchIsTheKeyTheLibraryNamedOnAnyMap)
{
    KeyMapChange map({{"6", "minus", "6"}, {"minus", "parenright", "degree"}});
    std::string cfg = ReadFileText("data/velok.cfg");
    ValueSet(&cfg, "P1 Keys", "Right", "7");
    ValueSet(&cfg, "P1 Keys", "B", "12");
    WriteFileText("data/velok.cfg", cfg);
    FighterWrite("fr",
                 std::string(kHoldForward) + "[Command]\nname = \"holdb\"\ncommand = /b\ntime = 1\n",
                 "[State -1, b]\ntype = LifeAdd\ntrigger1 = command = \"holdb\"\nvalue = -5000\n" +
                     std::string(kForwardGainsPower));
    FightStart("fr");
    HeldThroughASwitch("6");
    std::string round = RoundAfterKnockOut();
    EXPECT_NE(round.find("winningteam = 1\n"), std::string::npos) << "player 1's b was pressed\n" << round;
    EXPECT_GT(Power1(round), 140) << "the 6 key read as let go\n" << round;
}

}  // namespace
