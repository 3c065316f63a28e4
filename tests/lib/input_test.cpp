/*
 * Drives the input engine over fake keyboard and joystick devices, checking that key scan codes
 * and joystick inputs share one code space, where joystick input n becomes 256 + n and a release
 * adds 0x1000. It also checks that the remap table can fold several sources into one code. Each
 * SetUp clears Allegro's key and joystick globals, installs the fakes, then starts the keyboard
 * layer, the joystick layer and the engine in that order. TearDown stops them in reverse and
 * unplugs the fakes, so the device-free tests at the end find nothing installed. A held state
 * reads bit 1 for the keyboard and bit 2 for a joystick.
 */
#include "lib/input-lb.h"

#include <allegro.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "lib/joy.h"
#include "lib/kbll-lib.h"
#include "support/testkit.h"

namespace {

// Counts calls to the fake joystick's poll; SetUp resets it to 0.
int joyPolls;
// The poll count at which the fake presses stick 0's button 3; SetUp sets -1, which a count
// starting from 1 never reaches.
int pressAtPoll;

// Keyboard device whose install reports success and whose other calls do nothing; its last slot,
// the keyboard reader, is left empty.
const KbllDevice fakeKeyboard = {
    [] { return 0; }, [] {}, [](int) {}, [](int, int) {}, nullptr,
};

// Joystick device whose init reports two sticks and success; its poll can press a button on its
// own.
const JoyDevice fakeJoystick = {
    [](int) { num_joysticks = 2; return 0; },
    [] {},
    [] {
        // The count is raised before the compare, so pressAtPoll = joyPolls + 3 presses on the
        // third poll from then.
        if (++joyPolls == pressAtPoll)
            joy[0].button[3].b = 1;
        return 0;
    },
};

// Zeroes Allegro's joystick and key arrays around each test; every stick gets 8 buttons again
// after the memset, which also wiped the button counts.
void ClearAllegroInput()
{
    memset(joy, 0, sizeof(JOYSTICK_INFO) * MAX_JOYSTICKS);
    for (int i = 0; i < MAX_JOYSTICKS; i++)
        joy[i].num_buttons = 8;
    num_joysticks = 0;
    for (int i = 0; i < KEY_MAX; i++)
        key[i] = 0;
}

// Reads only while an event is pending, because a read on an empty ring waits, polling the
// joysticks, until one arrives.
std::vector<int> Drain()
{
    std::vector<int> out;
    while (InputEventPending())
        out.push_back(InputEventRead());
    return out;
}

// Keyboard and joystick layers on fake devices, with the input engine on top.
class InputTest : public ::testing::Test {
protected:
    // The devices are set before their layers start, because each layer's init goes through the
    // device.
    void SetUp() override
    {
        joyPolls = 0;
        pressAtPoll = -1;
        ClearAllegroInput();
        KbllDeviceSet(&fakeKeyboard);
        JoyDeviceSet(&fakeJoystick);
        ASSERT_EQ(KbllInit(), 1);
        ASSERT_NE(JoyInstall(1, 0), 0);
        ASSERT_EQ(InputInit(), 1);
    }
    // Undoes SetUp in reverse; the devices are unplugged only after their layers have stopped.
    void TearDown() override
    {
        InputDeinit();
        JoyRemove();
        KbllDeinit();
        JoyDeviceSet(nullptr);
        KbllDeviceSet(nullptr);
        ClearAllegroInput();
    }
    // Sets the button in Allegro's array, then JoyUpdate turns the change into an engine event.
    static void Button(int stick, int b, int down)
    {
        joy[stick].button[b].b = down;
        JoyUpdate();
    }
};

TEST_F(InputTest, KeysAndJoystickInputsInOneCodeSpace)
{
    KbllScancodeHook(KEY_ENTER_PAD);
    KbllScancodeHook(KEY_ENTER_PAD | 0x80);
    Button(1, 0, 1);  // second stick, button 0: input 37
    // State 2 is the joystick bit alone: code 256 + 37 = 293 is held by a button, not a key.
    EXPECT_EQ(InputStateGet(293), 2);
    Button(1, 0, 0);
    // Keypad Enter comes through as scan code 156, and each source's press and release keep the
    // order they happened in.
    EXPECT_EQ(Drain(), (std::vector<int>{156, 156 | 0x1000, 293, 293 | 0x1000}));
    EXPECT_EQ(InputStateGet(293), 0);
    // Codes past the state map, such as 385 or -1, read as not held rather than failing.
    EXPECT_EQ(InputStateGet(385), 0);
    EXPECT_EQ(InputStateGet(-1), 0);
}

TEST_F(InputTest, KeyAndButtonRemappedToOneCodeMerge)
{
    int table[INPUT_REMAP_SIZE];
    // With no remap set, the get returns 0 and still fills in the identity table.
    EXPECT_EQ(InputRemapGet(table), 0);
    for (int i = 0; i < INPUT_REMAP_SIZE; i++)
        ASSERT_EQ(table[i], i);
    table[293] = 30;  // stick 2's button 0 acts as key A
    ASSERT_EQ(InputRemapSet(table), 1);
    ASSERT_EQ(InputReinit(), 1);

    KbllScancodeHook(KEY_A);
    Button(1, 0, 1);
    // 3 is both bits: key A and the remapped button each hold code 30.
    EXPECT_EQ(InputStateGet(30), 3);
    KbllScancodeHook(KEY_A | 0x80);
    EXPECT_EQ(Drain(), std::vector<int>{30});  // the release of A alone queues nothing
    Button(1, 0, 0);
    EXPECT_EQ(Drain(), std::vector<int>{30 | 0x1000});

    // The other order: button first, key last.
    Button(1, 0, 1);
    KbllScancodeHook(KEY_A);
    Button(1, 0, 0);
    KbllScancodeHook(KEY_A | 0x80);
    // Whichever source goes first, the shared code gets one press when the first holder arrives
    // and one release when the last lets go.
    EXPECT_EQ(Drain(), (std::vector<int>{30, 30 | 0x1000}));

    int back[INPUT_REMAP_SIZE];
    EXPECT_EQ(InputRemapGet(back), 1);
    EXPECT_EQ(back[293], 30);
    EXPECT_EQ(back[30], 30);
    // Freeing the remap returns to identity: the get reports 0 and 293 maps to itself again.
    InputRemapFree();
    EXPECT_EQ(InputRemapGet(back), 0);
    EXPECT_EQ(back[293], 293);
}

// Enter pressed with Alt down is the screen switch's: neither its press nor
// its release is an input, and it never reads as held, whatever the remap
// makes of it and whichever of the two keys is let go first.
TEST_F(InputTest, TheEnterOfAltEnterIsNobodysInput)
{
    int table[INPUT_REMAP_SIZE];
    for (int i = 0; i < INPUT_REMAP_SIZE; i++)
        table[i] = i;
    table[28] = 51;   // Enter acts as ","
    table[293] = 28;  // stick 2's button 0 as Enter
    ASSERT_EQ(InputRemapSet(table), 1);
    ASSERT_EQ(InputReinit(), 1);
    struct Case {
        const char *name;
        std::vector<int> keys;  // Allegro identifiers, | 0x80 for a release
        std::vector<int> events;
    } cases[] = {
        {"Alt+Enter", {KEY_ALT, KEY_ENTER, KEY_ENTER | 0x80, KEY_ALT | 0x80}, {56, 56 | 0x1000}},
        {"Alt let go first", {KEY_ALT, KEY_ENTER, KEY_ALT | 0x80, KEY_ENTER | 0x80}, {56, 56 | 0x1000}},
        {"Right Alt", {KEY_ALTGR, KEY_ENTER, KEY_ENTER | 0x80, KEY_ALTGR | 0x80}, {184, 184 | 0x1000}},
        {"Enter before Alt is Enter", {KEY_ENTER, KEY_ALT, KEY_ENTER | 0x80, KEY_ALT | 0x80},
         {51, 56, 51 | 0x1000, 56 | 0x1000}},
        {"then a plain Enter", {KEY_ENTER, KEY_ENTER | 0x80}, {51, 51 | 0x1000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int k : c.keys) {
            KbllScancodeHook(k);
            if (!(k & 0x80) && (k & 0x7F) == KEY_ENTER) {
                InputStateRefresh();  // a re-read of the held keys mid-chord
                // The remapped code 51 is held mid-chord only where Enter went down without Alt
                // already held.
                EXPECT_EQ(InputStateGet(51), c.events[0] == 51 ? 1 : 0);
            }
        }
        EXPECT_EQ(Drain(), c.events);
        EXPECT_EQ(InputStateGet(51), 0);
    }

    // A button remapped to Enter's code is no Enter key.
    KbllScancodeHook(KEY_ALT);
    Button(1, 0, 1);
    Button(1, 0, 0);
    KbllScancodeHook(KEY_ALT | 0x80);
    // The button, remapped to 28, is queued as 28 even with Alt down: the swallowing follows the
    // Enter key itself, whose own code 28 is remapped to 51.
    EXPECT_EQ(Drain(), (std::vector<int>{56, 28, 28 | 0x1000, 56 | 0x1000}));

    // The keyboard reset while Alt+Enter was held: the release never comes,
    // and the next plain Enter is Enter again.
    KbllScancodeHook(KEY_ALT);
    KbllScancodeHook(KEY_ENTER);
    // The reset forgets Alt as held along with the swallowed Enter, yet Alt's press 56, already in
    // the engine's queue, remains.
    KbllReset();
    KbllScancodeHook(KEY_ENTER);
    EXPECT_EQ(Drain(), (std::vector<int>{56, 51}));
}

TEST_F(InputTest, RemapToNoInputStaysInsideTheStateMap)
{
    int table[INPUT_REMAP_SIZE];
    for (int i = 0; i < INPUT_REMAP_SIZE; i++)
        table[i] = i;
    table[30] = INPUT_CODE_NONE;
    table[48] = 5000;  // out of range: stored as no input
    // A negative entry is stored as no input as well.
    table[46] = -2;
    ASSERT_EQ(InputRemapSet(table), 1);
    int back[INPUT_REMAP_SIZE];
    InputRemapGet(back);
    EXPECT_EQ(back[48], INPUT_CODE_NONE);
    EXPECT_EQ(back[46], INPUT_CODE_NONE);

    KbllScancodeHook(KEY_A);
    // A key remapped to no input still sets the keyboard bit of the no-input code, so its held
    // state is tracked.
    EXPECT_EQ(InputStateGet(INPUT_CODE_NONE), 1);
    KbllScancodeHook(KEY_A | 0x80);
    EXPECT_EQ(InputStateGet(INPUT_CODE_NONE), 0);
    KbllScancodeHook(KEY_B);
    EXPECT_EQ(InputStateGet(INPUT_CODE_NONE), 1);
    // The events are not dropped: both keys queue under 384, and B's press comes again after A's
    // release.
    EXPECT_EQ(Drain(), (std::vector<int>{384, 384 | 0x1000, 384}));
}

TEST_F(InputTest, StateRefreshReadsHeldKeysAndInputsThroughRemap)
{
    KbllScancodeHook(KEY_UP);
    Button(0, 1, 1);  // input 6, code 262
    int table[INPUT_REMAP_SIZE];
    for (int i = 0; i < INPUT_REMAP_SIZE; i++)
        table[i] = i;
    table[262] = 200;
    table[200] = 203;
    ASSERT_EQ(InputRemapSet(table), 1);
    // Refresh re-reads what is held through the new table, with no key or button event needed.
    InputStateRefresh();
    // Remaps take one step only: the button's 262 goes to 200 and Up's 200 goes to 203, with no
    // chain from 262 on to 203.
    EXPECT_EQ(InputStateGet(200), 2);
    EXPECT_EQ(InputStateGet(203), 1);
    EXPECT_EQ(InputStateGet(262), 0);
    // Flush also drops the events queued by the press and the button before the remap.
    InputEventFlush();
    EXPECT_FALSE(InputEventPending());
}

TEST_F(InputTest, RingDropsOldestAndReadPollsJoysticks)
{
    // The ring holds 256, so the 257th push drops the oldest value, 1.
    for (int i = 1; i <= 257; i++)
        ASSERT_EQ(InputEventPush(i), 1);
    std::vector<int> got = Drain();
    ASSERT_EQ(got.size(), 256u);
    EXPECT_EQ(got.front(), 2);
    EXPECT_EQ(got.back(), 257);

    // With the ring empty, the read polls the fake joystick; the third poll presses stick 0's
    // button 3, input 8, read as 256 + 8.
    pressAtPoll = joyPolls + 3;
    EXPECT_EQ(InputEventRead(), 256 + 8);  // stick 1, button 3
}

TEST_F(InputTest, InitNeedsBothListenersFree)
{
    EXPECT_EQ(InputInit(), 0);  // ours are already in place
    InputDeinit();
    // Another holder takes the joystick callback, so init must fail.
    ASSERT_EQ(JoyCallbackSet([](int, int) {}), 1);
    EXPECT_EQ(InputInit(), 0);
    EXPECT_EQ(KbllListenerSet([](int, int) {}), 1);  // the keyboard's was given back
    KbllListenerClear();
    EXPECT_EQ(InputReinit(), 1);
}

TEST_F(InputTest, KeyboardThreadPushesWhileGameThreadReads)
{
    std::atomic<int> sent{0};
    std::thread keyboard([&] {
        for (int burst = 0; burst < 200; burst++) {
            while (InputEventPending())  // never overflow: every event must arrive
                std::this_thread::yield();
            for (int i = 0; i < 100; i++) {
                // Alternates press and release of S, scan code 31; 200 bursts of 100 make 20000
                // events.
                KbllScancodeHook(KEY_S | (i & 1 ? 0x80 : 0));
                sent++;
            }
        }
    });
    int got = 0;
    int bad = 0;
    while (got < 20000) {
        // The read waits for the keyboard thread when the ring is empty, so the loop ends only
        // once all 20000 have come.
        int e = InputEventRead();
        // Even reads must be presses of 31 and odd reads releases, so any loss or reorder counts
        // as bad.
        bad += e != (got & 1 ? 31 | 0x1000 : 31);
        got++;
    }
    keyboard.join();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(sent.load(), 20000);
    EXPECT_FALSE(InputEventPending());
}

TEST(InputNoDevice, NothingInstalledReturnsAtOnce)
{
    ASSERT_EQ(KbllIsInstalled(), 0);
    ASSERT_EQ(JoyIsInstalled(), 0);
    // With neither layer installed, init succeeds, reads return 0 at once and pushes are refused.
    EXPECT_EQ(InputInit(), 1);
    EXPECT_EQ(InputEventRead(), 0);
    EXPECT_EQ(InputEventPush(5), 0);
    EXPECT_EQ(InputEventPending(), 0);
    KbllScancodeHook(KEY_A);  // the state map follows, nothing is queued
    EXPECT_EQ(InputStateGet(30), 1);
    KbllScancodeHook(KEY_A | 0x80);
    KbllReset();
    InputDeinit();
}

TEST(InputCodes, FromKeyAndJoystickEvents)
{
    // A key event's 0x100 release bit becomes the code's 0x1000, and event 0 maps to 384.
    struct { int event, code; } keys[] = {
        {0, 384}, {0x100, 384}, {1, 1}, {30, 30}, {30 | 0x100, 30 | 0x1000},
        {222, 222}, {255 | 0x100, 255 | 0x1000},
    };
    for (auto &c : keys)
        EXPECT_EQ(InputCodeFromKey(c.event), c.code) << c.event;
    // Joystick input n maps to 256 + n up to 127; 128, larger values and negatives map to 384,
    // with or without the release bit.
    struct { int event, code; } pads[] = {
        {0, 0}, {128, 384}, {1, 257}, {37, 293}, {37 | 0x100, 293 | 0x1000}, {127, 383},
        {128 | 0x100, 384}, {500, 384}, {-3, 384},
    };
    for (auto &c : pads)
        EXPECT_EQ(InputCodeFromJoy(c.event), c.code) << c.event;
}

TEST(InputCodesDeathTest, KeyCodeBeyondKeysIsAnAssertion)
{
    // A key event of 0x200 or above trips the library's assertion, which exits with status 1.
    EXPECT_EXIT(InputCodeFromKey(0x200), ::testing::ExitedWithCode(1), "Assert failure in input-lb.cpp");
}

TEST(IntQueue, RingOfInts)
{
    IntQueue q;
    ASSERT_EQ(IntQueueCreate(&q, 32), 1);
    EXPECT_EQ(IntQueueIsValid(&q), 1);
    EXPECT_EQ(IntQueueIsEmpty(&q), 1);
    // Popping an empty queue gives 0.
    EXPECT_EQ(IntQueuePop(&q), 0);
    // Pushing 40 into 32 slots drops the oldest first, leaving 9 to 40.
    for (int i = 1; i <= 40; i++)
        IntQueuePush(&q, i);
    std::vector<int> got;
    while (!IntQueueIsEmpty(&q))
        got.push_back(IntQueuePop(&q));
    ASSERT_EQ(got.size(), 32u);
    EXPECT_EQ(got.front(), 9);
    EXPECT_EQ(got.back(), 40);
    IntQueuePush(&q, 7);
    IntQueueClear(&q);
    EXPECT_EQ(IntQueuePop(&q), 0);
    IntQueueFree(&q);
    EXPECT_EQ(IntQueueIsValid(&q), 0);
    IntQueuePush(&q, 1);  // no storage: ignored
    EXPECT_EQ(IntQueuePop(&q), 0);
    // A zero capacity fails and leaves the queue invalid.
    EXPECT_EQ(IntQueueCreate(&q, 0), 0);
    EXPECT_EQ(IntQueueIsValid(&q), 0);
}

}  // namespace
