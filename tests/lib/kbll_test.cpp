/*
 * Exercises the low-level keyboard layer through a fake device that records installs, removes, LED
 * and repeat-rate calls. KbllScancodeHook takes Allegro key identifiers, with 0x80 set for a
 * release, and turns them into scan codes. It then updates the held-key state, tells the listener
 * and queues codes in a 256-entry ring, with 0x100 marking a release. Removing and restoring the
 * hook resyncs the held state from Allegro's key array or, where the device can read the keyboard
 * itself, from that reading. SetUp resets the fake, the heard calls and Allegro's key globals
 * before each init; TearDown deinits and unplugs the device.
 */
#include "lib/kbll-lib.h"

#include <allegro.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/testkit.h"

namespace {

// Record of the calls the fake device gets: installResult is what its install returns, and leds
// and rates keep each call's arguments in order.
struct FakeKeyboard {
    int installResult = 0;
    int installs = 0;
    int removes = 0;
    std::vector<int> leds;
    std::vector<std::pair<int, int>> rates;
};
// Global so the capture-less lambdas in fakeDevice can reach it; SetUp replaces it with a fresh
// record.
FakeKeyboard fake;

// Slots in order: install, remove, LEDs, repeat rate, and an empty keyboard reader, so resyncs
// here go by Allegro's key array.
const KbllDevice fakeDevice = {
    [] { fake.installs++; return fake.installResult; },
    [] { fake.removes++; },
    [](int leds) { fake.leds.push_back(leds); },
    [](int delay, int rate) { fake.rates.push_back({delay, rate}); },
    nullptr,
};

// Each (scan code, pressed) pair the listener Record was given, in order.
std::vector<std::pair<int, int>> heard;
void Record(int code, int pressed)
{
    heard.push_back({code, pressed});
}

// Clears key_shifts too, since KbllKeyToAscii reads Caps Lock from it.
void ClearAllegroKeys()
{
    for (int i = 0; i < KEY_MAX; i++)
        key[i] = 0;
    key_shifts = 0;
}

class KbllTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = FakeKeyboard();
        heard.clear();
        ClearAllegroKeys();
        KbllDeviceSet(&fakeDevice);
        // Presses-only is set off explicitly, since tests below turn it on.
        KbllPressesOnlySet(0);
        ASSERT_EQ(KbllInit(), 1);
    }
    void TearDown() override
    {
        KbllDeinit();
        KbllDeviceSet(nullptr);
        ClearAllegroKeys();
    }
    static void Press(int id) { KbllScancodeHook(id); }
    // A release is the identifier with 0x80 set, as Allegro's low-level callback sends it.
    static void Release(int id) { KbllScancodeHook(id | 0x80); }
    static std::vector<int> Drain()
    {
        std::vector<int> out;
        while (KbllEventPending())
            out.push_back(KbllEventRead());
        return out;
    }
};

TEST_F(KbllTest, InitOnceDeinitRestoresLedsAndRemoves)
{
    EXPECT_EQ(KbllIsInstalled(), 1);
    EXPECT_EQ(fake.installs, 1);
    // Init installs the hook as Allegro's low-level callback and turns key repeat off through the
    // device.
    EXPECT_EQ(keyboard_lowlevel_callback, &KbllScancodeHook);
    EXPECT_EQ(fake.rates, (std::vector<std::pair<int, int>>{{0, 0}}));  // repeat off
    // A second init returns 0 without installing again.
    EXPECT_EQ(KbllInit(), 0);
    EXPECT_EQ(fake.installs, 1);

    KbllDeinit();
    EXPECT_EQ(KbllIsInstalled(), 0);
    // Deinit sends -1 to the LEDs, removes the device and unhooks the callback.
    EXPECT_EQ(fake.leds, std::vector<int>{-1});
    EXPECT_EQ(fake.removes, 1);
    EXPECT_EQ(keyboard_lowlevel_callback, nullptr);
    EXPECT_EQ(KbllEventRead(), 0);  // not installed: no wait

    // A failing device install makes init fail and leaves the layer uninstalled.
    fake.installResult = -1;
    EXPECT_EQ(KbllInit(), 0);
    EXPECT_EQ(KbllIsInstalled(), 0);
    fake.installResult = 0;
    ASSERT_EQ(KbllInit(), 1);
}

TEST_F(KbllTest, TranslatesAllegroIdentifiersToScanCodes)
{
    struct { int id; int code; } cases[] = {
        {KEY_ESC, 1}, {KEY_1, 2}, {KEY_0, 11}, {KEY_A, 30}, {KEY_Z, 44}, {KEY_Q, 16},
        {KEY_ENTER, 28}, {KEY_SPACE, 57}, {KEY_F1, 59}, {KEY_F10, 68}, {KEY_F11, 87},
        {KEY_F12, 88}, {KEY_7_PAD, 71}, {KEY_0_PAD, 82}, {KEY_DEL_PAD, 83}, {KEY_ASTERISK, 55},
        {KEY_ENTER_PAD, 156}, {KEY_SLASH_PAD, 181}, {KEY_UP, 200}, {KEY_LEFT, 203},
        {KEY_RIGHT, 205}, {KEY_DOWN, 208}, {KEY_HOME, 199}, {KEY_PGDN, 209}, {KEY_INSERT, 210},
        {KEY_DEL, 211}, {KEY_TILDE, 41}, {KEY_QUOTE, 40}, {KEY_BACKSLASH, 43},
        // Allegro 4.4 numbers the modifiers 115 to 126.
        {KEY_LSHIFT, 42}, {KEY_RSHIFT, 54}, {KEY_LCONTROL, 29}, {KEY_RCONTROL, 157},
        {KEY_ALT, 56}, {KEY_ALTGR, 184}, {KEY_SCRLOCK, 70}, {KEY_NUMLOCK, 69},
        {KEY_CAPSLOCK, 58},
    };
    // The table relies on Allegro's numbering of the modifiers.
    ASSERT_EQ(KEY_LSHIFT, 115);
    ASSERT_EQ(KEY_CAPSLOCK, 126);
    for (auto &c : cases) {
        Press(c.id);
        EXPECT_EQ(KbllKeyDown(c.code), 1) << c.id;
        Release(c.id);
        EXPECT_EQ(KbllKeyDown(c.code), 0) << c.id;
        // Each key queues its scan code on press and the code | 0x100 on release.
        EXPECT_EQ(Drain(), (std::vector<int>{c.code, c.code | 0x100})) << c.id;
    }
    // Identifiers with no scan code are ignored.
    for (int id : {0, (int)KEY_COMMAND, (int)KEY_UNKNOWN1, (int)KEY_UNKNOWN8, (int)KEY_EQUALS_PAD}) {
        Press(id);
        Release(id);
        EXPECT_FALSE(KbllEventPending()) << id;
    }
}

TEST_F(KbllTest, EveryPauseEventTogglesAndQueuesNothing)
{
    // Each tap of Pause comes as one event, a press and a release in turn.
    ASSERT_EQ(KbllListenerSet(Record), 1);
    std::vector<int> paused;
    for (int tap = 0; tap < 6; tap++) {
        if (tap % 2 == 0)
            Press(KEY_PAUSE);
        else
            Release(KEY_PAUSE);
        // Every Pause event flips the pause flag and the held state, but queues nothing and is not
        // heard.
        paused.push_back(KbllPauseGet());
        EXPECT_EQ(KbllKeyDown(KBLL_KEY_PAUSE), tap % 2 == 0) << tap;
    }
    EXPECT_EQ(paused, (std::vector<int>{1, 0, 1, 0, 1, 0}));
    EXPECT_FALSE(KbllEventPending());
    EXPECT_TRUE(heard.empty());

    KbllPauseSet(1);
    EXPECT_EQ(KbllPauseGet(), 1);
    // Reset clears a pause that was set by hand.
    KbllReset();
    EXPECT_EQ(KbllPauseGet(), 0);
}

TEST_F(KbllTest, RingKeepsTheLast256)
{
    for (int i = 1; i <= 300; i++)
        KbllEventPush(i);
    std::vector<int> got = Drain();
    ASSERT_EQ(got.size(), 256u);
    // 300 pushes into 256 slots drop the first 44, leaving 45 to 300.
    EXPECT_EQ(got.front(), 45);
    EXPECT_EQ(got.back(), 300);

    for (int i = 0; i < 10; i++)
        Press(KEY_A);
    KbllFlush();
    EXPECT_FALSE(KbllEventPending());
    KbllEventPush(5);
    KbllSetMode(2);  // also empties the ring
    EXPECT_FALSE(KbllEventPending());
    Press(KEY_B);
    // Reset empties the ring and forgets held keys: B, scan code 48, reads up.
    KbllReset();
    EXPECT_FALSE(KbllEventPending());
    EXPECT_EQ(KbllKeyDown(48), 0);
}

TEST_F(KbllTest, ListenerAndPressesOnly)
{
    EXPECT_EQ(KbllListenerSet(Record), 1);
    // The listener slot is taken only once; a second set and a null set both return 0.
    EXPECT_EQ(KbllListenerSet(Record), 0);
    EXPECT_EQ(KbllListenerSet(nullptr), 0);
    Press(KEY_A);
    Release(KEY_A);
    KbllPressesOnlySet(1);
    Press(KEY_UP);
    Release(KEY_UP);
    // With presses-only on, Up's release is not queued, but the listener still hears it.
    EXPECT_EQ(Drain(), (std::vector<int>{30, 30 | 0x100, 200}));
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{30, 1}, {30, 0}, {200, 1}, {200, 0}}));

    // Clearing frees the slot: B is not heard, and a new set succeeds.
    KbllListenerClear();
    Press(KEY_B);
    EXPECT_EQ(heard.size(), 4u);
    EXPECT_EQ(KbllListenerSet(Record), 1);
}

// The pressed argument the reentering listener last saw.
int reentryResult;
void CallsBackIn(int code, int pressed)
{
    // Entering the handler from its own listener drops the inner event;
    // queueing by hand from the listener works.
    KbllScancodeHook(KEY_B);
    KbllEventPush(code | 0x8000);
    reentryResult = pressed;
}

TEST_F(KbllTest, ReentryIsCountedAndDropped)
{
    int before = KbllReentryCount();
    ASSERT_EQ(KbllListenerSet(CallsBackIn), 1);
    Press(KEY_A);
    EXPECT_EQ(KbllReentryCount(), before + 1);
    // The inner press of B was dropped entirely, so B is not even marked down.
    EXPECT_EQ(KbllKeyDown(48), 0);
    // The outer event is queued before the listener runs, and the code pushed by hand follows it.
    EXPECT_EQ(Drain(), (std::vector<int>{30, 30 | 0x8000}));
    EXPECT_EQ(reentryResult, 1);
}

std::atomic<int> heardCount;
void Count(int, int)
{
    heardCount++;
}

TEST_F(KbllTest, KeyboardThreadLosesNoEventWhileGameThreadWorksOnRing)
{
    heardCount = 0;
    int before = KbllReentryCount();
    ASSERT_EQ(KbllListenerSet(Count), 1);
    std::atomic<bool> done{false};
    // Reads and flushes on the game thread while the hook runs on another thread must not count as
    // reentry or cost the listener a call.
    std::thread keyboard([&] {
        for (int i = 0; i < 20000; i++)
            KbllScancodeHook(KEY_A | (i & 1 ? 0x80 : 0));
        done = true;
    });
    int reads = 0;
    while (!done) {
        if (KbllEventPending()) {
            KbllEventRead();
            reads++;
        }
        KbllFlush();
    }
    keyboard.join();
    EXPECT_EQ(heardCount.load(), 20000);
    EXPECT_EQ(KbllReentryCount(), before);
    // The last event, i = 19999, is odd and so a release: A ends up.
    EXPECT_EQ(KbllKeyDown(30), 0);
}

TEST_F(KbllTest, ResyncQueuesWhatChangedWhileAway)
{
    ASSERT_EQ(KbllListenerSet(Record), 1);
    // Allegro's key array is set with each press, as Allegro itself would do, so the resync sees
    // these keys as unchanged.
    key[KEY_A] = 1;
    Press(KEY_A);
    key[KEY_C] = 1;
    Press(KEY_C);
    EXPECT_EQ(Drain().size(), 2u);
    heard.clear();

    // Unhooking clears Allegro's callback; the restore below puts it back and compares the states.
    KbllHookRemove();
    EXPECT_EQ(keyboard_lowlevel_callback, nullptr);
    key[KEY_A] = 0;  // released while the window was away
    key[KEY_RCONTROL] = 1;  // pressed while away
    KbllHookRestore();
    EXPECT_EQ(keyboard_lowlevel_callback, &KbllScancodeHook);
    // The modifiers come first.
    EXPECT_EQ(Drain(), (std::vector<int>{157, 30 | 0x100}));
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{157, 1}, {30, 0}}));
    EXPECT_EQ(KbllKeyDown(30), 0);
    // C, scan code 46, held all along, queues nothing.
    EXPECT_EQ(KbllKeyDown(46), 1);
    EXPECT_EQ(KbllKeyDown(157), 1);

    KbllResync();  // nothing changed since
    EXPECT_FALSE(KbllEventPending());

    // Pause changed while away is queued like any key and does not toggle the
    // pause; with presses-only on, a release is still queued.
    heard.clear();
    KbllPressesOnlySet(1);
    KbllHookRemove();
    key[KEY_PAUSE] = 1;
    key[KEY_C] = 0;
    KbllHookRestore();
    // The pause flag stays off: a Pause found down by a resync only marks it held.
    EXPECT_EQ(KbllPauseGet(), 0);
    EXPECT_EQ(KbllKeyDown(KBLL_KEY_PAUSE), 1);
    KbllHookRemove();
    key[KEY_PAUSE] = 0;
    KbllHookRestore();
    EXPECT_EQ(KbllPauseGet(), 0);
    // C's release comes first, queued although presses-only is on, then Pause's press and its
    // release from the second resync.
    EXPECT_EQ(Drain(), (std::vector<int>{46 | 0x100, KBLL_KEY_PAUSE, KBLL_KEY_PAUSE | 0x100}));
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{46, 0}, {KBLL_KEY_PAUSE, 1}, {KBLL_KEY_PAUSE, 0}}));
}

// Allegro lets every key go when the window loses the focus (a mode switch
// does too) and does not press them again when it comes back. Where the
// keyboard itself can be read, a key held all the while stays held. The
// reading names keys as Allegro does, by its identifiers.
unsigned char keyboardNow[KEY_MAX];
// When 0, the reader reports failure by returning 0.
int keyboardReadable = 1;
// Like the fake keyboard, plus a reader that copies keyboardNow, indexed by Allegro identifiers,
// into the layer's buffer.
const KbllDevice readableKeyboard = {
    [] { return 0; },
    [] {},
    [](int) {},
    [](int, int) {},
    [](unsigned char *down, int count) {
        if (!keyboardReadable)
            return 0;
        memcpy(down, keyboardNow, (size_t)count);
        return 1;
    },
};

TEST_F(KbllTest, ResyncKeepsAKeyHeldThroughAFocusChange)
{
    // The device is swapped between a deinit and a fresh init, so the readable one is the one
    // installed.
    KbllDeinit();
    KbllDeviceSet(&readableKeyboard);
    ASSERT_EQ(KbllInit(), 1);
    memset(keyboardNow, 0, sizeof keyboardNow);
    keyboardReadable = 1;
    ASSERT_EQ(KbllListenerSet(Record), 1);

    key[KEY_D] = 1;
    Press(KEY_D);
    key[KEY_A] = 1;
    Press(KEY_A);
    Drain();
    heard.clear();
    KbllHookRemove();
    key[KEY_D] = 0;  // let go by Allegro, still held
    key[KEY_A] = 0;  // let go for real
    keyboardNow[KEY_D] = 1;
    keyboardNow[KEY_PAUSE] = 1;  // Pause sends no release: Allegro's state stands
    KbllHookRestore();
    // Only A's release is queued: D is read as still down, so scan code 32 stays held, and Pause
    // stays up.
    EXPECT_EQ(Drain(), std::vector<int>{30 | 0x100});
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{30, 0}}));
    EXPECT_EQ(KbllKeyDown(32), 1);
    EXPECT_EQ(KbllKeyDown(KBLL_KEY_PAUSE), 0);

    // Allegro's first repeat of the key it let go looks like a press: without
    // repeat, a key held already is no new press. Its release comes.
    Press(KEY_D);
    EXPECT_TRUE(Drain().empty());
    Release(KEY_D);
    keyboardNow[KEY_D] = 0;
    // keyboardNow is cleared after the release to keep it in step for the next resync.
    EXPECT_EQ(Drain(), std::vector<int>{32 | 0x100});

    // A chord held through the change is queued as the chord: the modifier
    // first, so that the key comes with it.
    KbllHookRemove();
    keyboardNow[KEY_ALT] = keyboardNow[KEY_ENTER] = 1;
    KbllHookRestore();
    int mods[2];
    // KbllEventReadMods hands back each event's modifier state: Alt is queued first, so Enter
    // arrives with Alt already set.
    EXPECT_EQ(KbllEventReadMods(&mods[0]), 56);
    EXPECT_EQ(KbllEventReadMods(&mods[1]), 28);
    EXPECT_EQ(mods[0], KBLL_MOD_ALT);
    EXPECT_EQ(mods[1], KBLL_MOD_ALT);
    KbllHookRemove();
    keyboardNow[KEY_ALT] = keyboardNow[KEY_ENTER] = 0;
    KbllHookRestore();
    // Drains the chord's releases before the next step.
    Drain();

    // Where the keyboard cannot be read, Allegro's key states stand.
    keyboardReadable = 0;
    KbllHookRemove();
    key[KEY_C] = 1;
    KbllHookRestore();
    // With the reader failing, C set in key[] is queued as a press of 46.
    EXPECT_EQ(Drain(), std::vector<int>{46});

    // With repeat on, every press the library sends is queued.
    KbllSetRepeat(250, 1);
    Press(KEY_C);
    EXPECT_EQ(Drain(), std::vector<int>{46});
    // Repeat is turned off again, as init left it.
    KbllSetRepeat(0, 0);
}

TEST_F(KbllTest, KeyNames)
{
    struct { int code; const char *name; } cases[] = {
        {0, "Nul"}, {1, "Esc"}, {2, "1"}, {11, "0"}, {12, "-"}, {13, "+"}, {14, "Backspace"},
        {15, "Tab"}, {16, "Q"}, {25, "P"}, {26, "["}, {27, "]"}, {28, "Enter"},
        {29, "LeftCtrl"}, {30, "A"}, {38, "L"}, {39, ";"}, {40, "\""}, {41, "~"},
        {42, "LeftShift"}, {43, "\\"}, {44, "Z"}, {50, "M"}, {51, ","}, {52, "."}, {53, "/"},
        {54, "RightShift"}, {55, "Pad *"}, {56, "LeftAlt"}, {57, "SpaceBar"},
        {58, "CapsLock"}, {59, "F1"}, {68, "F10"}, {69, "NumLock"}, {70, "ScrollLock"},
        {71, "Pad 7"}, {74, "Pad -"}, {78, "Pad +"}, {82, "Pad 0"}, {83, "Pad ."},
        {84, ""}, {86, ""}, {87, "F11"}, {88, "F12"}, {156, "Pad Enter"}, {157, "RightCtrl"},
        {181, "Pad /"}, {184, "RightAlt"}, {199, "Home"}, {200, "Up"}, {201, "PgUp"},
        {202, ""}, {203, "Left"}, {205, "Right"}, {207, "End"}, {208, "Down"}, {209, "PgDn"},
        {210, "Insert"}, {211, "Delete"}, {222, ""}, {255, ""}, {256, ""}, {-1, ""},
    };
    // Codes without a name, including 256 and -1, give an empty string rather than null.
    for (auto &c : cases)
        EXPECT_STREQ(KbllKeyName(c.code), c.name) << c.code;
}

TEST_F(KbllTest, KeyToAsciiWithShiftAndCapsLock)
{
    EXPECT_EQ(KbllKeyToAscii(30), 'a');
    EXPECT_EQ(KbllKeyToAscii(2), '1');
    EXPECT_EQ(KbllKeyToAscii(53), '/');
    // Keypad Enter gives carriage return 13; F1 and codes past the table give 0.
    EXPECT_EQ(KbllKeyToAscii(156), 13);
    EXPECT_EQ(KbllKeyToAscii(57), ' ');
    EXPECT_EQ(KbllKeyToAscii(59), 0);
    EXPECT_EQ(KbllKeyToAscii(300), 0);

    // Shift is taken from the shift keys the hook holds, not from key_shifts.
    Press(KEY_RSHIFT);
    EXPECT_EQ(KbllKeyToAscii(30), 'A');
    EXPECT_EQ(KbllKeyToAscii(2), '!');
    EXPECT_EQ(KbllKeyToAscii(40), '"');
    EXPECT_EQ(KbllKeyToAscii(43), '|');
    Release(KEY_RSHIFT);

    key_shifts = KB_CAPSLOCK_FLAG;  // Caps Lock turns letters only
    EXPECT_EQ(KbllKeyToAscii(30), 'A');
    EXPECT_EQ(KbllKeyToAscii(2), '1');
    Press(KEY_LSHIFT);
    // Shift with Caps Lock on turns letters back to lower case.
    EXPECT_EQ(KbllKeyToAscii(30), 'a');
    EXPECT_EQ(KbllKeyToAscii(2), '!');
    Release(KEY_LSHIFT);
    Drain();
}

TEST_F(KbllTest, RepeatLedsAndOption)
{
    fake.rates.clear();
    KbllSetRepeat(250, 1);
    KbllSetRepeat(250, 0);
    // Turning repeat off sends 0, 0 whatever delay is given.
    EXPECT_EQ(fake.rates, (std::vector<std::pair<int, int>>{{250, 1}, {0, 0}}));

    KbllSetLeds(0);
    KbllSetLeds(7);
    KbllSetLeds(2);
    KbllSetLeds(0x15);  // only the low 3 bits count
    // The low 3 bits are moved up by 8 for the device: 7 becomes 0x700, and 0x15 & 7 = 5 becomes
    // 0x500.
    EXPECT_EQ(fake.leds, (std::vector<int>{0, 0x700, 0x200, 0x500}));

    key_led_flag = 0;
    // The option writes its value into Allegro's key_led_flag.
    KbllSetOption(0);
    EXPECT_EQ(key_led_flag, 0);
    KbllSetOption(1);
    EXPECT_EQ(key_led_flag, 1);
    KbllPoll();
}

TEST(KbllDeathTest, IdentifierBeyondAllegroKeysIsAnAssertion)
{
    // KEY_MAX is one past Allegro's identifiers and trips the library's assertion, with exit
    // status 1.
    EXPECT_EXIT(KbllScancodeHook(KEY_MAX), ::testing::ExitedWithCode(1),
                "Assert failure in kbll-lib.cpp line");
}

}  // namespace
