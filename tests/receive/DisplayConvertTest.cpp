/*
 * Checks how received bytes become display text, by two independent routes. Short tables give the
 * expected strings outright, while ReferenceCell restates the rules in code, so that cells, widths
 * and whole blocks can be compared with it over the full byte range. The convert functions are
 * tried first on small inputs, then ConvertBlock and FormLengthOf on long and awkward blocks. The
 * last tests walk the DisplayForms rows and hold each row's converter, length function and cell
 * table against one another.
 */
#include "receive/DisplayConvert.h"

#include "base/Cp932.h"
#include "receive/DispMode.h"
#include "receive/DisplayForm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace ruvo {
namespace {

using Converter = void (*)(const std::uint8_t*, std::string&, std::string&, int);

// Stands for a zero byte in both text forms. It is one byte long, so in DISP_TEXT a cell stays
// exactly as long as the byte it shows.
const std::string kDot = "\xA5"; // the half-width middle dot of CP932

// Both outputs start empty, so the text appended to one and the text put in the other must be
// equal. Each test that goes through this helper checks that as well, without asking for it.
std::string Convert(Converter convert, const std::string& bytes) {
    std::string accumulated;
    std::string piece;
    convert(reinterpret_cast<const std::uint8_t*>(bytes.data()), accumulated, piece,
            static_cast<int>(bytes.size()));
    EXPECT_EQ(accumulated, piece);
    return piece;
}

// The cells written out directly from the rules for each byte class, as a
// reference for the table-driven conversion.
std::string ReferenceCell(std::uint16_t mode, int b) {
    char buf[16];
    // Printable means ASCII from 0x20 to 0x7E or the half-width range 0xA1 to 0xDF. Bytes are
    // judged singly: 0x82, which starts a double-byte character in CP932, is outside both ranges.
    const bool printable = (b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF);
    switch (mode) {
    case DISP_HEX:
        std::snprintf(buf, sizeof buf, "%02x ", b);
        return buf;
    case DISP_CHAR:
        // This test comes first and keeps the table index within 0 to 31. 0x7F is a control byte
        // as well but lies beyond those names, so it has a branch of its own.
        if (b < 0x20) {
            std::snprintf(buf, sizeof buf, "%s ", CtrlNameTable[b]);
        } else if (b == 0x7F) {
            return "<DEL> ";
        } else if (printable) {
            std::snprintf(buf, sizeof buf, "%c ", b);
        } else {
            std::snprintf(buf, sizeof buf, "<%02x> ", b);
        }
        return buf;
    case DISP_TEXT:
        // Control bytes and halves of double-byte characters pass through unchanged here; zero is
        // the one byte replaced.
        return b == 0 ? kDot : std::string(1, static_cast<char>(b));
    default:
        // The callers pass just the four display modes, so this branch serves DISP_TEXT2. Zero has
        // to be picked out before the printable test, which would turn it into a star.
        if (b == 0) {
            return kDot + " ";
        }
        return printable ? std::string(1, static_cast<char>(b)) + " " : "* ";
    }
}

TEST(DisplayConvert, MiddleDotIsTheCodePagesHalfWidthDot) {
    EXPECT_EQ(Cp932(u8"･"), kDot);
}

// One byte with its expected cell in each of the four forms. The two text fields are std::string
// because their values for zero are built from kDot at run time.
struct CellCase {
    int byte;
    const char* hex;
    const char* chr;
    std::string text;
    std::string text2;
};

// The rows sit on both sides of the class borders: 0x1F and 0x20, 0x7E and 0x7F, 0xA0 and 0xA1,
// 0xDF and 0xE0. Byte 0x3C is there because a received "<" gives "< " in the character form and
// must not look like the start of a name such as "<LF> ".
TEST(DisplayConvert, CellOfEachByteClass) {
    const std::vector<CellCase> cases = {
        {0x00, "00 ", "<NUL> ", kDot, kDot + " "},
        {0x01, "01 ", "<SOH> ", "\x01", "* "},
        {0x09, "09 ", "<HT> ", "\t", "* "},
        {0x0A, "0a ", "<LF> ", "\n", "* "},
        {0x0B, "0b ", "<HM> ", "\x0B", "* "},
        {0x0C, "0c ", "<CL> ", "\x0C", "* "},
        {0x0D, "0d ", "<CR> ", "\r", "* "},
        {0x1F, "1f ", "<US> ", "\x1F", "* "},
        {0x20, "20 ", "  ", " ", "  "},
        {0x3C, "3c ", "< ", "<", "< "},
        {0x41, "41 ", "A ", "A", "A "},
        {0x7E, "7e ", "~ ", "~", "~ "},
        {0x7F, "7f ", "<DEL> ", "\x7F", "* "},
        {0x80, "80 ", "<80> ", "\x80", "* "},
        {0x82, "82 ", "<82> ", "\x82", "* "},
        {0x9F, "9f ", "<9f> ", "\x9F", "* "},
        {0xA0, "a0 ", "<a0> ", "\xA0", "* "},
        {0xA1, "a1 ", "\xA1 ", "\xA1", "\xA1 "},
        {0xAB, "ab ", "\xAB ", "\xAB", "\xAB "},
        {0xB1, "b1 ", "\xB1 ", "\xB1", "\xB1 "},
        {0xDF, "df ", "\xDF ", "\xDF", "\xDF "},
        {0xE0, "e0 ", "<e0> ", "\xE0", "* "},
        {0xFC, "fc ", "<fc> ", "\xFC", "* "},
        {0xFF, "ff ", "<ff> ", "\xFF", "* "},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.byte);
        // Built with a count, so that byte 0x00 gives a string of length one; from a C string it
        // would be empty.
        const std::string one(1, static_cast<char>(c.byte));
        EXPECT_EQ(Convert(ConvertHex, one), c.hex);
        EXPECT_EQ(Convert(ConvertChar, one), c.chr);
        EXPECT_EQ(Convert(ConvertText, one), c.text);
        EXPECT_EQ(Convert(ConvertText2, one), c.text2);
    }
}

// Compares the single-cell functions and the width table with the reference for 4 times 256
// combinations, so a wrong entry is reported with its mode and byte.
TEST(DisplayConvert, EveryByteMatchesTheRulesAndItsWidth) {
    for (std::uint16_t mode : {DISP_HEX, DISP_CHAR, DISP_TEXT, DISP_TEXT2}) {
        for (int b = 0; b < 256; ++b) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " byte " << b);
            const std::string want = ReferenceCell(mode, b);
            EXPECT_EQ(DisplayCell(mode, static_cast<std::uint8_t>(b)), want);
            EXPECT_EQ(DisplayCellWidth(mode, static_cast<std::uint8_t>(b)), want.size());
            // An ASSERT, because the next line dereferences the pointer and must not run when it
            // is null.
            ASSERT_NE(CellWidthsOf(mode), nullptr);
            EXPECT_EQ((*CellWidthsOf(mode))[b], want.size());
        }
    }
    // These two forms have a fixed cell width, which lets a text position be divided back into a
    // byte index: position 6 is byte 2 in the HEX form and byte 3 in TEXT2.
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(DisplayCellWidth(DISP_HEX, static_cast<std::uint8_t>(b)), 3u);
        EXPECT_EQ(DisplayCellWidth(DISP_TEXT2, static_cast<std::uint8_t>(b)), 2u);
    }
}

TEST(DisplayConvert, ExamplesOfSeveralBytes) {
    const std::string crlf = "A\r\n";
    EXPECT_EQ(Convert(ConvertHex, crlf), "41 0d 0a ");
    EXPECT_EQ(Convert(ConvertChar, crlf), "A <CR> <LF> ");
    EXPECT_EQ(Convert(ConvertText, crlf), "A\r\n");
    EXPECT_EQ(Convert(ConvertText2, crlf), "A * * ");

    // One double-byte character in CP932. The cell forms do not pair its bytes, so it takes two
    // cells, while the text form keeps the bytes together and the character readable.
    const std::string dbcs = "\x82\xA0";
    EXPECT_EQ(Convert(ConvertChar, dbcs), "<82> <a0> ");
    EXPECT_EQ(Convert(ConvertText2, dbcs), "* * ");
    EXPECT_EQ(Convert(ConvertText, dbcs), dbcs);

    // The explicit length is needed: the literal begins with a zero byte, and without the 2 the
    // string would be empty.
    const std::string zeroKana("\x00\xB1", 2);
    EXPECT_EQ(Convert(ConvertText, zeroKana), kDot + "\xB1");
    EXPECT_EQ(Convert(ConvertHex, zeroKana), "00 b1 ");

    // Ten zeros become ten dots in the text form, and ten dots with ten blanks, 20 characters, in
    // TEXT2.
    const std::string zeros(10, '\0');
    EXPECT_EQ(Convert(ConvertText, zeros), std::string(10, '\xA5'));
    EXPECT_EQ(Convert(ConvertText2, zeros).size(), 20u);
    EXPECT_EQ(Convert(ConvertHex, zeros), "00 00 00 00 00 00 00 00 00 00 ");
}

// Piece describes the current call, so it is emptied even when there is no input, while
// accumulated belongs to the earlier calls and must survive.
TEST(DisplayConvert, NothingToConvertEmptiesPieceOnly) {
    const std::uint8_t data[] = {0x41};
    for (Converter convert : {ConvertHex, ConvertChar, ConvertText, ConvertText2}) {
        for (int n : {0, -1, -100000}) {
            std::string accumulated = "kept";
            std::string piece = "old";
            convert(data, accumulated, piece, n);
            EXPECT_EQ(piece, "");
            EXPECT_EQ(accumulated, "kept");
        }
        std::string accumulated = "kept";
        std::string piece = "old";
        // A null pointer counts as no input although the length says 5, so the converters must
        // look at the pointer before they read.
        convert(nullptr, accumulated, piece, 5);
        EXPECT_EQ(piece, "");
        EXPECT_EQ(accumulated, "kept");
    }
}

// The same two strings are handed to successive calls: piece is replaced each time, accumulated is
// extended. The last call uses another converter on them, which works because the strings carry no
// mark of the form they hold.
TEST(DisplayConvert, PieceIsTheLatestBlockAndAccumulatedGrows) {
    std::string accumulated;
    std::string piece;
    const std::uint8_t first[] = {0x02, 0x31};
    const std::uint8_t second[] = {0x03};
    ConvertChar(first, accumulated, piece, 2);
    EXPECT_EQ(piece, "<STX> 1 ");
    ConvertChar(second, accumulated, piece, 1);
    EXPECT_EQ(piece, "<ETX> ");
    EXPECT_EQ(accumulated, "<STX> 1 <ETX> ");
    // Only the first n bytes count.
    ConvertHex(first, accumulated, piece, 1);
    EXPECT_EQ(piece, "02 ");
}

// Long blocks cross the converter's internal chunks; the result must still be
// exactly the cells in order, appended after what the output already held.
TEST(DisplayConvert, BlockOfRandomBytesIsItsCellsInOrder) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    // The sizes lie just below, at and just above 4096, and one byte above three times 4096, so
    // that cells lost or doubled at a border would show.
    for (std::size_t size : {1u, 4095u, 4096u, 4097u, 12289u}) {
        std::vector<std::uint8_t> data(size);
        for (auto& b : data) {
            b = static_cast<std::uint8_t>(byte(rng));
        }
        for (std::uint16_t mode : {DISP_HEX, DISP_CHAR, DISP_TEXT, DISP_TEXT2}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " size " << size);
            // The starting text proves that the block is appended; a converter that cleared its
            // output would lose "head".
            std::string want = "head";
            for (std::uint8_t b : data) {
                want += ReferenceCell(mode, b);
            }
            std::string out = "head";
            EXPECT_TRUE(ConvertBlock(mode, data.data(), data.size(), out));
            EXPECT_EQ(out, want);
        }
    }
}

// The form lengths are counted without building the forms, eight printable
// bytes at a time where it can: runs of text with one byte of each class at
// every offset of an eight-byte group, and random bytes, must count exactly
// what the conversion builds.
TEST(DisplayConvert, FormLengthIsTheLengthOfTheConvertedForm) {
    std::vector<std::vector<std::uint8_t>> blocks;
    for (int odd : {0x00, 0x09, 0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xA0, 0xA1, 0xDF, 0xE0, 0xFF}) {
        // The block has 19 bytes: two groups of eight and a rest of three. Offsets 0 to 16 put the
        // odd byte at each place of both groups and at the first byte of the rest.
        for (std::size_t at = 0; at < 17; ++at) {
            std::vector<std::uint8_t> block(19, 'a');
            block[at] = static_cast<std::uint8_t>(odd);
            blocks.push_back(block);
        }
    }
    std::mt19937 rng(7);
    // Sizes 7, 8 and 9 surround one group of eight, and size 0 must count as length 0.
    for (std::size_t size : {0u, 1u, 7u, 8u, 9u, 1000u}) {
        std::vector<std::uint8_t> block(size);
        for (auto& b : block) {
            b = static_cast<std::uint8_t>(rng() & 0xFF);
        }
        blocks.push_back(block);
    }
    for (const auto& block : blocks) {
        for (std::uint16_t mode : {DISP_HEX, DISP_CHAR, DISP_TEXT, DISP_TEXT2}) {
            std::string form;
            ConvertBlock(mode, block.data(), block.size(), form);
            ASSERT_EQ(FormLengthOf(mode, block.data(), block.size()), form.size())
                << "mode " << mode << " size " << block.size();
        }
    }
    // The block holds 19 bytes, so the 0 comes from the unknown mode and not from empty input.
    EXPECT_EQ(FormLengthOf(4, blocks[0].data(), blocks[0].size()), 0u);
}

// With the unknown modes, 4 and 0xFFFF, ConvertBlock reports false and leaves the output alone, so
// "x" is still there when the valid call at the end appends "7f " to it.
TEST(DisplayConvert, UnknownModeGivesNothing) {
    const std::uint8_t data[] = {0x41, 0x00};
    std::string out = "x";
    EXPECT_FALSE(ConvertBlock(4, data, 2, out));
    EXPECT_FALSE(ConvertBlock(0xFFFF, data, 2, out));
    EXPECT_EQ(out, "x");
    EXPECT_EQ(DisplayCell(4, 0x41), "");
    EXPECT_EQ(DisplayCellWidth(4, 0x41), 0u);
    EXPECT_EQ(CellWidthsOf(4), nullptr);
    EXPECT_TRUE(ConvertBlock(DISP_HEX, std::string_view("\x7f", 1), out));
    EXPECT_EQ(out, "x7f ");
}

// Each row's converter builds exactly the row's cells in order after what the
// output held, its length function measures that without building it, and the
// widths it claims hold for every byte; so a row whose parts disagree fails
// here, whatever its cells are. Blocks of text exercise the length functions'
// fast paths, long ones the converters' chunks.
TEST(DisplayForm, EachRowsConverterLengthAndCellsAgree) {
    std::mt19937 rng(4711);
    std::vector<std::vector<std::uint8_t>> blocks;
    for (std::size_t size : {0u, 1u, 8u, 4097u, 9000u}) {
        std::vector<std::uint8_t> random(size);
        std::vector<std::uint8_t> text(size);
        for (std::size_t i = 0; i < size; ++i) {
            random[i] = static_cast<std::uint8_t>(rng() & 0xFF);
            // Roughly one byte in 61 is a line feed, the others fall between 0x20 and 0x20 + 94 =
            // 0x7E. That gives long printable runs with an occasional break in them.
            text[i] = static_cast<std::uint8_t>(rng() % 61 == 0 ? '\n' : 0x20 + rng() % 95);
        }
        blocks.push_back(random);
        blocks.push_back(text);
    }
    for (const DisplayForm& form : DisplayForms()) {
        SCOPED_TRACE(testing::Message() << "mode " << form.mode);
        for (const auto& block : blocks) {
            std::string want = "head";
            for (std::uint8_t b : block) {
                want += form.cells->Cell(b);
            }
            std::string out = "head";
            form.convert(block.data(), block.size(), out);
            ASSERT_EQ(out, want) << "size " << block.size();
            // The 4 is the length of "head", which the length function knows nothing about.
            ASSERT_EQ(form.length(block.data(), block.size()), want.size() - 4)
                << "size " << block.size();
        }
        for (int b = 0; b < 256; ++b) {
            const std::size_t width = form.cells->Cell(static_cast<BYTE>(b)).size();
            EXPECT_GT(width, 0u);
            EXPECT_LE(width, form.cells->maxWidth);
            // A nonzero CellWidth claims that the cells of the form are equally wide, so it is
            // checked for each byte. Zero makes no such claim, and just the bounds above apply.
            if (form.CellWidth() != 0) {
                EXPECT_EQ(width, form.CellWidth()) << "byte " << b;
            }
        }
        // The HEX display turns positions into bytes by the cell width.
        EXPECT_TRUE(!form.hexDisp || form.CellWidth() != 0);
    }
}

// A row's index in the table equals its mode number, which is what lets a mode be looked up
// directly. The first unknown mode is therefore the row count itself; FindDisplayForm gives null
// for it, whereas ShownDispMode falls back to DISP_TEXT.
TEST(DisplayForm, RowsStandAtTheirModesAndAnUnknownModeShowsAsText) {
    const std::size_t count = DisplayForms().size();
    for (std::size_t mode = 0; mode < count; ++mode) {
        ASSERT_NE(FindDisplayForm(static_cast<WORD>(mode)), nullptr);
        EXPECT_EQ(FindDisplayForm(static_cast<WORD>(mode))->mode, mode);
        EXPECT_EQ(ShownDispMode(static_cast<WORD>(mode)), mode);
    }
    for (WORD unknown : {static_cast<WORD>(count), WORD(0xFFFF)}) {
        EXPECT_EQ(FindDisplayForm(unknown), nullptr);
        EXPECT_EQ(ShownDispMode(unknown), DISP_TEXT);
    }
}

} // namespace
} // namespace ruvo
