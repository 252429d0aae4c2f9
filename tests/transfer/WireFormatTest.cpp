// Each thread against a far end that the test plays byte by byte on the
// master of a pseudo-terminal pair: the frames on the wire, the replies and
// their alignment, every message, and the receiver's refusals of hostile
// peers with nothing touched outside its folder.

#include "Eventually.h"
#include "MessageRecorder.h"
#include "PtyPair.h"
#include "TestFiles.h"
#include "TransferEndpoint.h"
#include "WireFrames.h"

#include "base/Cp932.h"
#include "port/ComPort.h"
#include "transfer/TransferMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <termios.h>
#include <unistd.h>

namespace ruvo {
namespace {

using namespace ruvo::test;
namespace text = transfer_text;

// The tests of both directions open COM11, which the endpoint maps to the slave side of the test's
// own pseudo-terminal.
constexpr WORD kPort = 11;
// ENQ, ACK and NAK are the ASCII control codes 0x05, 0x06 and 0x15. They are strings, so expected
// replies can be joined with + and compared with what ReadMaster returns.
const std::string kEnq = "\x05";
const std::string kAck = "\x06";
const std::string kNak = "\x15";

// Brings the expected messages into the form of MessageRecorder's TextsUtf8, so one comparison
// checks their number, order and wording.
std::vector<std::string> Texts(std::initializer_list<const char8_t*> texts) {
    std::vector<std::string> out;
    for (const char8_t* t : texts) {
        out.push_back(U8(t));
    }
    return out;
}

// ---------------------------------------------------------------- sender

class FileSendWire : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on an open
    // line and port.
    void SetUp() override {
        ASSERT_TRUE(line.Ok());
        ASSERT_TRUE(sender.Ok());
    }
    // The bytes stay in `content` for comparison with the frames. Fixed times make the header
    // predictable, and the 500 seconds between modification and access time would show the two
    // being exchanged.
    std::string MakeFile(const std::string& name, std::size_t size) {
        const std::string path = dir / name;
        content = PatternBytes(size, 7);
        EXPECT_TRUE(WriteFile(path, content));
        EXPECT_TRUE(SetTimes(path, 1600000000, 1600000500));
        return path;
    }
    // Plays the receiver up to the header: ENQ answered, header read whole.
    std::string TakeHeader() {
        EXPECT_EQ(line.ReadMaster(1), kEnq);
        line.WriteMaster(kAck);
        std::string header = line.ReadMaster(3);
        // A short read means that the header did not come; the fragment goes back to the caller so
        // that the bytes below are not indexed past its end.
        if (header.size() != 3) {
            return header;
        }
        // Bytes 1 and 2 hold the length of the whole header, low byte first. For a name of 11
        // bytes they are 0x2F 0x01, that is 303, and 300 bytes remain to be read. The casts keep a
        // byte of 0x80 or more from being sign-extended.
        const std::size_t length =
            static_cast<unsigned char>(header[1]) | (static_cast<unsigned char>(header[2]) << 8);
        return header + line.ReadMaster(length - 3);
    }

    // The order of these members matters: the endpoint's initializer takes the slave path, so
    // `line` must be declared before `sender`. Destruction runs in reverse, which ends the
    // sender's threads and closes its port while the line, the folder and the recorder still
    // exist.
    MessageRecorder messages;
    ScratchDir dir;
    PtyPair line;
    TransferEndpoint sender{kPort, line.SlavePath()};
    std::string content;
};

TEST_F(FileSendWire, SendsTheFiveThousandByteExampleFrameByFrame) {
    const std::string path = MakeFile("example.bin", 5000);
    ASSERT_TRUE(sender.StartSend(path)) << sender.LastError();
    const std::string header = TakeHeader();
    // 292 bytes are fixed and the name adds its own length, here 11.
    ASSERT_EQ(header.size(), 292u + 11u);
    HeaderFields expected;
    expected.name = "example.bin";
    expected.fileLength = 5000;
    // The test cannot choose this time as it chooses the other two, so the field is copied from
    // the received header (from byte 3 on) and the comparison below does not vouch for it.
    expected.ctime = static_cast<std::int32_t>(GetLe32(reinterpret_cast<const BYTE*>(&header[3])));
    expected.mtime = 1600000000;
    expected.atime = 1600000500;
    expected.attribute = 0x20;
    expected.fullPath = path;
    EXPECT_EQ(header, HeaderFrame(expected));

    // The header's two replies: the sender reads the second one after frame 1,
    // so frame 2 follows at once.
    line.WriteMaster(kAck + kAck);
    // 5000 bytes make two full frames of 2048 and a last one of 904. A frame is 2052 bytes: the
    // type, two length bytes, 2048 data bytes and a checksum byte.
    EXPECT_EQ(line.ReadMaster(2052), DataFrame('\x12', content.substr(0, 2048), 2048));
    EXPECT_EQ(line.ReadMaster(2052), DataFrame('\x12', content.substr(2048, 2048), 2048));
    line.WriteMaster(kAck); // reply to frame 1
    // The last frame: 904 bytes of data, then the filler left from frame 2.
    const std::string last = line.ReadMaster(2052);
    // 904 bytes of new data and 1144 old ones (2952 to 4095 of the file) make up 2048. The length
    // given to DataFrame is 904, though the frame keeps its full size.
    EXPECT_EQ(last,
              DataFrame('\x13', content.substr(4096) + content.substr(2048 + 904, 1144), 904));
    // Success is not announced while the reply to frame 2 is outstanding.
    EXPECT_EQ(messages.Count(), 0u);
    line.WriteMaster(kAck); // reply to frame 2
    ASSERT_TRUE(sender.WaitEnded());
    EXPECT_EQ(messages.TextsUtf8(), Texts({text::kSendDone}));
    // Two full frames make steps of 50; the last frame's report stays at 100, unlike the
    // receiver's 150 for a file of the same size.
    EXPECT_EQ(sender.Observer().Progress(), (std::vector<int>{50, 100, 100}));
    EXPECT_EQ(sender.Observer().BytesDone(), (std::vector<DWORD>{2048, 4096, 5000}));
    EXPECT_EQ(sender.Observer().Stops(), 1);
}

TEST_F(FileSendWire, EmptyAndWholeFrameFilesEndWithOneLastFrame) {
    // Neither size leaves a remainder: 0 gives no full frame and 4096 gives two. In both cases a
    // last frame without file data has to mark the end.
    for (const std::size_t size : {0u, 4096u}) {
        const std::string path = MakeFile("f" + std::to_string(size), size);
        ASSERT_TRUE(sender.StartSend(path));
        const std::string header = TakeHeader();
        // The replies run one frame behind: the first lets the sender go on to the data, the
        // second is read after its first data frame.
        line.WriteMaster(kAck + kAck);
        for (std::size_t k = 0; k < size / 2048; ++k) {
            EXPECT_EQ(line.ReadMaster(2052).substr(0, 2051),
                      DataFrame('\x12', content.substr(k * 2048, 2048), 2048).substr(0, 2051));
            line.WriteMaster(kAck);
        }
        const std::string last = line.ReadMaster(2052);
        ASSERT_EQ(last.size(), 2052u);
        // 0x04 0x08 is 2052, low byte first: the frame has its full size even without data.
        EXPECT_EQ(last.substr(0, 3), std::string("\x13\x04\x08", 3));
        EXPECT_EQ(last[2051], '\0'); // no file data: checksum 0
        if (size == 0) {
            line.WriteMaster(kAck);
        }
        ASSERT_TRUE(sender.WaitEnded());
        EXPECT_EQ(messages.TextsUtf8(), Texts({text::kSendDone}));
        EXPECT_EQ(sender.Observer().Progress().back(), 100);
        messages.Clear();
    }
}

TEST_F(FileSendWire, EveryRefusedReplyEndsTheTransferWithItsMessage) {
    const std::string path = MakeFile("r.bin", 3000);
    // In the third case the NAK is the header's second reply, which the sender reads after data
    // frame 1. That frame is therefore still taken from the line, and the message is the one for
    // sending, not the one for the header.
    const struct {
        std::string replies; // what the far end answers, in order
        const char8_t* message;
        std::size_t dataFrames; // data frames to take before answering the last reply
    } cases[] = {
        {kNak, text::kEnqError, 0},
        {kAck + kNak, text::kHeaderError, 0},
        {kAck + kAck + kNak, text::kSendError, 1},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(sender.StartSend(path));
        EXPECT_EQ(line.ReadMaster(1), kEnq);
        // The first character answers ENQ; what remains goes out in one write after the header.
        line.WriteMaster(c.replies.substr(0, 1));
        if (c.replies.size() > 1) {
            // 292 fixed bytes and 5 for the name r.bin.
            EXPECT_EQ(line.ReadMaster(292 + 5).size(), 297u);
            line.WriteMaster(c.replies.substr(1));
        }
        for (std::size_t k = 0; k < c.dataFrames; ++k) {
            EXPECT_EQ(line.ReadMaster(2052).size(), 2052u);
        }
        ASSERT_TRUE(sender.WaitEnded());
        EXPECT_EQ(messages.TextsUtf8(), Texts({c.message}));
        messages.Clear();
    }
}

// StartSend prepares the file and starts the thread in one go, leaving no moment to change the
// file in between. The test therefore takes those steps itself: the file is prepared with 5000
// bytes, then it is gone or has 1000 left when the thread comes to read it.
TEST_F(FileSendWire, AFileThatVanishedOrShrankIsReportedNeverPadded) {
    const std::string path = MakeFile("v.bin", 5000);
    CFileTransfer& transfer = sender.Transfer();
    for (const bool vanish : {true, false}) {
        // The pass before may have removed the file, so it is written whole again.
        ASSERT_TRUE(WriteFile(path, content));
        transfer.m_strSendFile = path;
        std::string error;
        ASSERT_TRUE(PrepareSendFile(transfer, error));
        BuildHeaderFrame(transfer);
        if (vanish) {
            ASSERT_EQ(::unlink(path.c_str()), 0);
        } else {
            ASSERT_TRUE(WriteFile(path, content.substr(0, 1000)));
        }
        // Taken before the start, as StartSend does. WaitEnded would compare with the count noted
        // by the last StartSend, and none was made here.
        const int stopsBefore = sender.Observer().Stops();
        std::atomic<WORD> port{kPort};
        ASSERT_TRUE(StartFileSendThread(sender.Channel(), transfer, port));
        TakeHeader();
        // With the header acknowledged the sender turns to the file, and the failure shows without
        // a further reply.
        line.WriteMaster(kAck);
        ASSERT_TRUE(sender.Observer().WaitStop(stopsBefore, std::chrono::seconds(30)));
        // PostStop is a report from a thread that may still be running; this wait sees it out
        // before `port` goes out of scope.
        sender.Channel().m_pFileSendThread.Wait();
        EXPECT_EQ(messages.TextsUtf8(),
                  Texts({vanish ? text::kSendOpenError : text::kSendReadError}));
        messages.Clear();
    }
}

// A stop by the operator ends quietly, without a message, while a line whose far end has closed is
// reported. ENQ is read first each time, so that the sender has certainly begun.
TEST_F(FileSendWire, AHungUpLineOrStopEndsTheWait) {
    const std::string path = MakeFile("h.bin", 10);
    ASSERT_TRUE(sender.StartSend(path));
    EXPECT_EQ(line.ReadMaster(1), kEnq);
    sender.Stop();
    ASSERT_TRUE(sender.WaitEnded());
    EXPECT_EQ(messages.Count(), 0u);

    ASSERT_TRUE(sender.StartSend(path));
    EXPECT_EQ(line.ReadMaster(1), kEnq);
    line.CloseMaster();
    ASSERT_TRUE(sender.WaitEnded());
    EXPECT_EQ(messages.TextsUtf8(), Texts({text::kLineGone}));
}

// ---------------------------------------------------------------- receiver

class FileRecvWire : public ::testing::Test {
protected:
    // The receive folder must exist before the receiver is started on it. The sentinel lies beside
    // it as a file that no transfer may touch. The test bodies begin with this receiver already
    // running.
    void SetUp() override {
        ASSERT_TRUE(line.Ok());
        ASSERT_TRUE(receiver.Ok());
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        ASSERT_TRUE(WriteFile(root / "sentinel", "outside"));
        receiver.StartReceive(folder);
    }
    // Sends bytes and returns the n reply bytes that come back.
    std::string Exchange(const std::string& bytes, std::size_t n) {
        line.WriteMaster(bytes);
        // The 30 seconds leave room for replies that come only after the receiver's own wait for
        // missing bytes has run out, as with a header cut short.
        return line.ReadMaster(n, std::chrono::seconds(30));
    }
    // Nothing outside the receive folder has changed (but for `also`, a
    // file the test made there).
    void ExpectOutsideUntouched(const std::string& also = "") {
        std::set<std::string> expected{"recv", "sentinel"};
        if (!also.empty()) {
            // Cuts off the root path and its slash, so that the path of `target` in the root
            // becomes plain "target", the form in which Entries gives names.
            expected.insert(also.substr(root.Path().size() + 1));
        }
        EXPECT_EQ(Entries(root.Path()), expected);
        EXPECT_EQ(ReadFile(root / "sentinel"), "outside");
    }

    // As in the sender's fixture the order matters: `folder` is built from `root`, and the
    // receiver from `line`.
    MessageRecorder messages;
    ScratchDir root;
    std::string folder = root / "recv";
    PtyPair line;
    TransferEndpoint receiver{kPort, line.SlavePath()};
};

TEST_F(FileRecvWire, TakesTheFiveThousandByteExampleAndReplacesAReadOnlyFile) {
    const std::string final = folder + "/example.bin";
    // The earlier file gets no write permission: replacing a folder entry needs rights to the
    // folder, not to the file.
    ASSERT_TRUE(WriteFile(final, "older"));
    ASSERT_EQ(::chmod(final.c_str(), 0444), 0);
    const std::string content = PatternBytes(5000, 3);
    HeaderFields fields;
    fields.name = "example.bin";
    fields.fileLength = 5000;
    fields.ctime = 1500000000;
    fields.mtime = 1600000000;
    fields.atime = 1600000500;
    fields.attribute = 0x21; // read-only, archive
    const std::string header = HeaderFrame(fields);

    // Bytes other than the frame types are ignored; ENQ is answered.
    EXPECT_EQ(Exchange(std::string("xyz\0\xff\x06\x15", 7) + kEnq, 1), kAck);
    // The first three bytes are the type and the length; they get a reply of their own before the
    // rest of the header is sent.
    EXPECT_EQ(Exchange(header.substr(0, 3), 1), kAck); // the header is arriving
    EXPECT_EQ(Exchange(header.substr(3), 1), kAck);    // and passed its check
    // The earlier file stays until the new one is whole, which has no name yet.
    EXPECT_EQ(ReadFile(final), "older");
    EXPECT_EQ(Entries(folder), std::set<std::string>{"example.bin"});
    EXPECT_EQ(Exchange(DataFrame('\x12', content.substr(0, 2048), 2048), 1), kAck);
    EXPECT_EQ(Exchange(DataFrame('\x12', content.substr(2048, 2048), 2048), 1), kAck);
    // The 1144 bytes after the data are filled with Z; the comparison of the whole file below
    // shows that they were not stored.
    EXPECT_EQ(Exchange(DataFrame('\x13', content.substr(4096), 904, 'Z'), 1), kAck);
    ASSERT_TRUE(receiver.WaitEnded());

    EXPECT_EQ(messages.TextsUtf8(), Texts({text::kRecvDone}));
    struct stat st {}; // before reading it, which moves the access time
    ASSERT_TRUE(StatNoFollow(final, st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mtim.tv_sec, 1600000000);
    EXPECT_EQ(st.st_atim.tv_sec, 1600000500);
    // The read-only bit 0x01 of the attribute arrives as a file without any write permission.
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_EQ(ReadFile(final), content);
    EXPECT_EQ(Entries(folder), std::set<std::string>{"example.bin"});
    // 5000 bytes hold two full frames, so a frame counts 50; the last one is counted as well and
    // gives 150.
    EXPECT_EQ(receiver.Observer().Progress(), (std::vector<int>{50, 100, 150}));
    EXPECT_EQ(receiver.Observer().BytesDone(), (std::vector<DWORD>{2048, 4096, 5000}));
    EXPECT_EQ(receiver.Observer().ShownName(), "example.bin");
    EXPECT_EQ(receiver.Observer().ShownLength(), 5000u);
    EXPECT_EQ(receiver.Observer().Stops(), 1);
    ExpectOutsideUntouched();
}

// A receiver started again for the next file keeps what waits at its port
// when asked to (the sender's ENQ may come before the start), and discards it
// otherwise (the remains of a refused transfer).
TEST_F(FileRecvWire, ARestartedReceiverKeepsOrDiscardsWhatWaits) {
    // Ends the receiver of SetUp; the port and the line stay open for the next starts.
    receiver.Stop();
    ASSERT_TRUE(receiver.WaitEnded());
    for (const bool discard : {true, false}) {
        SCOPED_TRACE(discard ? "discarded" : "kept");
        line.WriteMaster(kEnq);
        // The byte must have reached the port before the start, or the discarding could run too
        // early and find nothing to discard.
        ASSERT_TRUE(Eventually([] { return GetComPort(kPort).GetInQueueCount() == 1; }));
        receiver.StartReceive(folder, discard);
        if (discard) {
            // Silence is the proof here: an ENQ that had been kept would have been answered with
            // ACK.
            EXPECT_TRUE(line.MasterQuiet(std::chrono::milliseconds(200)));
        } else {
            EXPECT_EQ(line.ReadMaster(1), kAck);
        }
        receiver.Stop();
        ASSERT_TRUE(receiver.WaitEnded());
    }
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(FileRecvWire, AFlippedDataByteGivesNakAndKeepsTheEarlierFile) {
    const std::string final = folder + "/d.bin";
    ASSERT_TRUE(WriteFile(final, "older"));
    HeaderFields fields;
    fields.name = "d.bin";
    fields.fileLength = 3000;
    fields.mtime = 1600000000;
    const std::string content = PatternBytes(3000, 4);
    // Three replies: to ENQ, to the header's first three bytes and to the whole header.
    EXPECT_EQ(Exchange(kEnq + HeaderFrame(fields), 3), kAck + kAck + kAck);
    std::string frame = DataFrame('\x12', content.substr(0, 2048), 2048);
    // Byte 100 lies in the data, which spans bytes 3 to 2050, so type and length stay valid and
    // the checksum has to find the change.
    frame[100] ^= 0x10;
    EXPECT_EQ(Exchange(frame, 1), kNak);
    ASSERT_TRUE(receiver.WaitEnded());
    EXPECT_EQ(messages.TextsUtf8(), Texts({text::kDataSumNg}));
    // A failed transfer leaves the folder as it found it.
    EXPECT_EQ(ReadFile(final), "older");
    EXPECT_EQ(Entries(folder), std::set<std::string>{"d.bin"});
    ExpectOutsideUntouched();
}

struct HostileCase {
    const char* label;
    std::string bytes;   // after the opening ENQ
    std::string replies; // every reply expected to them
    const char8_t* message;
};

// The default of 100 bytes fits into a single last frame.
HeaderFields Named(const std::string& name, std::uint32_t length = 100) {
    HeaderFields fields;
    fields.name = name;
    fields.fileLength = length;
    fields.mtime = 1600000000;
    return fields;
}

// A header whose name-length field says n, with a matching checksum.
std::string WithNameLengthField(std::string header, std::uint32_t n) {
    // The field takes four bytes at offset 283. The last byte of a header is the checksum of those
    // before it; renewing it leaves the length field as the one thing wrong.
    header.replace(283, 4, Le32(n));
    header.back() = static_cast<char>(Sum(header, 0, header.size() - 1));
    return header;
}

// The replies listed come after the one to ENQ. A header refused by its length alone gets a single
// NAK, one refused as a whole gets ACK for its first three bytes and then NAK, and a bad data
// frame follows two ACKs. 291 is one byte less than a header with an empty name. With /tmp as the
// temporary folder, a name of 1000 bytes gives a path of 30 + 1 + 1000 = 1031 bytes, above 1024.
std::vector<HostileCase> HostileCases() {
    const std::string filler(400, 'q');
    std::vector<HostileCase> cases = {
        {"length 0", "\x11" + Le16(0) + filler, kNak, text::kHeaderFormatNg},
        {"length 291", "\x11" + Le16(291) + filler, kNak, text::kHeaderFormatNg},
        {"length 2099", "\x11" + Le16(2099) + filler, kNak, text::kHeaderFormatNg},
        {"length 65535", "\x11" + Le16(65535) + filler, kNak, text::kHeaderFormatNg},
        {"name length field one more", WithNameLengthField(HeaderFrame(Named("abc")), 4),
         kAck + kNak, text::kHeaderFormatNg},
        {"name length field huge", WithNameLengthField(HeaderFrame(Named("abc")), 0xFFFFFFF0u),
         kAck + kNak, text::kHeaderFormatNg},
        {"name of 1100 bytes", HeaderFrame(Named(std::string(1100, 'n'))), kAck + kNak,
         text::kHeaderFormatNg},
        {"path over 1024 bytes", HeaderFrame(Named(std::string(1000, 'p'))), kAck + kNak,
         text::kNameTooLong},
        {"checksum off by one",
         [] {
             // Only the checksum byte is wrong; the cast lets 0xFF wrap to 0.
             std::string h = HeaderFrame(Named("sum.bin"));
             h.back() = static_cast<char>(h.back() + 1);
             return h;
         }(),
         kAck + kNak, text::kHeaderSumNg},
        {"header cut short", HeaderFrame(Named("cut.bin")).substr(0, 200), kAck + kNak,
         text::kHeaderShort},
        {"data frame before a header", DataFrame('\x12', filler, 2048), kNak, text::kNoHeader},
        {"last frame before a header", DataFrame('\x13', "abc", 3), kNak, text::kNoHeader},
        {"full frame beyond the header's length",
         HeaderFrame(Named("order.bin", 100)) + DataFrame('\x12', filler, 2048), kAck + kAck + kNak,
         text::kDataFrameNg},
        {"last frame too early",
         HeaderFrame(Named("early.bin", 5000)) + DataFrame('\x13', filler, 904), kAck + kAck + kNak,
         text::kDataFrameNg},
        {"data frame with another length field",
         HeaderFrame(Named("field.bin", 100)) +
             DataFrame('\x13', filler, 100).replace(1, 2, Le16(2051)),
         kAck + kAck + kNak, text::kDataFrameNg},
        {"data frame cut short",
         HeaderFrame(Named("short.bin", 100)) + DataFrame('\x13', filler, 100).substr(0, 2000),
         kAck + kAck + kNak, text::kDataShort},
    };
    // Names that would leave the folder, or that hold separators, control bytes or broken
    // characters. The string with a zero byte needs its explicit length, and the literal with \x01
    // is split before the b because the escape would otherwise take b in as a further hex digit
    // and mean 0x1B.
    const std::string badNames[] = {"",
                                    ".",
                                    "..",
                                    "../escape.bin",
                                    "/etc/escape",
                                    "..\\escape.bin",
                                    "a\\b",
                                    std::string("a\0b", 3),
                                    "a\x01"
                                    "b",
                                    "new\nline",
                                    "\x7f",
                                    "\x81",
                                    "ok\x85\x40"};
    // The header's length is acceptable, so the first reply is ACK; the name is refused once the
    // header is whole.
    for (const std::string& name : badNames) {
        cases.push_back({"bad name", HeaderFrame(Named(name)), kAck + kNak, text::kBadFileName});
    }
    return cases;
}

TEST_F(FileRecvWire, HostileHeadersAndFramesAreRefusedWithNothingWrittenOutside) {
    // The receiver of SetUp is ended first, since each case starts one of its own.
    receiver.Stop();
    receiver.WaitEnded();
    for (const HostileCase& c : HostileCases()) {
        SCOPED_TRACE(c.label);
        messages.Clear();
        receiver.StartReceive(folder);
        // ENQ is exchanged separately, so c.replies covers the answers to c.bytes alone.
        EXPECT_EQ(Exchange(kEnq, 1), kAck);
        // Asks for as many bytes as replies are due; a case that is cut short waits here until the
        // receiver gives up on the missing bytes.
        EXPECT_EQ(Exchange(c.bytes, c.replies.size()), c.replies);
        EXPECT_TRUE(receiver.WaitEnded());
        EXPECT_EQ(messages.TextsUtf8(), Texts({c.message}));
        // Not even the file of an accepted header stays behind.
        EXPECT_EQ(Entries(folder), std::set<std::string>{});
        ExpectOutsideUntouched();
        // What the peer sent beyond the refusal waits in the input: drop it.
        ::tcflush(line.Slave(), TCIFLUSH);
    }
}

TEST_F(FileRecvWire, RandomHostileStreamsNeverReachOutsideTheFolder) {
    receiver.Stop();
    receiver.WaitEnded();
    // The seed is fixed, so a failure can be met again by running the same build anew, and the
    // trace names the round.
    std::mt19937 random(20261222);
    // Pieces of troublesome paths. In code page 932 the byte 0x81 begins a two-byte character and
    // is incomplete alone, and 0x83 0x5C is one character whose second byte equals the ASCII
    // backslash.
    const std::string pieces[] = {"..",   "/",   "\\",   ".", "a", std::string(1, '\0'),
                                  "\x81", "tmp", "\x7f", "~", " ", "\x83\x5c"};
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        receiver.StartReceive(folder);
        std::string name;
        // One to five pieces are joined, which can yield "../a" as well as a plain name like
        // "tmpa".
        for (unsigned n = 1 + random() % 5; n > 0; --n) {
            name += pieces[random() % std::size(pieces)];
        }
        const std::uint32_t length = random() % 2048; // one last frame carries it all
        std::string stream = kEnq + HeaderFrame(Named(name, length));
        // About one stream in three is damaged. The index runs from 1 to the end, so the ENQ at 0
        // stays whole and the receiver gets as far as the header.
        if (random() % 3 == 0) {
            // A damaged header: any byte, the length fields included.
            stream[1 + random() % (stream.size() - 1)] = static_cast<char>(random());
        }
        const std::string content = PatternBytes(2048, static_cast<unsigned>(i));
        if (random() % 2 == 0) {
            stream += DataFrame('\x13', content, length); // completes the file
        } else {
            // The type is drawn at random and the length from 0 to 2048, so both may disagree with
            // what the header announced.
            stream += DataFrame(random() % 2 == 0 ? '\x12' : '\x13', content, random() % 2049);
        }
        line.WriteMaster(stream);
        // Nearly every stream ends the transfer by a refusal; one that leaves
        // the receiver waiting is stopped after a while, as its operator would.
        receiver.WaitEnded(std::chrono::seconds(2));
        ExpectOutsideUntouched();
        for (const std::string& entry : Entries(folder)) {
            struct stat st {};
            ASSERT_TRUE(StatNoFollow(folder + "/" + entry, st));
            // What was accepted has to be a regular file: no name may have produced a folder or a
            // link.
            EXPECT_TRUE(S_ISREG(st.st_mode)) << entry;
        }
        ::tcflush(line.Slave(), TCIFLUSH);
        // Takes what is there without waiting, so that the replies do not pile up over the 60
        // rounds.
        line.ReadMaster(4096, std::chrono::milliseconds(0)); // the replies, whatever they were
    }
    // The streams exercised acceptance as well as refusal.
    const std::vector<std::string> shown = messages.TextsUtf8();
    // The recorder is not cleared in the loop, so these counts cover the 60 rounds. Without them
    // the test would pass even if no stream had got as far as a finished file or a refused name.
    EXPECT_GT(std::count(shown.begin(), shown.end(), U8(text::kRecvDone)), 0);
    EXPECT_GT(std::count(shown.begin(), shown.end(), U8(text::kBadFileName)), 0);
}

TEST_F(FileRecvWire, LinksInTheFolderAreReplacedNeverWrittenThrough) {
    // The links' text is resolved from the receive folder, so they lead to `target` beside it. The
    // entries ending in tmp stand where a temporary file named after the final one would go. The
    // hard link shares the target's data, so writing into it would change the target without any
    // symbolic link being followed.
    ASSERT_TRUE(WriteFile(root / "target", "keep"));
    ASSERT_EQ(::symlink("../target", (folder + "/link.bin").c_str()), 0);
    ASSERT_EQ(::symlink("../target", (folder + "/link.bintmp").c_str()), 0);
    ASSERT_EQ(::link((root / "target").c_str(), (folder + "/hard.bintmp").c_str()), 0);
    receiver.Stop();
    receiver.WaitEnded();
    // link.bin exists as a symbolic link and must be replaced; hard.bin has no entry at first,
    // just the one with tmp added.
    for (const std::string name : {"link.bin", "hard.bin"}) {
        messages.Clear();
        receiver.StartReceive(folder);
        const std::string content = PatternBytes(100, 5);
        EXPECT_EQ(Exchange(kEnq + HeaderFrame(Named(name, 100)), 3), kAck + kAck + kAck);
        EXPECT_EQ(Exchange(DataFrame('\x13', content, 100), 1), kAck);
        ASSERT_TRUE(receiver.WaitEnded());
        EXPECT_EQ(messages.TextsUtf8(), Texts({text::kRecvDone}));
        struct stat st {};
        ASSERT_TRUE(StatNoFollow(folder + "/" + name, st));
        // lstat does not follow links, so a link left at the name would fail here even if it led
        // to the right content.
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(ReadFile(folder + "/" + name), content);
        EXPECT_EQ(ReadFile(root / "target"), "keep");
    }
    EXPECT_EQ(Entries(root.Path()), (std::set<std::string>{"recv", "sentinel", "target"}));
}

TEST_F(FileRecvWire, NamesUpToTheFileSystemsLimitArrive) {
    receiver.Stop();
    receiver.WaitEnded();
    // The longest names a folder takes: no temporary name made longer from
    // them can stand in their way.
    for (const std::size_t length : {253u, 254u, 255u}) {
        // 255 bytes is the usual limit for one name on Linux file systems. Adding "tmp" to even
        // the shortest name here gives 253 + 3 = 256, which would be refused.
        SCOPED_TRACE(length);
        messages.Clear();
        // The letter differs from length to length: 253 % 26 is 19, which gives t.
        const std::string name(length, static_cast<char>('a' + length % 26));
        const std::string content = PatternBytes(3000, static_cast<unsigned>(length));
        receiver.StartReceive(folder);
        EXPECT_EQ(Exchange(kEnq + HeaderFrame(Named(name, 3000)), 3), kAck + kAck + kAck);
        EXPECT_EQ(Exchange(DataFrame('\x12', content.substr(0, 2048), 2048), 1), kAck);
        // 3000 bytes are one full frame and 952 bytes.
        EXPECT_EQ(Exchange(DataFrame('\x13', content.substr(2048), 952), 1), kAck);
        ASSERT_TRUE(receiver.WaitEnded());
        EXPECT_EQ(messages.TextsUtf8(), Texts({text::kRecvDone}));
        // Comparing inside EXPECT_TRUE keeps 3000 raw bytes out of a failure message.
        EXPECT_TRUE(ReadFile(folder + "/" + name) == content);
    }
    EXPECT_EQ(Entries(folder).size(), 3u);
    ExpectOutsideUntouched();
}

TEST_F(FileRecvWire, AnEntryPlantedDuringTheTransferNeverBecomesTheFile) {
    ASSERT_TRUE(WriteFile(root / "target", "keep"));
    ASSERT_TRUE(WriteFile(folder + "/planted.bin", "older"));
    const std::string content = PatternBytes(3000, 6);
    EXPECT_EQ(Exchange(kEnq + HeaderFrame(Named("planted.bin", 3000)), 3), kAck + kAck + kAck);
    EXPECT_EQ(Exchange(DataFrame('\x12', content.substr(0, 2048), 2048), 1), kAck);
    // Whatever entry the file being received has, and the name it would have
    // if it were named after the file, become links to a file outside.
    std::set<std::string> planted = Entries(folder);
    // The earlier file stays at its name, so that the end can show whether it was kept or
    // replaced.
    planted.erase("planted.bin");
    // The test allows for an unfinished file that has a name and for one that has none; the
    // listing decides which of the two endings below is due.
    const bool tempHadAName = !planted.empty();
    planted.insert("planted.bintmp");
    for (const std::string& entry : planted) {
        ::unlink((folder + "/" + entry).c_str());
        ASSERT_EQ(::symlink("../target", (folder + "/" + entry).c_str()), 0);
    }
    // ACK comes in both outcomes; a failed rename shows in the local message, not in the reply.
    EXPECT_EQ(Exchange(DataFrame('\x13', content.substr(2048), 952), 1), kAck);
    ASSERT_TRUE(receiver.WaitEnded());
    struct stat st {};
    ASSERT_TRUE(StatNoFollow(folder + "/planted.bin", st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    if (tempHadAName) {
        // Its entry was taken away: the file cannot be finished.
        EXPECT_EQ(messages.TextsUtf8(), Texts({text::kRenameError}));
        EXPECT_EQ(ReadFile(folder + "/planted.bin"), "older");
    } else {
        EXPECT_EQ(messages.TextsUtf8(), Texts({text::kRecvDone}));
        EXPECT_TRUE(ReadFile(folder + "/planted.bin") == content);
    }
    EXPECT_EQ(ReadFile(root / "target"), "keep");
    ExpectOutsideUntouched(root / "target");
}

struct OwnFileCase {
    const char* label;
    std::string folder;   // the receive folder, under the fixture's folder ("" itself)
    std::string earlier;  // a file of the final name there before ("" none)
    bool earlierIsFolder; // ... which is a folder
    mode_t mode;          // the receive folder's mode during the transfer (0: as made)
    std::string name;     // the name the header carries
    const char8_t* message;
};

// Failures of the receiver's own files at the header: the creation failure
// where no file can be made, whatever an earlier file would say.
TEST_F(FileRecvWire, AFileThatCannotBeMadeIsReportedAndTheFolderKept) {
    receiver.Stop();
    receiver.WaitEnded();
    const std::string longName(300, 'n');
    const OwnFileCase cases[] = {
        {"a folder at the final name", "", "dir.bin", true, 0, "dir.bin", text::kRemoveError},
        {"a name longer than the file system takes", "", "", false, 0, longName,
         text::kRecvOpenError},
        {"a missing receive folder", "missing", "", false, 0, "m.bin", text::kRecvOpenError},
        {"a read-only folder", "ro", "", false, 0555, "ro.bin", text::kRecvOpenError},
        {"a read-only folder with an earlier file", "ro-old", "ro.bin", false, 0555, "ro.bin",
         text::kRecvOpenError},
        {"a folder that cannot be searched", "nx", "", false, 0444, "nx.bin", text::kRecvOpenError},
    };
    for (const OwnFileCase& c : cases) {
        SCOPED_TRACE(c.label);
        messages.Clear();
        const std::string where = c.folder.empty() ? folder : folder + "/" + c.folder;
        // The case of the missing folder needs it absent, and an empty name means the fixture's
        // own folder, which exists already.
        if (c.folder != "missing" && !c.folder.empty()) {
            ASSERT_EQ(::mkdir(where.c_str(), 0755), 0);
        }
        if (!c.earlier.empty()) {
            const std::string earlier = where + "/" + c.earlier;
            ASSERT_TRUE(c.earlierIsFolder ? ::mkdir(earlier.c_str(), 0755) == 0
                                          : WriteFile(earlier, "older"));
        }
        // For the missing folder Entries gives an empty set before and after, so the comparison
        // below needs no special case.
        const std::set<std::string> before = Entries(where);
        // The mode is set after the earlier file is made, since a folder of mode 0555 takes no new
        // entries and one of 0444 cannot be searched.
        if (c.mode != 0) {
            ASSERT_EQ(::chmod(where.c_str(), c.mode), 0);
        }
        {
            // The receive thread is held to the folder's rights even as root.
            HeldToPermissions held;
            // Where the probe still succeeds, the mode does not bind this user and the case would
            // prove nothing. The rights are restored first, because the skip leaves the whole
            // test, not just this case.
            if (c.mode != 0 && CanCreateIn(where)) {
                ::chmod(where.c_str(), 0755);
                GTEST_SKIP() << "the folder's rights do not hold for this user";
            }
            // The new thread takes over the reduced capabilities at its start and keeps them,
            // while the test thread gets its own back at the end of this block.
            receiver.StartReceive(where);
        }
        // Three ACKs although the file could not be set up: the sender is not told of the
        // receiver's local failure at this point.
        EXPECT_EQ(Exchange(kEnq + HeaderFrame(Named(c.name)), 3), kAck + kAck + kAck);
        EXPECT_TRUE(receiver.WaitEnded());
        EXPECT_EQ(messages.TextsUtf8(), Texts({c.message}));
        if (c.mode != 0) {
            // The rights are needed again for reading the earlier file below and for removing the
            // scratch folder at the end.
            ASSERT_EQ(::chmod(where.c_str(), 0755), 0);
        }
        EXPECT_EQ(Entries(where), before);
        if (!c.earlier.empty() && !c.earlierIsFolder) {
            EXPECT_EQ(ReadFile(where + "/" + c.earlier), "older");
        }
    }
    ExpectOutsideUntouched();
}

TEST_F(FileRecvWire, AFullDiskLeavesTheFolderAsItWas) {
    receiver.Stop();
    receiver.WaitEnded();
    ASSERT_TRUE(WriteFile(folder + "/full.bin", "older"));
    {
        // A full disk, played by a file size limit: the reply stays ACK.
        FileSizeLimit full(1000);
        ASSERT_TRUE(full.Ok());
        receiver.StartReceive(folder);
        EXPECT_EQ(Exchange(kEnq + HeaderFrame(Named("full.bin", 3000)), 3), kAck + kAck + kAck);
        // The 2048 bytes of this frame do not fit under the limit of 1000.
        EXPECT_EQ(Exchange(DataFrame('\x12', PatternBytes(2048), 2048), 1), kAck);
        // The wait stays inside the block, because the limit must hold until the thread has tried
        // to write.
        EXPECT_TRUE(receiver.WaitEnded());
    }
    EXPECT_EQ(messages.TextsUtf8(), Texts({text::kRecvWriteError}));
    EXPECT_EQ(ReadFile(folder + "/full.bin"), "older");
    EXPECT_EQ(Entries(folder), std::set<std::string>{"full.bin"});
    ExpectOutsideUntouched();
}

// The counterpart of the sender's test: a stop brings no message but still one PostStop, and a
// closed far end brings the message for a lost line.
TEST_F(FileRecvWire, AHungUpLineOrStopEndsTheWait) {
    receiver.Stop();
    ASSERT_TRUE(receiver.WaitEnded());
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_EQ(receiver.Observer().Stops(), 1);

    receiver.StartReceive(folder);
    EXPECT_EQ(Exchange(kEnq, 1), kAck);
    line.CloseMaster();
    ASSERT_TRUE(receiver.WaitEnded());
    EXPECT_EQ(messages.TextsUtf8(), Texts({text::kLineGone}));
}

// ---------------------------------------------------------------- a silent peer

// The far end plays its part up to a point and then says nothing more, as a
// peer does that was stopped, sits in a message box or has gone.
struct SilenceCase {
    const char* label;
    bool sends; // the thread under test sends (the far end plays the receiver)
    // A plain function pointer accepts a lambda only without captures; the bodies below can still
    // use the constants, which have namespace scope.
    void (*play)(PtyPair& line);
    const char8_t* message;
};

// 5000 bytes need two full frames and a last one, so a peer that falls silent after the first data
// frame leaves either side with more to wait for.
constexpr std::size_t kSilentFileSize = 5000;
const std::string kSilentName = "quiet.bin";

std::string SilentHeader() {
    HeaderFields fields;
    fields.name = kSilentName;
    fields.fileLength = kSilentFileSize;
    fields.mtime = 1600000000;
    return HeaderFrame(fields);
}

// The cases go through the waits in the order of a transfer: for the sender the replies to ENQ,
// header and data, for the receiver the header, the first data frame and a later one. The name has
// 9 bytes, so its header has 301. Silence after ENQ brings the same message as a header cut short,
// and silence after the header the same as a data frame cut short.
const SilenceCase kSilenceCases[] = {
    {"sender: no reply to ENQ", true, [](PtyPair& line) { EXPECT_EQ(line.ReadMaster(1), kEnq); },
     text::kEnqTimeout},
    {"sender: no reply after the header", true,
     [](PtyPair& line) {
         EXPECT_EQ(line.ReadMaster(1), kEnq);
         line.WriteMaster(kAck);
         EXPECT_EQ(line.ReadMaster(292 + kSilentName.size()).size(), 292 + kSilentName.size());
     },
     text::kHeaderTimeout},
    {"sender: no reply to a data frame", true,
     [](PtyPair& line) {
         EXPECT_EQ(line.ReadMaster(1), kEnq);
         line.WriteMaster(kAck);
         EXPECT_EQ(line.ReadMaster(292 + kSilentName.size()).size(), 292 + kSilentName.size());
         line.WriteMaster(kAck + kAck); // the header's two replies
         EXPECT_EQ(line.ReadMaster(2052).size(), 2052u);
         EXPECT_EQ(line.ReadMaster(2052).size(), 2052u); // frame 2 waits for frame 1's reply
     },
     text::kSendTimeout},
    {"receiver: no header after ENQ", false,
     [](PtyPair& line) {
         line.WriteMaster(kEnq);
         EXPECT_EQ(line.ReadMaster(1), kAck);
     },
     text::kHeaderShort},
    {"receiver: no data frame after the header", false,
     [](PtyPair& line) {
         line.WriteMaster(kEnq + SilentHeader());
         EXPECT_EQ(line.ReadMaster(3), kAck + kAck + kAck);
     },
     text::kDataShort},
    {"receiver: no frame after a data frame", false,
     [](PtyPair& line) {
         line.WriteMaster(kEnq + SilentHeader());
         EXPECT_EQ(line.ReadMaster(3), kAck + kAck + kAck);
         line.WriteMaster(DataFrame('\x12', PatternBytes(2048), 2048));
         EXPECT_EQ(line.ReadMaster(1), kAck);
     },
     text::kDataShort},
};

class SilentPeer : public ::testing::TestWithParam<SilenceCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(line.Ok());
        ASSERT_TRUE(endpoint.Ok());
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        // An earlier file of the same name waits in the receive folder, to show that a transfer
        // broken off by silence leaves it alone.
        ASSERT_TRUE(WriteFile(folder + "/" + kSilentName, "older"));
    }

    MessageRecorder messages;
    ScratchDir dir;
    std::string folder = dir / "recv";
    PtyPair line;
    TransferEndpoint endpoint{kPort, line.SlavePath()};
};

TEST_P(SilentPeer, EndsTheWaitWithItsMessage) {
    const SilenceCase& c = GetParam();
    if (c.sends) {
        // The file to send lies beside the receive folder, not in it, so the checks on the folder
        // below hold for both directions.
        const std::string path = dir / kSilentName;
        ASSERT_TRUE(WriteFile(path, PatternBytes(kSilentFileSize)));
        ASSERT_TRUE(endpoint.StartSend(path)) << endpoint.LastError();
    } else {
        endpoint.StartReceive(folder);
    }
    // Once this returns the far end stays open but says nothing more, so it is not a closed line
    // that ends the wait.
    c.play(line);
    // Without a limit the thread would wait here until its operator's Stop.
    EXPECT_TRUE(endpoint.WaitEnded(std::chrono::seconds(60)));
    EXPECT_EQ(messages.TextsUtf8(), Texts({c.message}));
    // Each parameter gets a fixture and an endpoint of its own, so the count of stops starts at 0.
    EXPECT_EQ(endpoint.Observer().Stops(), 1);
    EXPECT_EQ(Entries(folder), std::set<std::string>{kSilentName});
    EXPECT_EQ(ReadFile(folder + "/" + kSilentName), "older");
}

// Without this line the TEST_P body would not run. It makes one test per case, numbered from
// EveryWait/SilentPeer.EndsTheWaitWithItsMessage/0 to /5.
INSTANTIATE_TEST_SUITE_P(EveryWait, SilentPeer, ::testing::ValuesIn(kSilenceCases));

} // namespace
} // namespace ruvo
