// Test kit: a game's data tree on disk (the configuration file and the two system fonts) for start-up.
#include "support/gamekit.h"

#include "kit/fontkit.h"
#include "support/testkit.h"

std::string GameCfgText()
{
    // The last line names data/system.def as the motif, relative to the directory that
    // GameTreeWrite writes into.
    return "; start-up test configuration\n"
           "[Rules]\n"
           "GameType = VS\n"
           "[Config]\n"
           "GameSpeed = 60\n"
           "AfterImageMax = 2\n"
           "LayeredSpriteMax = 32\n"
           "HelperMax = 4\n"
           "[Video Win]\n"
           "Width = 640\n"
           "Height = 480\n"
           "Depth = 16\n"
           "VRetrace = 0\n"
           "DXMode = Windowed\n"
           "[Sound Win]\n"
           "Sound = 1\n"
           "WavDevice = none\n"
           "MidiDevice = none\n"
           "[Misc]\n"
           "[Arcade]\n"
           "[Input]\n"
           "P1.UseKeyboard = 1\n"
           "P2.UseKeyboard = 1\n"
           "[P1 Keys]\n"
           "Jump = 17\nCrouch = 31\nLeft = 30\nRight = 32\nA = 36\nB = 37\nC = 38\nX = 22\nY = 23\nZ = 24\nStart = 28\n"
           "[P2 Keys]\n"
           "Jump = 72\nCrouch = 80\nLeft = 75\nRight = 77\nA = 0\nB = 0\nC = 0\nX = 0\nY = 0\nZ = 0\nStart = 0\n"
           "[Options]\n"
           "Difficulty = 4\n"
           "Life = 100\n"
           "Time = 99\n"
           "GameSpeed = 0\n"
           "motif = data/system.def\n";
}

// text is taken by value, so the caller's string stays unchanged. The match needs the whole
// "[group]\n" line, and text should end in a newline so that an appended group starts on its own
// line.
std::string GameCfgWith(const std::string &group, const std::string &line, std::string text)
{
    std::string header = "[" + group + "]\n";
    size_t at = text.find(header);
    if (at == std::string::npos)
        return text + header + line + "\n";
    // The new line goes right after the header, before the group's existing lines;
    // GameCfgWith("Config", "HelperMax = 8", GameCfgText()) puts it above GameSpeed = 60.
    return text.insert(at + header.size(), line + "\n");
}

std::string GameFontBytes()
{
    FntSpec s;
    s.pcx = PcxBytes(FntGlyphStrip({3, 4, 3}, 6, 1));
    // The offsets are running sums of the strip widths 3, 4, 3: A at 0, B at 0+3, C at 3+4.
    s.text = FntDefText({"size = 4,6", "spacing = 1,1", "colors = 1"}, {"A 0 3", "B 3 4", "C 7 3"});
    return FntBytes(s);
}

void GameTreeWrite(const std::string &cfg, bool font1, bool font2)
{
    // Relative paths, so the tree lands in the current directory.
    MakeDirs("data");
    MakeDirs("font");
    WriteFileText("data/velok.cfg", cfg);
    // Either font can be left out, so start-up can be tried with one missing.
    if (font1)
        WriteFileText("font/f-4x6.fnt", GameFontBytes());
    if (font2)
        WriteFileText("font/f-6x9.fnt", GameFontBytes());
}

// The status-log lines up to the start of system loading; its graphics line names the 640x480x16
// that GameCfgText's [Video Win] group asks for.
const char kGameStartLog[] = "Allocating game variables\n"
                             "Reading configuration file...OK\n"
                             "Checking DX version...0x700\n"
                             "Initializing timer...OK\n"
                             "Initializing keyboard...configuring...OK\n"
                             "Initializing input engine...OK\n"
                             "Initializing sound...sound is disabled\n"
                             "Initializing graphics...trying 640x480x16 mode 0x4458574E...success...OK\n"
                             "Setting callbacks...OK\n"
                             "Initializing game variables...OK\n"
                             "Loading system fonts...OK\n"
                             "Loading options...\n"
                             "Reinitializing input engine...OK\n"
                             "Remapping keys...Reinitializing input engine...OK\n"
                             "Options loaded OK\n"
                             "Loading system...\n";
