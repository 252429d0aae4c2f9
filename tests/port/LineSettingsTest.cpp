// Line settings: the DCB → termios2 translation for every combination, and
// SetState on a real pseudo-terminal read back from the kernel. A
// pseudo-terminal keeps speed, stop bits and flow control but forces 8 data
// bits without parity; SetState must then fail and leave the line unchanged.

#include <asm/termbits.h>

#include "MessageRecorder.h"
#include "PtyPair.h"

#include "port/ComPort.h"
#include "port/PortMap.h"
#include "port/PosixLineSettings.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>

namespace ruvo {
namespace {

// A starting point with 8 data bits, no parity and 9600 baud. CLOCAL is missing on purpose of the
// checks below: a translated result that has it can only have got it from DcbToTermios2.
termios2 RawBase() {
    termios2 t{};
    t.c_cflag = CS8 | CREAD | B9600;
    return t;
}

TEST(DcbToTermios2, DataBitsParityStopBits) {
    // Indexed by data bits minus 5, so 5 gives CS5 and 8 gives CS8.
    const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // Indexed by the parity number of the DCB: none, odd, even, mark, space. With CMSPAR the
    // parity bit is constant, and PARODD then chooses mark over space.
    const tcflag_t parities[] = {0, PARENB | PARODD, PARENB, PARENB | CMSPAR | PARODD,
                                 PARENB | CMSPAR};
    for (BYTE size = 5; size <= 8; ++size) {
        for (BYTE parity = 0; parity <= 4; ++parity) {
            for (BYTE stop = 0; stop <= 2; ++stop) {
                SCOPED_TRACE(testing::Message()
                             << int(size) << "/" << int(parity) << "/" << int(stop));
                DCB dcb;
                dcb.ByteSize = size;
                dcb.Parity = parity;
                dcb.StopBits = stop;
                termios2 t = RawBase();
                PortError error;
                // One and a half stop bits go only with 5 data bits, and two only with more than
                // 5. So 5/1.5 and 7/2 pass while 7/1.5 and 5/2 are refused; of the 4 × 5 × 3 = 60
                // combinations 40 are valid.
                const bool valid =
                    !(stop == ONE5STOPBITS && size != 5) && !(stop == TWOSTOPBITS && size == 5);
                ASSERT_EQ(DcbToTermios2(dcb, t, error), valid);
                if (!valid) {
                    EXPECT_EQ(error.kind, PortErrorKind::CallerError);
                    continue;
                }
                EXPECT_EQ(t.c_cflag & CSIZE, sizes[size - 5]);
                EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), parities[parity]);
                // termios has a single flag for longer stop bits: CSTOPB means 1.5 with 5 data
                // bits and 2 otherwise. Any value but one stop bit must therefore set it.
                EXPECT_EQ((t.c_cflag & CSTOPB) != 0, stop != ONESTOPBIT);
                EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
                EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INPCK | ISTRIP), 0u);
                EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
                EXPECT_EQ(t.c_oflag & OPOST, 0u);
                EXPECT_NE(t.c_cflag & CLOCAL, 0u);
            }
        }
    }
}

TEST(DcbToTermios2, SpeedAndFlowControl) {
    DCB dcb;
    // No B constant exists for 31250, so the speed has to travel as a plain number in c_ospeed and
    // c_ispeed, with BOTHER in c_cflag.
    dcb.BaudRate = 31250;
    dcb.fOutX = 1;
    dcb.fInX = 1;
    dcb.XonChar = 0x21;
    dcb.XoffChar = 0x23;
    dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    termios2 t = RawBase();
    PortError error;
    ASSERT_TRUE(DcbToTermios2(dcb, t, error));
    EXPECT_EQ(t.c_cflag & CBAUD, static_cast<tcflag_t>(BOTHER));
    EXPECT_EQ(t.c_ospeed, 31250u);
    EXPECT_EQ(t.c_ispeed, 31250u);
    EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
    EXPECT_EQ(t.c_cc[VSTART], 0x21);
    EXPECT_EQ(t.c_cc[VSTOP], 0x23);
}

TEST(DcbToTermios2, RefusedFields) {
    struct Case {
        const char* name;
        void (*change)(DCB&);
        PortErrorKind kind;
    };
    // Each row spoils one thing in a default DCB. CallerError marks values that make no sense on
    // any line; Unsupported marks proper Win32 requests that the translation does not carry out.
    // Equal XON and XOFF characters are tried with fOutX on, where they matter.
    const Case cases[] = {
        {"baud 0", [](DCB& d) { d.BaudRate = 0; }, PortErrorKind::CallerError},
        {"4 data bits", [](DCB& d) { d.ByteSize = 4; }, PortErrorKind::CallerError},
        {"9 data bits", [](DCB& d) { d.ByteSize = 9; }, PortErrorKind::CallerError},
        {"parity 5", [](DCB& d) { d.Parity = 5; }, PortErrorKind::CallerError},
        {"stop 3", [](DCB& d) { d.StopBits = 3; }, PortErrorKind::CallerError},
        {"xon = xoff", [](DCB& d) { d.fOutX = 1, d.XonChar = d.XoffChar; },
         PortErrorKind::CallerError},
        {"rts toggle", [](DCB& d) { d.fRtsControl = RTS_CONTROL_TOGGLE; },
         PortErrorKind::Unsupported},
        {"dtr handshake", [](DCB& d) { d.fDtrControl = DTR_CONTROL_HANDSHAKE; },
         PortErrorKind::Unsupported},
        {"dsr flow", [](DCB& d) { d.fOutxDsrFlow = 1; }, PortErrorKind::Unsupported},
        {"dsr sensitivity", [](DCB& d) { d.fDsrSensitivity = 1; }, PortErrorKind::Unsupported},
        {"error char", [](DCB& d) { d.fErrorChar = 1; }, PortErrorKind::Unsupported},
        {"null", [](DCB& d) { d.fNull = 1; }, PortErrorKind::Unsupported},
        {"abort", [](DCB& d) { d.fAbortOnError = 1; }, PortErrorKind::Unsupported},
    };
    for (const Case& c : cases) {
        DCB dcb;
        c.change(dcb);
        termios2 t = RawBase();
        PortError error;
        EXPECT_FALSE(DcbToTermios2(dcb, t, error)) << c.name;
        EXPECT_EQ(error.kind, c.kind) << c.name;
    }
}

class PtyLineTest : public ::testing::Test {
protected:
    static constexpr WORD kPort = 6;

    void SetUp() override {
        ASSERT_TRUE(m_pty.Ok());
        GetPortMap().SetFoundDevices({});
        GetPortMap().SetEntry(kPort, m_pty.SlavePath());
        ASSERT_TRUE(m_port.Open(kPort));
    }
    void TearDown() override {
        m_port.Close();
        GetPortMap().ClearEntries();
    }
    // Asks the kernel through the pair's own slave descriptor, so it works after the port is
    // closed too. The check is an EXPECT because ASSERT cannot be used in a function that returns
    // a value.
    termios2 Line() const {
        termios2 t{};
        EXPECT_EQ(::ioctl(m_pty.Slave(), TCGETS2, &t), 0);
        return t;
    }

    test::MessageRecorder m_recorder;
    test::PtyPair m_pty{test::PtyPair::Line::AsOpened};
    CComPort m_port;
};

TEST_F(PtyLineTest, OpenAppliesDefaultsOnARawLine) {
    const termios2 t = Line();
    EXPECT_EQ(t.c_ospeed, 9600u);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | IXON | IXOFF), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
}

TEST_F(PtyLineTest, SetStateEveryCombinationReadBack) {
    for (BYTE size = 5; size <= 8; ++size) {
        for (BYTE parity = 0; parity <= 4; ++parity) {
            for (BYTE stop = 0; stop <= 2; ++stop) {
                SCOPED_TRACE(testing::Message()
                             << int(size) << "/" << int(parity) << "/" << int(stop));
                // Taken anew for each combination, since those that are kept change the line. Only
                // two of the 60 are: 8 data bits without parity, with one or with two stop bits.
                const termios2 before = Line();
                DCB& dcb = m_port.GetDcb();
                dcb.ByteSize = size;
                dcb.Parity = parity;
                dcb.StopBits = stop;
                const bool valid =
                    !(stop == ONE5STOPBITS && size != 5) && !(stop == TWOSTOPBITS && size == 5);
                // The pseudo-terminal keeps only 8 data bits without parity.
                const bool kept = valid && size == 8 && parity == NOPARITY;
                EXPECT_EQ(m_port.SetState(), kept ? 1 : 0);
                const termios2 after = Line();
                if (kept) {
                    EXPECT_EQ(after.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
                    EXPECT_EQ(after.c_cflag & PARENB, 0u);
                    EXPECT_EQ((after.c_cflag & CSTOPB) != 0, stop == TWOSTOPBITS);
                } else {
                    EXPECT_EQ(m_port.LastError().kind,
                              valid ? PortErrorKind::Unsupported : PortErrorKind::CallerError);
                    // The whole c_cflag is compared. With 7 data bits and 2 stop bits, for
                    // example, the pseudo-terminal could keep CSTOPB while dropping the size, and
                    // that half-applied state must not remain.
                    EXPECT_EQ(after.c_cflag, before.c_cflag);
                }
            }
        }
    }
    EXPECT_EQ(m_recorder.Count(), 0u);
}

TEST_F(PtyLineTest, NonStandardBaudRate) {
    // 1200 and 921600 have B constants, 31250 and 250000 have none; all four must read back as
    // exact numbers.
    for (DWORD baud : {31250u, 250000u, 1200u, 921600u}) {
        m_port.GetDcb().BaudRate = baud;
        ASSERT_TRUE(m_port.SetState()) << baud;
        const termios2 t = Line();
        EXPECT_EQ(t.c_ospeed, baud);
        EXPECT_EQ(t.c_ispeed, baud);
    }
}

TEST_F(PtyLineTest, FlowControlReadBack) {
    DCB& dcb = m_port.GetDcb();
    dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    dcb.fOutxCtsFlow = 1;
    ASSERT_TRUE(m_port.SetState());
    EXPECT_NE(Line().c_cflag & CRTSCTS, 0u);

    // The same record is edited again, so this also shows that hardware flow control is switched
    // off and not just left out. The characters 0x01 and 0x02 differ from the defaults 0x11 and
    // 0x13, so they can only come from the record.
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fOutxCtsFlow = 0;
    dcb.fOutX = 1;
    dcb.fInX = 1;
    dcb.XonChar = 0x01;
    dcb.XoffChar = 0x02;
    ASSERT_TRUE(m_port.SetState());
    termios2 t = Line();
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
    EXPECT_EQ(t.c_cc[VSTART], 0x01);
    EXPECT_EQ(t.c_cc[VSTOP], 0x02);
}

TEST_F(PtyLineTest, CopySettingsReachesTheLineOnlyWithSetState) {
    CComPort from;
    from.GetDcb().BaudRate = 19200;
    m_port.CopySettings(from);
    // The copy changes only the port's records; the line stays at the 9600 set by Open.
    EXPECT_EQ(Line().c_ospeed, 9600u);
    ASSERT_TRUE(m_port.SetState());
    ASSERT_TRUE(m_port.SetTimeouts());
    EXPECT_EQ(Line().c_ospeed, 19200u);
}

TEST_F(PtyLineTest, CloseRestoresTheSavedLine) {
    // SetUp has already opened the port. It is closed first so that the state made below is the
    // one the next Open finds and saves.
    m_port.Close();
    termios2 original = Line();
    original.c_ospeed = original.c_ispeed = 4800;
    // Without BOTHER the kernel would go by the speed code in c_cflag and pass over the 4800 in
    // the speed fields.
    original.c_cflag = (original.c_cflag & ~CBAUD) | BOTHER;
    // Open turns both flags off, so finding them on after Close can only come from restoring.
    original.c_lflag |= ICANON | ECHO;
    ASSERT_EQ(::ioctl(m_pty.Slave(), TCSETS2, &original), 0);
    ASSERT_TRUE(m_port.Open(kPort));
    EXPECT_EQ(Line().c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(Line().c_ospeed, 9600u);
    ASSERT_TRUE(m_port.Close());
    const termios2 restored = Line();
    EXPECT_EQ(restored.c_ospeed, 4800u);
    EXPECT_EQ(restored.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
}

} // namespace
} // namespace ruvo
