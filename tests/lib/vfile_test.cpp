/*
 * Checks the VFile reader on its three kinds (memory blocks, disk files through stdio, and entries
 * of a zip archive), and the definition-file parser opened from a VFile. Memory files split lines
 * at CR and at LF, refuse seeks outside the block, and report short reads as -1. A zip VFile can
 * load further entries into the same handle. The parser reads from the cursor onward and keeps its
 * text after the VFile is closed.
 */
#include "lib/vfile.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "kit/zipkit.h"
#include "lib/libbase.h"
#include "lib/txtparse.h"
#include "support/deftext.h"
#include "support/testkit.h"

namespace {

// Collects lines until VFileGets returns null. Each piece holds at most size - 1 characters.
std::vector<std::string> AllLines(VFile *vf, int size = 256)
{
    std::vector<std::string> out;
    std::vector<char> buf((size_t)size);
    while (VFileGets(buf.data(), size, vf))
        out.push_back(buf.data());
    return out;
}

// The archive holds a definition file with CRLF line ends and no final line end, an empty entry,
// and five binary bytes.
class VFileZip : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        ASSERT_TRUE(ZipArchiveWrite("Dov.zip", {
            {"Chars/Dov/DOV.def", "[Info]\r\nname = \"Dov\"\r\nauthor = me", false},
            {"empty.txt", "", false},
            {"data.bin", std::string("\x01\x02\x03\x04\x05", 5), true},
        }));
    }
};

}  // namespace

TEST(VFileMem, GetsSplitsAtEitherLineEnd)
{
    VFile *vf = DefMemVFile("a\r\nbb\r\n");
    ASSERT_NE(vf, nullptr);
    // CR and LF each end a line, so CRLF yields an empty line between them, and the line ends are
    // not kept.
    EXPECT_EQ(AllLines(vf), (std::vector<std::string>{"a", "", "bb", ""}));
    EXPECT_EQ(VFileEof(vf), 1);
    VFileClose(vf);

    // The last line needs no line end.
    vf = DefMemVFile("x\ny");
    EXPECT_EQ(AllLines(vf), (std::vector<std::string>{"x", "y"}));
    VFileClose(vf);

    // Lines longer than the buffer come in pieces; the line end after a full piece
    // gives an empty line.
    vf = DefMemVFile("abcdef\nxyz\nz");
    // With size 4 each piece holds 3 characters. After "def" fills a piece, the newline itself
    // gives an empty line.
    EXPECT_EQ(AllLines(vf, 4), (std::vector<std::string>{"abc", "def", "", "xyz", "", "z"}));
    VFileClose(vf);

    vf = DefMemVFile("");
    char buf[8];
    EXPECT_EQ(VFileGets(buf, sizeof buf, vf), nullptr);
    EXPECT_EQ(VFileEof(vf), 1);
    VFileClose(vf);
    // Closing null is accepted.
    VFileClose(nullptr);
}

TEST(VFileMem, SeekReadAndEndRules)
{
    unsigned char block[10];
    for (int i = 0; i < 10; i++)
        block[i] = (unsigned char)i;
    VFile *vf = VFileOpenMem(block, sizeof block);
    ASSERT_NE(vf, nullptr);

    // Whence 0, 1 and 2 seek from the start, the cursor and the end. Reaching the end (10) is
    // allowed, and going one past it is refused with the cursor unchanged. An unknown whence and
    // offsets that overflow are refused too.
    EXPECT_EQ(VFileSeek(vf, 10, 0), 0);
    EXPECT_EQ(VFileTell(vf), 10);
    EXPECT_EQ(VFileSeek(vf, 11, 0), 1);
    EXPECT_EQ(VFileTell(vf), 10);
    EXPECT_EQ(VFileSeek(vf, -3, 2), 0);
    EXPECT_EQ(VFileTell(vf), 7);
    EXPECT_EQ(VFileSeek(vf, -11, 2), 1);
    EXPECT_EQ(VFileSeek(vf, -7, 1), 0);
    EXPECT_EQ(VFileTell(vf), 0);
    EXPECT_EQ(VFileSeek(vf, -1, 1), 1);
    EXPECT_EQ(VFileSeek(vf, 0, 3), 1);
    EXPECT_EQ(VFileSeek(vf, LONG_MAX, 1), 1);
    EXPECT_EQ(VFileSeek(vf, LONG_MIN, 2), 1);
    EXPECT_EQ(VFileTell(vf), 0);

    unsigned char out[8] = {0};
    // The count is of whole items: 2 items of 2 bytes copy bytes 0 to 3.
    EXPECT_EQ(VFileRead(out, 2, 2, vf), 2);
    EXPECT_EQ(out[3], 3);
    EXPECT_EQ(VFileSeek(vf, 7, 0), 0);
    memset(out, 0xee, sizeof out);
    // A short read returns -1 but still copies the 3 bytes left, moves the cursor to the end and
    // sets the end flag.
    EXPECT_EQ(VFileRead(out, 1, 4, vf), -1);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[2], 9);
    EXPECT_EQ(out[3], 0xee);
    EXPECT_EQ(VFileTell(vf), 10);
    EXPECT_EQ(VFileEof(vf), 1);
    EXPECT_EQ(VFileGetc(vf), -1);
    EXPECT_EQ(VFileEof(vf), 1);
    EXPECT_EQ(VFileSeek(vf, 11, 0), 1);
    EXPECT_EQ(VFileEof(vf), 0);  // a refused seek clears the flag too
    EXPECT_EQ(VFileTell(vf), 10);  // and leaves the cursor
    EXPECT_EQ(VFileGetc(vf), -1);
    EXPECT_EQ(VFileEof(vf), 1);
    EXPECT_EQ(VFileSeek(vf, 0, 0), 0);
    EXPECT_EQ(VFileEof(vf), 0);

    EXPECT_EQ(VFileGetc(vf), 0);
    // Values are little-endian: bytes 1 and 2 give 0x0201.
    EXPECT_EQ(VFileReadLe16(vf), 0x0201);
    EXPECT_EQ(VFileReadLe32(vf), 0x06050403);
    // A 32-bit read with only 3 bytes left gives -1.
    EXPECT_EQ(VFileReadLe32(vf), -1);  // three bytes left
    EXPECT_EQ(VFileEof(vf), 1);
    EXPECT_EQ(VFileSeek(vf, 9, 0), 0);
    EXPECT_EQ(VFileReadLe16(vf), -1);
    VFileClose(vf);  // not owned: the stack block stays

    // A null block of size 0 is an empty file, and seeking to its end is allowed.
    vf = VFileOpenMem(nullptr, 0);
    ASSERT_NE(vf, nullptr);
    EXPECT_EQ(VFileGetc(vf), -1);
    EXPECT_EQ(VFileSeek(vf, 0, 2), 0);
    VFileClose(vf);
}

class VFileDisk : public TempDirTest {};

TEST_F(VFileDisk, StdioKind)
{
    MakeDirs("Data");
    WriteFileText("Data/Fight.TXT", std::string("ab\ncd\x10\x20", 7));
    // A missing file and a directory are refused. A path in another case with a backslash
    // separator still finds the file.
    EXPECT_EQ(VFileOpen("data/missing.txt", "rb"), nullptr);
    EXPECT_EQ(VFileOpen("data", "rb"), nullptr);
    VFile *vf = VFileOpen("DATA\\fight.txt", "rb");
    ASSERT_NE(vf, nullptr);
    EXPECT_EQ(vf->kind, VFILE_DISK);
    char buf[16];
    ASSERT_NE(VFileGets(buf, sizeof buf, vf), nullptr);
    EXPECT_STREQ(buf, "ab\n");  // as fgets
    EXPECT_EQ(VFileGetc(vf), 'c');
    EXPECT_EQ(VFileTell(vf), 4);
    EXPECT_EQ(VFileSeek(vf, 1, SEEK_CUR), 0);
    // The cursor is at 4 after 'c'. Skipping 'd' leaves bytes 0x10 and 0x20, which read as 0x2010.
    EXPECT_EQ(VFileReadLe16(vf), 0x2010);
    EXPECT_EQ(VFileGetc(vf), -1);
    EXPECT_EQ(VFileEof(vf), 1);
    EXPECT_EQ(VFileSeek(vf, 0, SEEK_SET), 0);
    EXPECT_EQ(VFileRead(buf, 1, 16, vf), 7);
    // Loading a zip entry into a disk-kind file is refused.
    EXPECT_EQ(VFileZipLoad(vf, "x"), 0);
    VFileClose(vf);
}

TEST_F(VFileZip, EntriesFoundInAnyCase)
{
    // Both the archive name and the entry path match in any case.
    VFile *vf = VFileOpenZip("dov.ZIP", "chars/dov/dov.DEF");
    ASSERT_NE(vf, nullptr);
    EXPECT_EQ(vf->kind, VFILE_ZIP);
    EXPECT_EQ(AllLines(vf), (std::vector<std::string>{"[Info]", "", "name = \"Dov\"", "", "author = me"}));

    // A second entry is loaded into the same handle, and reading starts again at its first byte.
    ASSERT_EQ(VFileZipLoad(vf, "DATA.BIN"), 1);
    EXPECT_EQ(VFileEof(vf), 0);
    EXPECT_EQ(VFileReadLe32(vf), 0x04030201);
    EXPECT_EQ(VFileGetc(vf), 5);
    EXPECT_EQ(VFileGetc(vf), -1);
    EXPECT_EQ(VFileSeek(vf, 5, 0), 0);
    // Seeking to 5, the end of the five-byte entry, is allowed; seeking to 6 is not.
    EXPECT_EQ(VFileSeek(vf, 6, 0), 1);

    // An empty entry loads as an empty file, not as a memory failure.
    LibOutOfMemory = 0;
    ASSERT_EQ(VFileZipLoad(vf, "Empty.txt"), 1);
    EXPECT_EQ(LibOutOfMemory, 0);
    EXPECT_EQ(VFileGetc(vf), -1);
    EXPECT_EQ(VFileEof(vf), 1);

    // A failed load leaves the handle reading as empty. A null entry name is refused.
    EXPECT_EQ(VFileZipLoad(vf, "nothere.txt"), 0);
    EXPECT_EQ(VFileGetc(vf), -1);
    EXPECT_EQ(VFileZipLoad(vf, nullptr), 0);
    ASSERT_EQ(VFileZipLoad(vf, "data.bin"), 1);
    VFileZipCloseEntry(vf);
    EXPECT_EQ(VFileGetc(vf), 1);  // the loaded block stays readable
    VFileClose(vf);
}

TEST_F(VFileZip, OpenFailures)
{
    EXPECT_EQ(VFileOpenZip("missing.zip", "a"), nullptr);
    WriteFileText("fake.zip", "not a zip archive at all");
    EXPECT_EQ(VFileOpenZip("fake.zip", "a"), nullptr);

    // A missing entry still gives a file, which reads as empty.
    VFile *vf = VFileOpenZip("Dov.zip", "dov.def");
    ASSERT_NE(vf, nullptr);
    EXPECT_EQ(VFileGetc(vf), -1);
    EXPECT_EQ(VFileEof(vf), 1);
    // A read from the empty file gives -1, even with a null buffer.
    EXPECT_EQ(VFileRead(nullptr, 1, 1, vf), -1);
    VFileClose(vf);
}

TEST_F(VFileZip, HugeEntryRefused)
{
    // A stored entry whose sizes claim 2 GiB, in the local and the central header.
    ASSERT_TRUE(ZipArchiveWrite("big.zip", {{"big.bin", "abcd", true}}));
    std::string z = ReadFileText("big.zip");
    // Writes 0x80000000 in little-endian order. Offsets 18 and 22 of the local header, and 20 and
    // 24 of the central header, hold the entry's compressed and uncompressed sizes.
    auto patch = [&z](size_t at) {
        z[at] = 0;
        z[at + 1] = 0;
        z[at + 2] = 0;
        z[at + 3] = (char)0x80;
    };
    ASSERT_EQ(z.compare(0, 4, "PK\x03\x04"), 0);
    patch(18);
    patch(22);
    size_t central = z.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    patch(central + 20);
    patch(central + 24);
    WriteFileText("big.zip", z);

    LibOutOfMemory = 0;
    VFile *vf = VFileOpenZip("big.zip", "big.bin");
    ASSERT_NE(vf, nullptr);
    // The entry is refused without a block and without setting the out-of-memory flag, yet a file
    // is still returned and reads as empty.
    EXPECT_EQ(vf->start, nullptr);
    EXPECT_EQ(VFileGetc(vf), -1);
    EXPECT_EQ(LibOutOfMemory, 0);
    VFileClose(vf);
}

TEST_F(VFileZip, DefinitionFileFromEntry)
{
    VFile *vf = VFileOpenZip("Dov.zip", "CHARS/DOV/dov.def");
    ASSERT_NE(vf, nullptr);
    // Closing the VFile right after opening the parser is fine: the later lookups still work.
    TxtParseFile *tp = TxtParseOpenVfile(vf);
    VFileClose(vf);
    ASSERT_NE(tp, nullptr);
    ASSERT_GE(TxtParseGroupSet(tp, "info"), 0);
    EXPECT_STREQ(TxtParseValueGet(tp, "name"), "\"Dov\"");
    EXPECT_STREQ(TxtParseValueGet(tp, "author"), "me");  // the unterminated last line
    TxtParseClose(tp);
}

TEST(TxtParseVfile, MemoryAndDiskKinds)
{
    std::string longLine(300, 'q');
    VFile *vf = DefMemVFile("skip = 1\n[G]\ra = 1\r" + longLine + "\n; c\nb = 2");
    ASSERT_NE(vf, nullptr);
    // "skip = 1\n" is 9 bytes long, so the parser starts at "[G]" and never sees the key skip.
    ASSERT_EQ(VFileSeek(vf, 9, 0), 0);  // reading starts at the cursor
    TxtParseFile *tp = TxtParseOpenVfile(vf);
    VFileClose(vf);
    ASSERT_NE(tp, nullptr);
    // Lines split at CR as well as LF, giving five lines: "[G]", "a = 1", the long line, "; c" and
    // "b = 2".
    EXPECT_EQ(tp->shared->lineCount, 5);
    ASSERT_GE(TxtParseGroupSet(tp, "g"), 0);
    EXPECT_STREQ(TxtParseValueGet(tp, "a"), "1");
    EXPECT_STREQ(TxtParseValueGet(tp, "b"), "2");
    EXPECT_EQ(TxtParseValueGet(tp, "skip"), nullptr);
    TxtParseLineFirst(tp);
    // A line is kept to at most 255 characters.
    EXPECT_EQ(std::string(TxtParseLineNext(tp)), longLine.substr(0, 255));
    TxtParseClose(tp);
    EXPECT_EQ(TxtParseOpenVfile(nullptr), nullptr);
}

TEST_F(VFileDisk, DefinitionFileFromDiskKind)
{
    DefFileWrite("a.def", "x = 0\n[G]\nk = 5 ;c\n");
    VFile *vf = VFileOpen("a.def", "rt");
    ASSERT_NE(vf, nullptr);
    char skip[16];
    // One VFileGets on the disk kind moves past "x = 0", so the parser counts only the remaining
    // two lines.
    ASSERT_NE(VFileGets(skip, sizeof skip, vf), nullptr);
    TxtParseFile *tp = TxtParseOpenVfile(vf);
    VFileClose(vf);
    ASSERT_NE(tp, nullptr);
    EXPECT_EQ(tp->shared->lineCount, 2);
    TxtParseGroupSet(tp, "G");
    EXPECT_STREQ(TxtParseValueGet(tp, "k"), "5");
    TxtParseClose(tp);
}
