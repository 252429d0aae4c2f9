// The wire format's pieces on their own: Sum8, the header builder, the send
// side's preparation and its refusals, and the receiver's name rules.

#include "TestFiles.h"

#include "base/Cp932.h"
#include "transfer/FileNameCodec.h"
#include "transfer/FileTransfer.h"
#include "transfer/TransferMessages.h"
#include "transfer/TransferProtocol.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace ruvo {
namespace {

using test::ScratchDir;

// The running sum goes 0xFF, then 0x101 cut to 0x01; the two 0x80 bytes add 0x100 and change
// nothing, and the last byte gives 0x02. A length of zero reads nothing and gives 0.
TEST(Sum8, AddsModulo256FromZero) {
    const BYTE bytes[] = {0xFF, 0x02, 0x80, 0x80, 0x01};
    EXPECT_EQ(Sum8(bytes, 0), 0);
    EXPECT_EQ(Sum8(bytes, 1), 0xFF);
    EXPECT_EQ(Sum8(bytes, 2), 0x01);
    EXPECT_EQ(Sum8(bytes, 4), 0x01);
    EXPECT_EQ(Sum8(bytes, 5), 0x02);
}

TEST(BuildHeaderFrame, PutsEveryFieldAtItsOffset) {
    // The frame is 291 fixed bytes, the name and one checksum byte, so these names give lengths of
    // 293, 300 and 1315.
    for (const std::size_t n : {1u, 8u, 1023u}) {
        CFileTransfer transfer;
        transfer.m_frame.fill(0xAA); // the builder clears the whole buffer
        transfer.m_strLineName = std::string(n, 'x');
        transfer.SetFileLength(0x01020304);
        transfer.m_fileStatus.m_ctime = 0x11121314;
        transfer.m_fileStatus.m_mtime = 0x21222324;
        // A negative time has to survive as its 32-bit two's complement, 0xFFFFFFFE.
        transfer.m_fileStatus.m_atime = -2;
        transfer.m_fileStatus.m_size = 0x01020304;
        transfer.m_fileStatus.m_attribute = FILE_ATTR_READONLY | FILE_ATTR_ARCHIVE;
        // The full name field takes 260 bytes from offset 21, so it ends just before offset 281.
        std::snprintf(transfer.m_fileStatus.m_szFullName, 260, "C:\\dir\\file");
        const WORD length = BuildHeaderFrame(transfer);
        const BYTE* f = transfer.m_frame.data();
        ASSERT_EQ(length, 292 + n);
        EXPECT_EQ(f[0], 0x11);
        // The length field counts the whole frame, including the type byte in front of it and the
        // checksum behind.
        EXPECT_EQ(GetLe16(f + 1), length);
        EXPECT_EQ(GetLe32(f + 3), 0x11121314u);
        EXPECT_EQ(GetLe32(f + 7), 0x21222324u);
        EXPECT_EQ(GetLe32(f + 11), 0xFFFFFFFEu);
        EXPECT_EQ(GetLe32(f + 15), 0x01020304u);
        // 0x01 for read-only and 0x20 for archive, combined.
        EXPECT_EQ(f[19], 0x21);
        EXPECT_EQ(f[20], 0);
        EXPECT_STREQ(reinterpret_cast<const char*>(f + 21), "C:\\dir\\file");
        EXPECT_EQ(f[281], 0);
        EXPECT_EQ(f[282], 0);
        EXPECT_EQ(GetLe32(f + 283), n);
        EXPECT_EQ(GetLe32(f + 287), 0x01020304u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(f + 291), n), std::string(n, 'x'));
        // The checksum is the last byte and covers everything before it, but not itself.
        EXPECT_EQ(f[291 + n], Sum8(f, static_cast<WORD>(length - 1)));
        for (std::size_t i = length; i < TRANSFER_BUFFER_SIZE; ++i) {
            ASSERT_EQ(f[i], 0) << "offset " << i;
        }
    }
}

// A full frame carries 2048 bytes: 5000 is 2 * 2048 + 904. An exact multiple such as 4096 leaves 0
// last bytes, and the largest 32-bit length still splits without overflow.
TEST(SetFileLength, SplitsIntoFullFramesAndLastBytes) {
    CFileTransfer transfer;
    transfer.SetFileLength(5000);
    EXPECT_EQ(transfer.m_dwFullBlocks, 2u);
    EXPECT_EQ(transfer.m_wLastBytes, 904);
    transfer.SetFileLength(4096);
    EXPECT_EQ(transfer.m_dwFullBlocks, 2u);
    EXPECT_EQ(transfer.m_wLastBytes, 0);
    transfer.SetFileLength(0xFFFFFFFFu);
    EXPECT_EQ(transfer.m_dwFullBlocks, 0x1FFFFFu);
    EXPECT_EQ(transfer.m_wLastBytes, 0x7FF);
}

TEST(PrepareSendFile, FillsNameLengthAndStatus) {
    ScratchDir dir;
    const std::string path = dir / test::U8(u8"データ.bin");
    ASSERT_TRUE(test::WriteFile(path, test::PatternBytes(5000)));
    // The modification time comes first, then the access time; they differ by 100 s so that a swap
    // would be noticed.
    ASSERT_TRUE(test::SetTimes(path, 1600000000, 1600000100));
    // Taking away the write permission is what makes the read-only attribute appear below.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    CFileTransfer transfer;
    transfer.m_strSendFile = path;
    std::string error;
    ASSERT_TRUE(PrepareSendFile(transfer, error)) << error;
    EXPECT_EQ(transfer.m_strFileName, test::U8(u8"データ.bin"));
    // The local name stays UTF-8, while the name sent on the line is CP932.
    EXPECT_EQ(transfer.m_strLineName, Cp932(u8"データ.bin"));
    EXPECT_EQ(transfer.m_dwFileLength, 5000u);
    EXPECT_EQ(transfer.m_fileStatus.m_mtime, 1600000000);
    EXPECT_EQ(transfer.m_fileStatus.m_atime, 1600000100);
    // The change time cannot be set by a program, so it is only required to be present.
    EXPECT_NE(transfer.m_fileStatus.m_ctime, 0);
    EXPECT_EQ(transfer.m_fileStatus.m_size, 5000);
    EXPECT_EQ(transfer.m_fileStatus.m_attribute, FILE_ATTR_READONLY | FILE_ATTR_ARCHIVE);
    EXPECT_EQ(std::string(transfer.m_fileStatus.m_szFullName), Utf8ToCp932(path));
}

TEST(PrepareSendFile, RefusesWhatCannotBeSent) {
    ScratchDir dir;
    const std::string big = dir / "big.bin";
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // 4 GiB is the first size beyond a 32-bit length; cut to 32 bits it would become 0.
    ASSERT_EQ(::ftruncate(fd, 0x100000000LL), 0); // sparse: 4 GiB without the disk space
    ::close(fd);
    const std::string emoji = dir / test::U8(u8"絵文字😀.txt");
    ASSERT_TRUE(test::WriteFile(emoji, "x"));
    // The missing file and the directory share the open failure. Its text contains a path that
    // varies from run to run, so the loop searches for the fixed part instead of comparing the
    // whole.
    const struct {
        std::string path;
        std::u8string message; // empty: the open failure, which names the path
    } cases[] = {
        {big, transfer_text::kFileTooLarge},
        {emoji, transfer_text::kNameNotCp932},
        {dir / "missing.bin", u8""},
        {dir.Path(), u8""},
    };
    for (const auto& c : cases) {
        CFileTransfer transfer;
        transfer.m_strSendFile = c.path;
        std::string error;
        EXPECT_FALSE(PrepareSendFile(transfer, error)) << c.path;
        if (c.message.empty()) {
            EXPECT_NE(error.find(Cp932(transfer_text::kFileOpenFailed)), std::string::npos);
        } else {
            EXPECT_EQ(error, Cp932(c.message.c_str())) << c.path;
        }
        // A refusal leaves the transfer as it was, with no length or name half filled in.
        EXPECT_EQ(transfer.m_dwFileLength, 0u);
        EXPECT_TRUE(transfer.m_strFileName.empty());
    }
}

TEST(FileNameCodec, ConvertsStrictlyBothWays) {
    // Half-width kana take one byte in CP932 and kanji two, so this name mixes both widths.
    EXPECT_EQ(NameToCp932(test::U8(u8"ｶﾅ漢字.txt")), Cp932(u8"ｶﾅ漢字.txt"));
    EXPECT_FALSE(NameToCp932(test::U8(u8"😀")).has_value());
    // The second byte of ソ in CP932 is 0x5C, the code of a backslash, so the conversion must take
    // the pair as one character.
    EXPECT_EQ(NameFromCp932(Cp932(u8"ソース.c")), test::U8(u8"ソース.c"));
    EXPECT_FALSE(NameFromCp932("\x81").has_value());      // a lead byte without its trail
    EXPECT_FALSE(NameFromCp932("a\x85\x40").has_value()); // an unassigned pair
}

TEST(IsSafeReceivedName, KeepsTheNameOneEntryOfTheFolder) {
    // Dots are refused only when the whole name is "." or ".."; leading, trailing or doubled dots
    // within a longer name are fine.
    for (const std::string good : {"a", "data.bin", ".hidden", "..a", "a b", "a."}) {
        EXPECT_TRUE(IsSafeReceivedName(good)) << good;
    }
    // Both kinds of slash are refused, and so are control bytes including 0x7F. The last entry
    // gives its length explicitly, because a plain literal would stop at the NUL and become the
    // acceptable name "a".
    const std::string bad[] = {"",
                               ".",
                               "..",
                               "a/b",
                               "/etc",
                               "a\\b",
                               "..\\x",
                               "a\nb",
                               "\t",
                               "a\x7f",
                               std::string("a\0b", 3)};
    for (const std::string& name : bad) {
        EXPECT_FALSE(IsSafeReceivedName(name)) << name;
    }
}

} // namespace
} // namespace ruvo
