// The port-parameters dialog over a DCB, and the tone the beep service plays.

#include "frame/PortParamDlg.h"
#include "app/PulseBeepService.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

using namespace ruvo;

// Checks the port-parameters dialog against a DCB, and the samples of the beep tone. A dialog is
// built from a port number and a DCB, its widgets are read or changed directly without being
// shown, and Result() gives back the DCB they stand for. The static FlowOf and SetFlow translate
// between the flow choice and the DCB's flow fields. The slots share no state, so each can run
// alone.
class PortParamDlgTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheStoredSettings() {
        DCB dcb;
        dcb.BaudRate = 19200;
        dcb.ByteSize = 7;
        dcb.Parity = MARKPARITY;
        dcb.StopBits = ONE5STOPBITS;
        dcb.fOutX = dcb.fInX = 1;
        PortParamDlg dialog(3, dcb);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("COM3 のﾌﾟﾛﾊﾟﾃｨ"));
        QCOMPARE(dialog.BaudCombo()->currentText(), QStringLiteral("19200"));
        QCOMPARE(dialog.DataBitsCombo()->currentText(), QStringLiteral("7"));
        QCOMPARE(dialog.ParityCombo()->currentText(), QStringLiteral("ﾏｰｸ"));
        QCOMPARE(dialog.StopBitsCombo()->currentText(), QStringLiteral("1.5"));
        QCOMPARE(dialog.FlowCombo()->currentIndex(), int(PortParamDlg::FlowXonXoff));
        QCOMPARE(dialog.ParityCombo()->count(), 5);
        QCOMPARE(dialog.DataBitsCombo()->count(), 4);
        QCOMPARE(dialog.StopBitsCombo()->count(), 3);
        QCOMPARE(dialog.FlowCombo()->count(), 3);
    }

    void editsOnlyTheLineFields() {
        DCB dcb;
        dcb.XonLim = 1234;
        dcb.fDtrControl = DTR_CONTROL_DISABLE;
        PortParamDlg dialog(1, dcb);
        dialog.BaudCombo()->setEditText(QStringLiteral("250000")); // typed, not in the list
        // The list starts at 5 data bits, so index 0 comes back as ByteSize 5.
        dialog.DataBitsCombo()->setCurrentIndex(0);
        // Parity and stop bits use the DCB constant itself as the list index: SPACEPARITY is 4,
        // the last of five entries, and TWOSTOPBITS is 2, the last of three. Reordering either
        // list would break this.
        dialog.ParityCombo()->setCurrentIndex(SPACEPARITY);
        dialog.StopBitsCombo()->setCurrentIndex(TWOSTOPBITS);
        dialog.FlowCombo()->setCurrentIndex(PortParamDlg::FlowHardware);
        const DCB result = dialog.Result();
        QCOMPARE(result.BaudRate, DWORD(250000));
        QCOMPARE(result.ByteSize, BYTE(5));
        QCOMPARE(result.Parity, BYTE(SPACEPARITY));
        QCOMPARE(result.StopBits, BYTE(TWOSTOPBITS));
        QCOMPARE(result.fRtsControl, DWORD(RTS_CONTROL_HANDSHAKE));
        QCOMPARE(result.fOutxCtsFlow, DWORD(1));
        // Fields not edited here have to come back as they were passed in, so the result must
        // start from the given DCB.
        QCOMPARE(result.XonLim, WORD(1234));
        QCOMPARE(result.fDtrControl, DWORD(DTR_CONTROL_DISABLE));
        QCOMPARE(PortParamDlg::FlowOf(result), int(PortParamDlg::FlowHardware));

        // Starts from hardware flow, so SetFlow has to clear the RTS handshake and the CTS check,
        // not merely leave them unset.
        DCB none = result;
        PortParamDlg::SetFlow(none, PortParamDlg::FlowNone);
        QCOMPARE(none.fRtsControl, DWORD(RTS_CONTROL_DISABLE));
        QCOMPARE(none.fOutxCtsFlow, DWORD(0));
        QCOMPARE(PortParamDlg::FlowOf(none), int(PortParamDlg::FlowNone));
        PortParamDlg::SetFlow(none, PortParamDlg::FlowXonXoff);
        QVERIFY(none.fOutX && none.fInX);
    }

    void badBaudRateDisablesOk() {
        PortParamDlg dialog(1, DCB{});
        QVERIFY(dialog.OkButton()->isEnabled());
        // No number, zero, and 2^32, which is one more than a DWORD holds.
        for (const char* bad : {"", "0", "4294967296"}) {
            dialog.BaudCombo()->setEditText(QString::fromLatin1(bad));
            QVERIFY2(!dialog.OkButton()->isEnabled(), bad);
            QCOMPARE(dialog.Result().BaudRate, DWORD(9600)); // kept
        }
        // The largest DWORD is accepted, and a good value turns OK back on.
        dialog.BaudCombo()->setEditText(QStringLiteral("4294967295"));
        QVERIFY(dialog.OkButton()->isEnabled());
    }

    void valuesTheLineCannotHaveShowAsDefaults() {
        DCB dcb;
        dcb.ByteSize = 3;
        dcb.Parity = 9;
        dcb.StopBits = 7;
        PortParamDlg dialog(1, dcb);
        const DCB result = dialog.Result();
        QCOMPARE(result.ByteSize, BYTE(8));
        QCOMPARE(result.Parity, BYTE(NOPARITY));
        QCOMPARE(result.StopBits, BYTE(ONESTOPBIT));
        // 300 is typed first because the dialog already stands at 9600, where a restore that did
        // nothing would pass.
        dialog.BaudCombo()->setEditText(QStringLiteral("300"));
        dialog.RestoreDefaults();
        QCOMPARE(dialog.Result().BaudRate, DWORD(9600));
    }

    void toneIsASineWithoutClicks() {
        const auto samples = PulseBeepService::ToneSamples(700, 200);
        QCOMPARE(samples.size(), size_t(PulseBeepService::kSampleRate / 5));
        QCOMPARE(samples.front(), std::int16_t(0));
        // A last sample far from zero would jump to silence and be heard as a click.
        QVERIFY(std::abs(samples.back()) < 200);
        const auto peak = *std::max_element(samples.begin(), samples.end());
        QVERIFY(peak > 9000 && peak < 10000);
        // 700 Hz over 0.2 s: 140 periods, so 280 sign changes (give or take one).
        int crossings = 0;
        for (size_t i = 1; i < samples.size(); ++i) {
            // A zero sample counts as not negative, so only a real change of sign is counted.
            crossings += (samples[i - 1] < 0) != (samples[i] < 0) ? 1 : 0;
        }
        QVERIFY2(std::abs(crossings - 280) <= 2, qPrintable(QString::number(crossings)));
        QVERIFY(PulseBeepService::ToneSamples(0, 200).empty());
        QVERIFY(PulseBeepService::ToneSamples(30000, 200).empty());
        QVERIFY(PulseBeepService::ToneSamples(700, 0).empty());
        // 60000 ms is cut to kMaxMs. The cast comes first so that the product is computed as
        // size_t before the division.
        QCOMPARE(PulseBeepService::ToneSamples(700, 60000).size(),
                 size_t(PulseBeepService::kSampleRate) * PulseBeepService::kMaxMs / 1000);
    }
};

QTEST_MAIN(PortParamDlgTest)
#include "PortParamDlgTest.moc"
