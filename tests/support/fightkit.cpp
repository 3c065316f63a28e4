// Test kit: fight-screen files with the sprite, sound, effect and font files they name, written in code.
#include "support/fightkit.h"

#include "kit/fontkit.h"
#include "kit/sndkit.h"
#include "kit/sprkit.h"
#include "support/testkit.h"

// FightKitMake creates the groups in this order, so Joined writes them in it whatever order their
// lines are set in later.
static const char *const kGroups[] = {"Files",       "Lifebar",    "Turns Lifebar", "Simul Lifebar", "Powerbar",
                                      "Face",        "Simul Face", "Turns Face",    "Name",          "Simul Name",
                                      "Turns Name",  "Time",       "Combo",         "Round",         "WinIcon"};

// Linear search by exact name; a missing name is appended empty at the end. The reference points
// into the vector, so hold it only until the next new group is added.
std::vector<std::string> &GroupedText::Group(const std::string &name)
{
    for (FightGroup &g : groups)
        if (g.name == name)
            return g.lines;
    groups.push_back({name, {}});
    return groups.back().lines;
}

void GroupedText::Drop(const std::string &name)
{
    // Removes only the first group of that name; an absent name does nothing.
    for (size_t i = 0; i < groups.size(); i++)
        if (groups[i].name == name) {
            groups.erase(groups.begin() + (long)i);
            return;
        }
}

std::string GroupedText::Joined(const char *heading) const
{
    // A "; heading" line, then each group as its bracketed name, its lines and a blank line, then
    // tail verbatim: a Files group with "a = b" gives "[Files]\na = b\n\n".
    std::string t = std::string("; ") + heading + "\n";
    for (const FightGroup &g : groups) {
        t += "[" + g.name + "]\n";
        for (const std::string &l : g.lines)
            t += l + "\n";
        t += "\n";
    }
    return t + tail;
}

FightKit FightKitMake()
{
    FightKit kit;
    for (const char *g : kGroups)
        kit.Group(g);
    // The Files group is replaced whole; its names match the files Write produces.
    kit.Group("Files") = {"sff = fight.sff", "snd = fight.snd", "fightfx.sff = fightfx.sff",
                          "fightfx.air = fightfx.air", "common.snd = common.snd"};
    return kit;
}

static PcxSpec Solid(int w, int h, unsigned char index)
{
    PcxSpec p;
    p.width = w;
    p.height = h;
    p.pixels.assign((size_t)w * h, index);
    // Only indices 0 to 4 get colours (black, red, green, blue, white); the other 251 stay black.
    p.palette.assign(256 * 3, 0);
    const unsigned char rgb[5][3] = {{0, 0, 0}, {248, 0, 0}, {0, 252, 0}, {0, 0, 248}, {255, 255, 255}};
    for (int i = 0; i < 5; i++)
        for (int c = 0; c < 3; c++)
            p.palette[(size_t)i * 3 + c] = rgb[i][c];
    return p;
}

std::string FightKitFont()
{
    // FntGlyphStrip gets one width of 3 per character, and the map lists the characters in the
    // same order, so the i-th glyph is the i-th character of chars.
    const std::string chars = "0123456789oHit!";
    FntSpec s;
    s.pcx = PcxBytes(FntGlyphStrip(std::vector<int>(chars.size(), 3), 5, 100));
    std::vector<std::string> map;
    for (char c : chars)
        map.push_back(std::string(1, c));
    // size = 3,5 matches the glyph width of 3 given to the strip.
    s.text = FntDefText({"size = 3,5", "spacing = 1,0", "colors = 1", "offset = 0,0"}, map);
    return FntBytes(s);
}

std::string FightKit::Write(const std::string &dir) const
{
    MakeDirs(dir);
    std::string d = dir + "/";
    WriteFileText(d + "fight.def", Text());
    std::vector<SffEntry> sprites;
    // With Solid's palette, groups 1, 2 and 3 are blue, green and red bars.
    const unsigned char colours[] = {3, 2, 1};
    for (int i = 0; i < 3; i++) {
        SffEntry e;
        e.group = i + 1;
        e.pcx = PcxBytes(Solid(FK_BAR_W, FK_BAR_H, colours[i]));
        sprites.push_back(e);
    }
    SffEntry icon;
    icon.group = 4;
    // The icon is square, FK_ICON_W on both sides, in palette white.
    icon.pcx = PcxBytes(Solid(FK_ICON_W, FK_ICON_W, 4));
    sprites.push_back(icon);
    WriteFileText(d + "fight.sff", SffBytes(sprites));
    SffEntry spark;
    spark.pcx = PcxBytes(PcxPattern(4, 4, 7));
    WriteFileText(d + "fightfx.sff", SffBytes({spark}));
    WriteFileText(d + "fightfx.air", AirAction(0, {AirElemLine(0, 0, 0, 0, 5)}));
    std::vector<SndEntry> sounds;
    // Group 1 holds numbers 0 to 9; the extra sound is 9,9.
    for (int n = 0; n < 10; n++)
        sounds.push_back({1, n, WavMake(1, 8, 8000, WavSaw(16000, 1, 8, n))});
    sounds.push_back({9, 9, WavMake(1, 8, 8000, WavSaw(64, 1, 8, 1))});
    WriteFileText(d + "fight.snd", SndFileBytes(sounds));
    WriteFileText(d + "common.snd", SndFileBytes({{5, 0, WavMake(1, 8, 8000, WavSaw(64, 1, 8, 2))}}));
    // Written beside the others although the Files group does not name it.
    WriteFileText(d + "kit.fnt", FightKitFont());
    return d + "fight.def";
}
