// Port selection on the COM parameter bar with real ports: pseudo-terminals
// and loop for devices that open, unmapped numbers for devices that do not.
// Message boxes and beeps go to recorders.

#include "AppTestSupport.h"
#include "BeepRecorder.h"
#include "FrameStandIn.h"
#include "MessageRecorder.h"
#include "ModalRecorder.h"
#include "PtyPair.h"

#include "base/Cp932.h"
#include "frame/ComParamBar.h"
#include "frame/PortParamDlg.h"
#include "frame/PortSelection.h"
#include "frame/QtPortConfigDialog.h"
#include "port/ComPort.h"
#include "port/PortMap.h"
#include "receive/CommChannel.h"
#include "ui/FrameAccess.h"
#include "ui/QtThreadWaiter.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

using namespace ruvo;
using namespace ruvo::test;

namespace {

const BeepRecord kFailBeep{700, 200};

// Waits as the program's waiter does, but the first time it is asked, runs an
// action first: what the event loop served during the wait would run there.
class WaiterThatServes : public ThreadWaiter {
public:
    WaiterThatServes(ThreadWaiter* real, std::function<void()> duringFirstWait)
        : m_real(real), m_action(std::move(duringFirstWait)) {
        SetThreadWaiter(this);
    }
    ~WaiterThatServes() override { SetThreadWaiter(m_real); }
    void WaitUntilDone(ThreadCompletion& completion) override {
        if (auto action = std::exchange(m_action, nullptr)) {
            action();
        }
        m_real->WaitUntilDone(completion);
    }
    bool Served() const { return !m_action; }

private:
    ThreadWaiter* m_real;
    std::function<void()> m_action;
};

} // namespace

class PortSelectionTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QtThreadWaiter> m_waiter;
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<BeepRecorder> m_beeps;
    std::unique_ptr<FrameStandIn> m_frame;
    std::unique_ptr<CComParamBar> m_bar;
    std::unique_ptr<PortSelection> m_sel;
    std::unique_ptr<PtyPair> m_pty3;
    std::unique_ptr<PtyPair> m_pty4;
    // The real port-parameters dialog, answered by the operator stand-in.
    std::unique_ptr<ModalRecorder> m_modal;
    QtPortConfigDialog m_portDialog;
    QWidget m_frameWindow;
    QWidget* m_dialogOwner = nullptr;

    QStringList Messages() const { return RecordedTexts(*m_messages); }
    // The operator picks entry index in a combo box.
    static void Pick(QComboBox* combo, int index) {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // The operator changes the port-parameters dialog with edit and closes it
    // with answer (QDialog::Accepted: OK).
    void AnswerPortDialog(std::function<void(PortParamDlg&)> edit, int answer) {
        m_modal->SetDialogRunner([this, edit, answer](QDialog& dialog) {
            auto& params = dynamic_cast<PortParamDlg&>(dialog);
            m_dialogOwner = params.parentWidget();
            edit(params);
            return answer;
        });
    }
    void StopThreads() {
        for (CCommChannel* channel : {&GetMainChannel(), &GetSubChannel()}) {
            channel->SetRun(0);
            channel->WaitCommThread();
        }
    }

private slots:
    void initTestCase() { m_waiter = std::make_unique<QtThreadWaiter>(); }
    void cleanupTestCase() { m_waiter.reset(); }

    void init() {
        ResetProgramState();
        m_messages = std::make_unique<MessageRecorder>();
        m_beeps = std::make_unique<BeepRecorder>();
        m_frame = std::make_unique<FrameStandIn>();
        m_frame->widget = &m_frameWindow;
        m_modal = std::make_unique<ModalRecorder>();
        SetPortConfigDialog(&m_portDialog);
        m_dialogOwner = nullptr;
        m_pty3 = std::make_unique<PtyPair>();
        m_pty4 = std::make_unique<PtyPair>();
        QVERIFY(m_pty3->Ok() && m_pty4->Ok());
        // COM1 and COM24 are loop; COM3 and COM4 the pseudo-terminals;
        // the other numbers name no device.
        GetPortMap().SetEntry(3, m_pty3->SlavePath());
        GetPortMap().SetEntry(4, m_pty4->SlavePath());
        m_bar = std::make_unique<CComParamBar>();
        m_sel = std::make_unique<PortSelection>(m_bar.get());
        m_sel->SelectMainPort(1);
    }

    void cleanup() {
        StopThreads();
        m_sel.reset();
        m_bar.reset();
        m_frame.reset();
        m_modal.reset();
        m_beeps.reset();
        m_messages.reset();
        ResetProgramState();
        m_pty3.reset();
        m_pty4.reset();
    }

    void startUpSelectionOpensWithoutBeep() {
        QVERIFY(GetComPort(1).IsOpen());
        QCOMPARE(m_bar->MainPortCombo()->currentIndex(), 0);
        QVERIFY(m_bar->ParamStatusLabel()->text().startsWith(QStringLiteral(" Baud= 9600,")));
        m_sel->SelectMainPort(9); // no device: the port layer's box, no beep
        QCOMPARE(Messages(), QStringList{QStringLiteral("　COM  9  オープンエラー　！！　")});
        QCOMPARE(m_beeps->Count(), size_t(0));
        QCOMPARE(m_bar->ParamStatusLabel()->text(), QStringLiteral(" Invalid Com Port !!"));
        QVERIFY(
            QString::fromStdString(m_frame->LastStatusUtf8()).startsWith(QStringLiteral("COM9: ")));

        m_messages->Clear();
        m_sel->SelectMainPort(99); // outside the table: port 1
        QCOMPARE(m_bar->MainPortCombo()->currentIndex(), 0);
        QCOMPARE(m_beeps->Count(), size_t(0));
    }

    void settersRefuseNumbersOutsideTheTable() {
        const QString refused = QStringLiteral(" ポート　No　が　不正です　!!");
        for (int bad : {0, 25, -1, 65536}) {
            m_messages->Clear();
            m_sel->SetMainPortNo(bad);
            m_sel->SetSubPortNo(bad);
            QCOMPARE(Messages(), (QStringList{refused, refused}));
        }
        QCOMPARE(m_sel->GetMainPortNo(), WORD(1));
        QCOMPARE(m_sel->GetSubPortNo(), WORD(2));
        m_sel->SetMainPortNo(24);
        m_sel->SetSubPortNo(7);
        QCOMPARE(m_sel->GetMainPortNo(), WORD(24));
        QCOMPARE(m_sel->GetSubPortNo(), WORD(7));
    }

    void mainSelectionMovesThePort() {
        Pick(m_bar->MainPortCombo(), 2);
        QVERIFY(!GetComPort(1).IsOpen());
        QVERIFY(GetComPort(3).IsOpen());
        QCOMPARE(GetMainComNo(), WORD(3));
        QCOMPARE(m_sel->GetMainPortNo(), WORD(3));
        QCOMPARE(m_beeps->Count(), size_t(0));
        QCOMPARE(Messages(), QStringList());
        QVERIFY(m_bar->ParamStatusLabel()->text().startsWith(QStringLiteral(" Baud= 9600,")));

        // The same port again closes and reopens it.
        Pick(m_bar->MainPortCombo(), 2);
        QVERIFY(GetComPort(3).IsOpen());
        QCOMPARE(m_beeps->Count(), size_t(0));
        QCOMPARE(m_frame->LastStatusUtf8(), std::string());

        // Line settings the device cannot take: the port opens all the same,
        // and the status bar says what was refused.
        GetComPort(3).GetDcb().Parity = 9;
        Pick(m_bar->MainPortCombo(), 2);
        QVERIFY(GetComPort(3).IsOpen());
        QCOMPARE(m_beeps->Count(), size_t(0));
        QVERIFY(
            QString::fromStdString(m_frame->LastStatusUtf8()).startsWith(QStringLiteral("COM3: ")));
    }

    void mainSelectionOfAMissingDeviceBeeps() {
        Pick(m_bar->MainPortCombo(), 4); // COM5: nothing there
        QCOMPARE(Messages(), QStringList{QStringLiteral("　COM  5  オープンエラー　！！　")});
        QCOMPARE(m_beeps->Beeps(), std::vector<BeepRecord>{kFailBeep});
        QCOMPARE(m_bar->ParamStatusLabel()->text(), QStringLiteral(" Invalid Com Port !!"));
        QCOMPARE(GetMainComNo(), WORD(5)); // the failed number stays selected
        QCOMPARE(m_bar->MainPortCombo()->currentIndex(), 4);
        QVERIFY(!GetComPort(1).IsOpen());
        QVERIFY(
            QString::fromStdString(m_frame->LastStatusUtf8()).startsWith(QStringLiteral("COM5: ")));
    }

    void mainSelectionOfAPortAlreadyOpenBeeps() {
        QVERIFY(GetComPort(4).Open(4)); // held open elsewhere (as a sub port would be)
        Pick(m_bar->MainPortCombo(), 3);
        QCOMPARE(Messages(), QStringList()); // an open port object fails quietly
        QCOMPARE(m_beeps->Beeps(), std::vector<BeepRecord>{kFailBeep});
        QCOMPARE(QString::fromStdString(m_frame->LastStatusUtf8()),
                 QStringLiteral("COM4: 既にｵｰﾌﾟﾝしています"));
    }

    void conflictsInLineMonitorModeAreRefused() {
        m_frame->lineMonitor = true;
        m_sel->SetSubPortNo(3);
        SetSubComNo(3);
        Pick(m_bar->MainPortCombo(), 2);
        QCOMPARE(Messages(), QStringList{QStringLiteral("サブポートが使用しています。　！！　")});
        QCOMPARE(m_bar->MainPortCombo()->currentIndex(), 0);
        QVERIFY(GetComPort(1).IsOpen()); // refused before anything was closed
        QCOMPARE(GetMainComNo(), WORD(1));

        m_messages->Clear();
        Pick(m_bar->SubPortCombo(), 0);
        QCOMPARE(Messages(), QStringList{QStringLiteral("メインポートが使用しています。　！！　")});
        QCOMPARE(m_bar->SubPortCombo()->currentIndex(), 2);
        QCOMPARE(m_beeps->Count(), size_t(0));

        // Outside line monitor mode the main port may take the sub port's number.
        m_frame->lineMonitor = false;
        m_messages->Clear();
        Pick(m_bar->MainPortCombo(), 2);
        QCOMPARE(Messages(), QStringList());
        QVERIFY(GetComPort(3).IsOpen());
    }

    void subSelectionFailureShowsXxxxxx() {
        m_frame->lineMonitor = true;
        Pick(m_bar->SubPortCombo(), 6); // COM7: nothing there
        QCOMPARE(Messages(), QStringList{QStringLiteral("　COM  7  オープンエラー　！！　")});
        QCOMPARE(m_beeps->Beeps(), std::vector<BeepRecord>{kFailBeep});
        QCOMPARE(m_bar->SubPortLabel()->text(), QStringLiteral("XXXXXX"));
        QCOMPARE(GetSubComNo(), WORD(7));
        QVERIFY(GetComPort(1).IsOpen());
    }

    void subSelectionTakesTheMainSettingsAndForwards() {
        m_frame->lineMonitor = true;
        GetComPort(1).GetDcb().BaudRate = 38400;
        GetComPort(1).GetDcb().ByteSize = 7;
        QVERIFY(GetComPort(1).SetState());
        Pick(m_bar->SubPortCombo(), 2); // COM3
        QCOMPARE(Messages(), QStringList());
        QCOMPARE(m_bar->SubPortLabel()->text(), QStringLiteral("Sub Port"));
        QVERIFY(GetComPort(3).IsOpen());
        QCOMPARE(GetComPort(3).GetDcb().BaudRate, DWORD(38400));
        QCOMPARE(GetComPort(3).GetDcb().ByteSize, BYTE(7));
        QCOMPARE(GetSubComNo(), WORD(3));

        // The line monitor threads run: what the far end of COM3 sends goes to
        // COM1 (loop), comes back and is passed on to COM3 again.
        QVERIFY(m_pty3->WriteMaster("ping"));
        QCOMPARE(m_pty3->ReadMaster(4), std::string("ping"));

        // A new sub port closes the old one.
        Pick(m_bar->SubPortCombo(), 3); // COM4
        QVERIFY(!GetComPort(3).IsOpen());
        QVERIFY(GetComPort(4).IsOpen());
    }

    void pickDuringTheThreadWaitRunsAfterIt() {
        m_frame->lineMonitor = true;
        GetMainChannel().StartLineMonitorMain();
        GetSubChannel().StartLineMonitorSub();
        {
            // COM3 is picked; while its handler waits for the threads, COM4.
            WaiterThatServes waiter(m_waiter.get(), [this] { Pick(m_bar->SubPortCombo(), 3); });
            Pick(m_bar->SubPortCombo(), 2);
            QVERIFY(waiter.Served());
        }
        QCOMPARE(GetMainChannel().m_pCommThread.RunningCount(), size_t(1));
        QCOMPARE(GetSubChannel().m_pCommThread.RunningCount(), size_t(1));
        // The later pick was handled after the first: COM4 is the sub port.
        QCOMPARE(GetSubComNo(), WORD(4));
        QCOMPARE(m_sel->GetSubPortNo(), WORD(4));
        QVERIFY(!GetComPort(3).IsOpen());
        QVERIFY(GetComPort(4).IsOpen());
        QCOMPARE(m_bar->SubPortLabel()->text(), QStringLiteral("Sub Port"));
        QCOMPARE(Messages(), QStringList());
        // And the threads forward between COM1 (loop) and COM4.
        QVERIFY(m_pty4->WriteMaster("ping"));
        QCOMPARE(m_pty4->ReadMaster(4), std::string("ping"));
    }

    void commParamsCopyToTheSubPort() {
        AnswerPortDialog(
            [](PortParamDlg& dialog) {
                dialog.BaudCombo()->setEditText(QStringLiteral("4800"));
                dialog.ParityCombo()->setCurrentIndex(ODDPARITY);
            },
            QDialog::Accepted);
        QVERIFY(m_sel->OnCommParam());
        QCOMPARE(m_modal->DialogCount(), 1);
        QCOMPARE(m_dialogOwner, &m_frameWindow); // beside the frame
        QCOMPARE(GetComPort(1).GetDcb().BaudRate, DWORD(4800));
        QCOMPARE(m_bar->ParamStatusLabel()->text(),
                 QStringLiteral(" Baud= 4800,  Data= 8,  Parity= 奇数,  Stop= 1,  Flow= なし"));
        QCOMPARE(GetComPort(2).GetDcb().BaudRate, DWORD(9600)); // not in line monitor mode

        m_frame->lineMonitor = true;
        SetSubComNo(3);
        QVERIFY(GetComPort(3).Open(3));
        AnswerPortDialog(
            [](PortParamDlg& dialog) { dialog.BaudCombo()->setEditText(QStringLiteral("57600")); },
            QDialog::Accepted);
        QVERIFY(m_sel->OnCommParam());
        QCOMPARE(GetComPort(3).GetDcb().BaudRate, DWORD(57600));
        QCOMPARE(GetComPort(3).GetDcb().Parity, BYTE(ODDPARITY));
        QCOMPARE(Messages(), QStringList());

        GetComPort(3).Close();
        QVERIFY(m_sel->OnCommParam());
        QCOMPARE(
            Messages(),
            QStringList{QStringLiteral(
                "サブポートが有効ではありません　！！　\t\t\t\t\r\nポートの設定をしてください")});
        QCOMPARE(GetComPort(1).GetDcb().BaudRate, DWORD(57600));
    }

    void commParamsRefusedOrCancelled() {
        AnswerPortDialog(
            [](PortParamDlg& dialog) { dialog.BaudCombo()->setEditText(QStringLiteral("1200")); },
            QDialog::Rejected); // cancelled
        QVERIFY(!m_sel->OnCommParam());
        QCOMPARE(GetComPort(1).GetDcb().BaudRate, DWORD(9600)); // left as it was
        QCOMPARE(Messages(), QStringList());
        GetComPort(1).Close();
        QVERIFY(!m_sel->OnCommParam());
        QCOMPARE(Messages(), QStringList{QStringLiteral("　Com Config Error　！！　")});
    }

    void deviceOfEveryNumberIsShown() {
        QComboBox* combo = m_bar->MainPortCombo();
        QCOMPARE(combo->itemData(0, Qt::ToolTipRole).toString(), QStringLiteral("COM1: loop"));
        QCOMPARE(combo->itemData(2, Qt::ToolTipRole).toString(),
                 QStringLiteral("COM3: ") + QString::fromStdString(m_pty3->SlavePath()));
        QCOMPARE(combo->itemData(2, Qt::StatusTipRole).toString(),
                 combo->itemData(2, Qt::ToolTipRole).toString());
        QCOMPARE(combo->itemData(23, Qt::ToolTipRole).toString(), QStringLiteral("COM24: loop"));
        QVERIFY(combo->toolTip().endsWith(QStringLiteral("COM1: loop")));
        QVERIFY(combo->statusTip().endsWith(QStringLiteral("COM1: loop")));
        Pick(combo, 2);
        QVERIFY(combo->toolTip().endsWith(QString::fromStdString(m_pty3->SlavePath())));
    }

    void listedDeviceIsTheStableNameThePathOrTheUrl_data() {
        // "COM3" and "COM4" stand for the paths of the two pseudo-terminals;
        // the first one has a stable name.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("listed");
        QTest::newRow("stable name") << "COM3"
                                     << "usb-FTDI_FT232R_A5-if00-port0";
        QTest::newRow("no stable name") << "COM4"
                                        << "COM4";
        QTest::newRow("loop") << "loop"
                              << "loop";
        QTest::newRow("remote") << "rfc2217://rack-7:3001"
                                << "rfc2217://rack-7:3001";
        QTest::newRow("none") << QString() << QString();
    }
    void listedDeviceIsTheStableNameThePathOrTheUrl() {
        QFETCH(QString, path);
        QFETCH(QString, listed);
        auto real = [this](QString text) {
            text.replace(QStringLiteral("COM3"), QString::fromStdString(m_pty3->SlavePath()));
            return text.replace(QStringLiteral("COM4"),
                                QString::fromStdString(m_pty4->SlavePath()));
        };
        QTemporaryDir dir;
        const QString byId = dir.filePath(QStringLiteral("by-id"));
        QVERIFY(QDir().mkdir(byId));
        QVERIFY(QFile::link(QString::fromStdString(m_pty3->SlavePath()),
                            byId + QStringLiteral("/usb-FTDI_FT232R_A5-if00-port0")));
        QCOMPARE(PortSelection::ListedDevice(real(path).toStdString(), byId.toStdString()),
                 real(listed));
    }

    void openedListShowsEachNumberWithItsDevice() {
        GetPortMap().SetEntry(5, "rfc2217://rack-7:3001");
        m_sel->UpdateDeviceTips();
        auto listText = [this](int n) {
            const QString name = QStringLiteral("COM%1").arg(n);
            const std::string path = GetPortMap().DevicePath(static_cast<WORD>(n));
            return path.empty() ? name : name + QStringLiteral("  ") + QString::fromStdString(path);
        };
        QCOMPARE(listText(3),
                 QStringLiteral("COM3  ") + QString::fromStdString(m_pty3->SlavePath()));
        QCOMPARE(listText(5), QStringLiteral("COM5  rfc2217://rack-7:3001"));
        QCOMPARE(listText(6), QStringLiteral("COM6"));
        QCOMPARE(listText(24), QStringLiteral("COM24  loop"));

        // A stock box whose entries are those texts: its opened list is what
        // the port box's must look like.
        QComboBox* box = m_bar->MainPortCombo();
        QComboBox twin(box->parentWidget());
        twin.setFont(box->font());
        twin.setMaxVisibleItems(box->maxVisibleItems());
        for (int n = 1; n <= COM_PORT_MAX; ++n) {
            twin.addItem(listText(n));
        }
        twin.setCurrentIndex(box->currentIndex());
        // Each opened alone, as the operator opens it: its rows as drawn.
        auto openedRows = [](QComboBox* combo) {
            combo->showPopup();
            QList<QImage> rows;
            if (QTest::qWaitFor([combo] { return combo->view()->isVisible(); })) {
                for (int i = 0; i < combo->count(); ++i) {
                    const QRect row = combo->view()->visualRect(combo->model()->index(i, 0));
                    rows << combo->view()->viewport()->grab(row).toImage();
                }
            }
            combo->hidePopup();
            return rows;
        };
        const QList<QImage> shown = openedRows(box);
        const QList<QImage> meant = openedRows(&twin);
        QCOMPARE(shown.size(), COM_PORT_MAX);
        QCOMPARE(meant.size(), COM_PORT_MAX);
        for (int i = 0; i < COM_PORT_MAX; ++i) {
            // The whole text is in the list, not cut by its edge.
            QVERIFY(shown[i].width() >= box->fontMetrics().horizontalAdvance(listText(i + 1)));
            QVERIFY2(shown[i] == meant[i], qPrintable(listText(i + 1)));
        }

        // The entries, and the closed box, keep the bare numbers.
        for (int i = 0; i < COM_PORT_MAX; ++i) {
            QCOMPARE(box->itemText(i), QString::number(i + 1));
        }
        Pick(box, 4);
        QCOMPARE(box->currentText(), QStringLiteral("5"));
        QCOMPARE(GetMainComNo(), WORD(5));
    }
};

QTEST_MAIN(PortSelectionTest)
#include "PortSelectionTest.moc"
