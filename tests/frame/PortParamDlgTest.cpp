// The port-parameters dialog over a DCB, and the configuration dialog of the
// ports that runs it.

#include "FrameStandIn.h"
#include "ModalRecorder.h"

#include "frame/PortParamDlg.h"
#include "frame/QtPortConfigDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace ruvo;
using ruvo::test::FrameStandIn;
using ruvo::test::ModalRecorder;

// Checks that the serial port dialog turns a DCB into widget choices and back without disturbing
// fields it has no widget for. The first four tests build the dialog directly, set its combo boxes
// and read the outcome through Result(), so no modal loop runs. The last goes through
// QtPortConfigDialog::Edit, where a runner installed in ModalRecorder plays the user and supplies
// the dialog's return code. Each test builds its own DCB and dialog, so the tests don't depend on
// their order.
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
        CPortParamDlg dialog(3, dcb);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("COM3 のﾌﾟﾛﾊﾟﾃｨ"));
        QCOMPARE(dialog.BaudCombo()->currentText(), QStringLiteral("19200"));
        QCOMPARE(dialog.DataBitsCombo()->currentText(), QStringLiteral("7"));
        QCOMPARE(dialog.ParityCombo()->currentText(), QStringLiteral("ﾏｰｸ"));
        QCOMPARE(dialog.StopBitsCombo()->currentText(), QStringLiteral("1.5"));
        QCOMPARE(dialog.FlowCombo()->currentIndex(), int(CPortParamDlg::FlowXonXoff));
        QCOMPARE(dialog.ParityCombo()->count(), 5);
        QCOMPARE(dialog.DataBitsCombo()->count(), 4);
        QCOMPARE(dialog.StopBitsCombo()->count(), 3);
        QCOMPARE(dialog.FlowCombo()->count(), 3);
    }

    // Combo indexes double as values here: data bits index 0 means 5, so the four entries run from
    // 5 to 8, while parity and stop bits use the Win32 constant itself as index (SPACEPARITY is 4,
    // TWOSTOPBITS is 2).
    void editsOnlyTheLineFields() {
        DCB dcb;
        dcb.XonLim = 1234;
        dcb.fDtrControl = DTR_CONTROL_DISABLE;
        CPortParamDlg dialog(1, dcb);
        dialog.BaudCombo()->setEditText(QStringLiteral("250000")); // typed, not in the list
        dialog.DataBitsCombo()->setCurrentIndex(0);
        dialog.ParityCombo()->setCurrentIndex(SPACEPARITY);
        dialog.StopBitsCombo()->setCurrentIndex(TWOSTOPBITS);
        dialog.FlowCombo()->setCurrentIndex(CPortParamDlg::FlowHardware);
        const DCB result = dialog.Result();
        QCOMPARE(result.BaudRate, DWORD(250000));
        QCOMPARE(result.ByteSize, BYTE(5));
        QCOMPARE(result.Parity, BYTE(SPACEPARITY));
        QCOMPARE(result.StopBits, BYTE(TWOSTOPBITS));
        QCOMPARE(result.fRtsControl, DWORD(RTS_CONTROL_HANDSHAKE));
        QCOMPARE(result.fOutxCtsFlow, DWORD(1));
        // XonLim and DTR control have no widget in this test, so they must come through from the
        // DCB given to the constructor.
        QCOMPARE(result.XonLim, WORD(1234));
        QCOMPARE(result.fDtrControl, DWORD(DTR_CONTROL_DISABLE));
        QCOMPARE(CPortParamDlg::FlowOf(result), int(CPortParamDlg::FlowHardware));

        // Starts from the hardware handshake settings, so SetFlow has to clear the old RTS and CTS
        // fields, not just set new ones.
        DCB none = result;
        CPortParamDlg::SetFlow(none, CPortParamDlg::FlowNone);
        QCOMPARE(none.fRtsControl, DWORD(RTS_CONTROL_DISABLE));
        QCOMPARE(none.fOutxCtsFlow, DWORD(0));
        QCOMPARE(CPortParamDlg::FlowOf(none), int(CPortParamDlg::FlowNone));
        CPortParamDlg::SetFlow(none, CPortParamDlg::FlowXonXoff);
        QVERIFY(none.fOutX && none.fInX);
    }

    void badBaudRateDisablesOk() {
        CPortParamDlg dialog(1, DCB{});
        QVERIFY(dialog.OkButton()->isEnabled());
        // 4294967296 is 2^32, one more than a DWORD holds; a parse that wrapped would yield 0.
        for (const char* bad : {"", "0", "4294967296"}) {
            dialog.BaudCombo()->setEditText(QString::fromLatin1(bad));
            QVERIFY2(!dialog.OkButton()->isEnabled(), bad);
            QCOMPARE(dialog.Result().BaudRate, DWORD(9600)); // kept
        }
        // The largest DWORD is still accepted, and OK must come back after having been disabled.
        dialog.BaudCombo()->setEditText(QStringLiteral("4294967295"));
        QVERIFY(dialog.OkButton()->isEnabled());
    }

    // Byte size 3 lies below 5, parity 9 above SPACEPARITY (4) and stop bits 7 above TWOSTOPBITS
    // (2), so none has a matching entry and the dialog falls back to 8, none and 1.
    void valuesTheLineCannotHaveShowAsDefaults() {
        DCB dcb;
        dcb.ByteSize = 3;
        dcb.Parity = 9;
        dcb.StopBits = 7;
        CPortParamDlg dialog(1, dcb);
        const DCB result = dialog.Result();
        QCOMPARE(result.ByteSize, BYTE(8));
        QCOMPARE(result.Parity, BYTE(NOPARITY));
        QCOMPARE(result.StopBits, BYTE(ONESTOPBIT));
        // Moves the rate away from 9600 first, since otherwise the check after RestoreDefaults
        // would pass without any reset.
        dialog.BaudCombo()->setEditText(QStringLiteral("300"));
        dialog.RestoreDefaults();
        QCOMPARE(dialog.Result().BaudRate, DWORD(9600));
    }

    // The dialog of every port: written back only when confirmed with a valid
    // baud rate, beside the registered frame.
    void portConfigDialogWritesBackOnlyWhatWasConfirmed() {
        ModalRecorder modal;
        FrameStandIn frame;
        QWidget window;
        frame.widget = &window;
        QtPortConfigDialog config;
        struct Case {
            const char* baud;
            int answer;
            bool confirmed;
        };
        // Acceptance alone is not enough: the third case answers Accepted with rate 0, and Edit
        // must still return false and leave the DCB alone.
        for (const Case& c :
             {Case{"38400", QDialog::Accepted, true}, Case{"38400", QDialog::Rejected, false},
              Case{"0", QDialog::Accepted, false}}) {
            QWidget* owner = nullptr;
            modal.SetDialogRunner([&](QDialog& dialog) {
                auto& params = dynamic_cast<CPortParamDlg&>(dialog);
                owner = params.parentWidget();
                params.BaudCombo()->setEditText(QString::fromLatin1(c.baud));
                // Parity is changed in all three cases, so a partial write-back would show even
                // when only the rate is refused.
                params.ParityCombo()->setCurrentIndex(EVENPARITY);
                return c.answer;
            });
            DCB dcb;
            dcb.XonLim = 77;
            QCOMPARE(config.Edit(5, dcb), c.confirmed);
            QCOMPARE(owner, &window);
            QCOMPARE(dcb.BaudRate, DWORD(c.confirmed ? 38400 : 9600));
            QCOMPARE(dcb.Parity, BYTE(c.confirmed ? EVENPARITY : NOPARITY));
            QCOMPARE(dcb.XonLim, WORD(77));
        }
        // One title per Edit call, cancelled and refused ones included, so a bad rate doesn't
        // bring up a second dialog.
        QCOMPARE(modal.Asked(), QStringList(3, QStringLiteral("COM5 のﾌﾟﾛﾊﾟﾃｨ")));
    }
};

QTEST_MAIN(PortParamDlgTest)
#include "PortParamDlgTest.moc"
