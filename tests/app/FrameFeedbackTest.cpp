// What the whole program tells the operator around a port pick: the fly-by
// prompt of a selector follows the pick at once, and the reason of a failed
// open stays readable in the message pane until the next port action.

#include "AppTestSupport.h"
#include "BeepRecorder.h"
#include "MessageRecorder.h"

#include "app/RuvoApp.h"
#include "frame/ComParamBar.h"
#include "frame/FrameStatusBar.h"
#include "frame/FrameToolBar.h"
#include "frame/MainFrame.h"
#include "frame/MessagePaneLabel.h"
#include "port/PortMap.h"
#include "resources/CommandIds.h"
#include "send/TxComView.h"
#include "ui/QtThreadWaiter.h"

#include <QAction>
#include <QComboBox>
#include <QStatusTipEvent>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace ruvo;
using namespace ruvo::test;

class FrameFeedbackTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QtThreadWaiter> m_waiter;
    std::unique_ptr<TempCurrentDir> m_dir;
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<BeepRecorder> m_beeps;
    std::unique_ptr<CRuvoApp> m_app;
    std::unique_ptr<Pty> m_pty3;

    CMainFrame* Frame() const { return m_app->MainFrame(); }
    FrameStatusBar* Bar() const { return Frame()->StatusBar(); }
    QComboBox* MainCombo() const { return Frame()->MainPortCombo(); }
    // The operator picks entry index of the main port selector.
    void Pick(int index) {
        MainCombo()->setCurrentIndex(index);
        emit MainCombo()->activated(index);
    }
    // The pointer comes to a widget (or leaves it): its prompt, as Qt sends it.
    static void ShowPromptOf(QWidget* widget, const QString& tip) {
        QStatusTipEvent event(tip);
        QCoreApplication::sendEvent(widget, &event);
    }
    QToolButton* ToolButton(int id) const {
        return qobject_cast<QToolButton*>(
            Frame()->MainToolBar()->widgetForAction(Frame()->CommandAction(id)));
    }

private slots:
    void initTestCase() { m_waiter = std::make_unique<QtThreadWaiter>(); }
    void cleanupTestCase() { m_waiter.reset(); }

    void init() {
        ResetProgramState();
        m_dir = std::make_unique<TempCurrentDir>();
        m_messages = std::make_unique<MessageRecorder>();
        m_beeps = std::make_unique<BeepRecorder>();
        m_pty3 = std::make_unique<Pty>();
        QVERIFY(m_pty3->IsValid());
        m_app = std::make_unique<CRuvoApp>();
        QVERIFY(m_app->InitInstance({QStringLiteral("ruvo")}));
        // After the settings step: COM1 is loop, COM3 the pseudo-terminal.
        GetPortMap().SetEntry(3, m_pty3->SlavePath());
        QVERIFY(QTest::qWaitForWindowExposed(Frame()));
    }

    void cleanup() {
        if (m_app && m_app->MainFrame()) {
            m_app->MainFrame()->close();
        }
        m_app.reset();
        m_pty3.reset();
        m_beeps.reset();
        m_messages.reset();
        m_dir.reset();
        ResetProgramState();
    }

    void promptOfTheSelectorFollowsAPickAtOnce() {
        // The pointer rests on the selector: its prompt names COM1's device.
        ShowPromptOf(MainCombo(), MainCombo()->statusTip());
        QVERIFY(Bar()->currentMessage().endsWith(QStringLiteral("COM1: loop")));
        Pick(2);
        QVERIFY2(Bar()->currentMessage().contains(QString::fromStdString(m_pty3->SlavePath())),
                 qPrintable(Bar()->currentMessage()));
        QVERIFY(Bar()->currentMessage().startsWith(QStringLiteral("ﾒｲﾝﾎﾟｰﾄ選択")));
        // With the pointer elsewhere a pick leaves the bar alone.
        ShowPromptOf(MainCombo(), QString());
        Pick(0);
        QCOMPARE(Bar()->currentMessage(), QString());
    }

    void failureReasonStaysWholeUntilTheNextPortAction() {
        // A device path long enough that its reason cannot fit the pane.
        const QString missing =
            m_dir->File(QStringLiteral("no-such-device-") + QString(200, QLatin1Char('x')));
        GetPortMap().SetEntry(5, missing.toStdString());
        Frame()->resize(600, 570);
        Pick(4);
        QCOMPARE(m_messages->Count(), size_t(1)); // "　COM  5  オープンエラー　！！　"
        const QString reason = Bar()->MessageText();
        QVERIFY2(reason.startsWith(QStringLiteral("COM5: ")) && reason.contains(missing),
                 qPrintable(reason));
        MessagePaneLabel* pane = Bar()->MessagePane();
        QTRY_VERIFY(pane->isVisible());
        // Shown cut with an ellipsis, whole in the tool tip.
        QVERIFY(pane->IsCut());
        QVERIFY(pane->text().endsWith(QChar(0x2026)));
        QCOMPARE(pane->toolTip(), reason);
        QVERIFY(pane->fontMetrics().horizontalAdvance(pane->text()) <=
                pane->contentsRect().width());
        // A wider window shows more of it.
        const int shownBefore = pane->text().size();
        Frame()->resize(1400, 570);
        QTRY_VERIFY(pane->text().size() > shownBefore);

        // The pointer passes a tool button: its prompt covers the pane for a
        // while, then the reason is back.
        QToolButton* button = ToolButton(ID_FILE_NEW);
        QVERIFY(button);
        QTest::mouseMove(button);
        QTRY_COMPARE(Bar()->currentMessage(), Frame()->CommandAction(ID_FILE_NEW)->statusTip());
        QVERIFY(!pane->isVisible());
        QTest::mouseMove(Frame()->TxView()->viewport());
        QTRY_COMPARE(Bar()->currentMessage(), QString());
        QCOMPARE(Bar()->MessageText(), reason);
        QTRY_VERIFY(pane->isVisible());
        QCOMPARE(pane->toolTip().isEmpty(), !pane->IsCut());

        // The next port action replaces it.
        Pick(0);
        QVERIFY(Bar()->MessageText() != reason);
        QVERIFY(pane->toolTip().isEmpty());
    }
};

QTEST_MAIN(FrameFeedbackTest)
#include "FrameFeedbackTest.moc"
