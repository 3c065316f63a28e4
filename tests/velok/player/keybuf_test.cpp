/*
 * Checks KeyBuf, a per-player ring of button events: pushing and popping codes, held flags,
 * mapping input codes through a KeyConfig and the facing, relabelling held forward and back keys
 * on turning, menu-key and configuration lookup, and polling keys that are down. Buttons run from
 * 1 to 12, with KEYBUF_RELEASE and KEYBUF_REREAD as flag bits. Here 2 and 4 act as forward and
 * back. Popping 0 means the ring is empty, so 0 is never a stored event.
 */
#include "velok/player/keybuf.h"

#include <allegro.h>

#include <vector>

#include "lib/input-lb.h"
#include "lib/kbll-lib.h"
#include "support/testkit.h"

namespace {

// Pops until KeyBufPop returns 0, which marks the ring as empty.
std::vector<int> Drain(KeyBuf *kb)
{
    std::vector<int> out;
    for (int c; (c = KeyBufPop(kb)) != 0;)
        out.push_back(c);
    return out;
}

// Button n maps to input code 100 + n, so 102 is button 2 and 112 is button 12.
KeyConfig TestConfig()
{
    KeyConfig cfg{};
    for (int i = 1; i <= 12; i++)
        cfg.key[i] = 100 + i;
    return cfg;
}

TEST(KeyBufTest, RingKeepsTheLast29)
{
    KeyBuf kb;
    KeyBufClear(&kb);
    // Thirty pushes into a ring that keeps 29: the first one (code 5) is lost, the oldest left is
    // code 6 and the newest is 5 + 29 % 6 = 10.
    for (int i = 0; i < 30; i++)
        KeyBufPush(&kb, 5 + (i % 6));
    std::vector<int> got = Drain(&kb);
    ASSERT_EQ(got.size(), 29u);
    EXPECT_EQ(got.front(), 5 + (1 % 6));
    EXPECT_EQ(got.back(), 5 + (29 % 6));
    EXPECT_EQ(KeyBufPop(&kb), 0);
}

TEST(KeyBufTest, HeldFlagsFollowPressesAndBadButtonsAreIgnored)
{
    KeyBuf kb;
    KeyBufClear(&kb);
    KeyBufPush(&kb, 6);
    EXPECT_EQ(kb.held[6], 1);
    KeyBufPush(&kb, 6 | KEYBUF_RELEASE);
    EXPECT_EQ(kb.held[6], 0);
    // 0x10, 13 and a released 15 are all rejected, so only the two events for button 6 drain.
    KeyBufPush(&kb, 0x10);  // no button
    KeyBufPush(&kb, 13);    // beyond the twelve buttons
    KeyBufPush(&kb, 15 | KEYBUF_RELEASE);
    EXPECT_EQ(Drain(&kb), (std::vector<int>{6, 6 | KEYBUF_RELEASE}));
}

TEST(KeyBufTest, InputEventsThroughConfigurationAndFacing)
{
    KeyBuf kb;
    KeyBufClear(&kb);
    KeyConfig cfg = TestConfig();
    // Facing right, the right key stays 2 and a released left key comes out as 4 with
    // KEYBUF_RELEASE; an unconfigured code and a null configuration push nothing.
    KeyBufPushInput(&kb, &cfg, 102);                  // right: forward
    KeyBufPushInput(&kb, &cfg, 104 | INPUT_RELEASE);  // left released: back
    KeyBufPushInput(&kb, &cfg, 99);                   // not configured
    KeyBufPushInput(&kb, &cfg, 99 | INPUT_RELEASE);
    KeyBufPushInput(&kb, nullptr, 105);               // AI players have none
    EXPECT_EQ(Drain(&kb), (std::vector<int>{2, 4 | KEYBUF_RELEASE}));
    // Facing left swaps 2 and 4; button 12 is unaffected.
    kb.faceLeft = 1;
    KeyBufPushInput(&kb, &cfg, 102);
    KeyBufPushInput(&kb, &cfg, 104);
    KeyBufPushInput(&kb, &cfg, 112);  // the further key
    EXPECT_EQ(Drain(&kb), (std::vector<int>{4, 2, 12}));
}

TEST(KeyBufTest, TurningRelabelsTheHeldHorizontalKey)
{
    struct Case {
        int faceLeft;
        int held;  // 0 none, 2 forward, 4 back, 6 both
        std::vector<int> events;
    };
    // With exactly one of 2 and 4 held, turning releases its old label and presses the other, both
    // marked for rereading. With both held or neither, nothing is queued, and both held flags stay
    // set.
    const int R = KEYBUF_RELEASE | KEYBUF_REREAD, P = KEYBUF_REREAD;
    const Case cases[] = {
        {0, 4, {4 | R, 2 | P}},
        {0, 2, {2 | R, 4 | P}},
        {1, 2, {2 | R, 4 | P}},
        {1, 4, {4 | R, 2 | P}},
        {0, 6, {}},
        {0, 0, {}},
    };
    for (const Case &c : cases) {
        KeyBuf kb;
        KeyBufClear(&kb);
        kb.faceLeft = c.faceLeft;
        kb.held[2] = (c.held & 2) != 0;
        kb.held[4] = (c.held & 4) != 0;
        KeyBufSetFacing(&kb, !c.faceLeft);
        EXPECT_EQ(kb.faceLeft, !c.faceLeft);
        EXPECT_EQ(Drain(&kb), c.events) << c.faceLeft << " " << c.held;
        if (c.held == 6) {
            EXPECT_TRUE(kb.held[2] && kb.held[4]);
        }
        // Setting the facing it already has queues nothing.
        KeyBufSetFacing(&kb, !c.faceLeft);  // already so: nothing
        EXPECT_TRUE(Drain(&kb).empty());
    }
}

TEST(KeyBufTest, MenuKeysAndConfigurationSearch)
{
    KeyConfig cfgs[2] = {TestConfig(), TestConfig()};
    for (int i = 1; i <= 12; i++)
        cfgs[1].key[i] = 200 + i;
    // 105 and 111 count as menu keys, 101 and 112 do not, and a null configuration has none.
    EXPECT_TRUE(KeyBufIsMenuKey(&cfgs[0], 105));
    EXPECT_TRUE(KeyBufIsMenuKey(&cfgs[0], 111));
    EXPECT_FALSE(KeyBufIsMenuKey(&cfgs[0], 101));
    EXPECT_FALSE(KeyBufIsMenuKey(&cfgs[0], 112));
    EXPECT_FALSE(KeyBufIsMenuKey(nullptr, 105));
    int idx = -1;
    // The result has bit n - 1 set for button n: 203 is button 3 of the second configuration,
    // giving 1 << 2 and index 1.
    EXPECT_EQ(KeyConfigFind(cfgs, 2, 203, &idx), 1 << 2);
    EXPECT_EQ(idx, 1);
    EXPECT_EQ(KeyConfigFind(cfgs, 2, 112, &idx), 1 << 11);
    EXPECT_EQ(idx, 0);
    EXPECT_EQ(KeyConfigFind(cfgs, 2, 99, &idx), 0);
}

// A keyboard device whose callbacks return 0 or do nothing, so key state changes only through
// KbllScancodeHook.
const KbllDevice fakeKeyboard = {
    [] { return 0; }, [] {}, [](int) {}, [](int, int) {}, nullptr,
};

TEST(KeyBufTest, PollReadsHeldKeysUnderTheFacingSwap)
{
    // Clears Allegro's key array so no stale key reads as held.
    for (int i = 0; i < KEY_MAX; i++)
        key[i] = 0;
    KbllDeviceSet(&fakeKeyboard);
    ASSERT_EQ(KbllInit(), 1);
    ASSERT_EQ(InputInit(), 1);
    // Presses KEY_A, then finds the input code that reads as held below INPUT_JOY_BASE instead of
    // assuming which one it is.
    KbllScancodeHook(KEY_A);
    InputStateRefresh();
    int code = 0;
    for (int c = 1; c < INPUT_JOY_BASE && !code; c++)
        if (InputStateGet(c))
            code = c;
    ASSERT_NE(code, 0);

    KeyConfig cfg{};
    cfg.key[2] = code;  // the right key
    KeyBuf kb;
    KeyBufClear(&kb);
    kb.faceLeft = 1;
    kb.held[6] = 1;  // b is held but its key (code 0) is not
    // Facing left, the held right key reads as back: 4 with REREAD. Button 6 is released because
    // its key is not down.
    KeyBufPollKeys(&kb, &cfg);
    EXPECT_EQ(Drain(&kb), (std::vector<int>{4 | KEYBUF_REREAD, 6 | KEYBUF_REREAD | KEYBUF_RELEASE}));
    KeyBufPollKeys(&kb, &cfg);  // in step now
    EXPECT_TRUE(Drain(&kb).empty());
    KeyBufPollKeys(&kb, nullptr);

    // The 0x80 bit releases KEY_A; input is then shut down in the reverse order of starting it.
    KbllScancodeHook(KEY_A | 0x80);
    InputDeinit();
    KbllDeinit();
    KbllDeviceSet(nullptr);
}

}  // namespace
