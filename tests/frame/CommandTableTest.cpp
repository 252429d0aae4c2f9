// The command table on its own: routing order along the chain of targets,
// refusal of disabled commands, prompts, idle-time and menu-time state updates,
// and the active view following the focus.

#include "frame/CommandTable.h"
#include "ui/CommandMap.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <string>
#include <vector>

using namespace ruvo;

namespace {

constexpr int kCmd = 4711;

// A link of the chain that records what reached it.
struct Probe {
    std::string name;
    std::vector<std::string>* log;
    CommandMap map;

    Probe(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
    void Handle(int id, bool enabled = true) {
        map.On(id, [this] { log->push_back(name); });
        map.OnUpdate(id, [enabled](CmdUI& ui) { ui.Enable(enabled); });
    }
};

} // namespace

class CommandTableTest : public QObject {
    Q_OBJECT

private slots:
    void routesAlongTheChainInOrder_data();
    void routesAlongTheChainInOrder();
    void refusesDisabledAndUnhandledCommands();
    void inactiveViewDecidesStateWhenOnlyItHandles();
    void splitsPromptIntoStatusTipAndToolTip();
    void updatesStatesWhenIdleAfterAnEvent();
    void coalescesRefreshesWhileCallsKeepComing();
    void updatesMenuItemsBeforeTheMenuOpens();
    void activeViewFollowsFocus();
};

void CommandTableTest::routesAlongTheChainInOrder_data() {
    QTest::addColumn<QStringList>("handlers");
    QTest::addColumn<QString>("expected");
    QTest::newRow("active view first")
        << QStringList{"view1", "doc", "frame", "app", "view2"} << "view1";
    QTest::newRow("document before frame") << QStringList{"doc", "frame", "app", "view2"} << "doc";
    QTest::newRow("frame before app") << QStringList{"frame", "app", "view2"} << "frame";
    QTest::newRow("app before other views") << QStringList{"app", "view2"} << "app";
    QTest::newRow("other view last") << QStringList{"view2"} << "view2";
}

void CommandTableTest::routesAlongTheChainInOrder() {
    QFETCH(QStringList, handlers);
    QFETCH(QString, expected);
    std::vector<std::string> log;
    Probe view1("view1", &log), view2("view2", &log), doc("doc", &log), frame("frame", &log),
        app("app", &log);
    for (Probe* p : {&view1, &view2, &doc, &frame, &app})
        if (handlers.contains(QString::fromStdString(p->name)))
            p->Handle(kCmd);
    QWidget w1, w2;
    CommandTable table;
    table.AddCommand(kCmd, "Item");
    table.AddView(&view1.map, &w1);
    table.AddView(&view2.map, &w2);
    table.SetDocumentTarget(&doc.map);
    table.SetFrameTarget(&frame.map);
    table.SetAppTarget(&app.map);
    QCOMPARE(table.ActiveView(), &view1.map);

    QVERIFY(table.Execute(kCmd));
    QCOMPARE(log, std::vector<std::string>{expected.toStdString()});
}

void CommandTableTest::refusesDisabledAndUnhandledCommands() {
    std::vector<std::string> log;
    Probe frame("frame", &log);
    frame.Handle(kCmd, /*enabled=*/false);
    CommandTable table;
    QAction* handled = table.AddCommand(kCmd, "Disabled");
    QAction* orphan = table.AddCommand(kCmd + 1, "Nobody");
    table.SetFrameTarget(&frame.map);

    QVERIFY(!table.Execute(kCmd));
    QVERIFY(!table.Execute(kCmd + 1));
    QVERIFY(log.empty());
    table.UpdateAll();
    QVERIFY(!handled->isEnabled());
    QVERIFY(!orphan->isEnabled());

    // A handler without update handler is enabled.
    frame.map.OnUpdate(kCmd, nullptr);
    table.UpdateAll();
    QVERIFY(handled->isEnabled());
    handled->trigger();
    QCOMPARE(log, std::vector<std::string>{"frame"});
}

void CommandTableTest::inactiveViewDecidesStateWhenOnlyItHandles() {
    std::vector<std::string> log;
    Probe active("active", &log), other("other", &log);
    bool otherEnables = false;
    other.map.On(kCmd, [&] { log.push_back("other"); });
    other.map.OnUpdate(kCmd, [&](CmdUI& ui) { ui.Enable(otherEnables); });
    QWidget w1, w2;
    CommandTable table;
    QAction* action = table.AddCommand(kCmd, "Other view's command");
    table.AddView(&active.map, &w1);
    table.AddView(&other.map, &w2);

    table.UpdateAll();
    QVERIFY(!action->isEnabled());
    QVERIFY(!table.Execute(kCmd));
    otherEnables = true;
    table.UpdateAll();
    QVERIFY(action->isEnabled());
    QVERIFY(table.Execute(kCmd));
    QCOMPARE(log, std::vector<std::string>{"other"});
    // The walk over the other views skips the active one.
    active.Handle(kCmd + 1);
    QVERIFY(!table.RouteCmdToAllViews(&active.map, kCmd + 1));
}

void CommandTableTest::splitsPromptIntoStatusTipAndToolTip() {
    CommandTable table;
    QAction* both = table.AddCommand(1, "&Both\tCtrl+B", "status part\ntip part");
    QCOMPARE(both->text(), QString("&Both\tCtrl+B"));
    QCOMPARE(both->statusTip(), QString("status part"));
    QCOMPARE(both->toolTip(), QString("tip part"));
    QAction* statusOnly = table.AddCommand(2, "Status only", "just a prompt");
    QCOMPARE(statusOnly->statusTip(), QString("just a prompt"));
    QAction* barOnly = table.AddCommand(3, QString(), "prompt\nbutton tip");
    QCOMPARE(barOnly->text(), QString("button tip"));
    // A second registration leaves the first action as it is.
    QCOMPARE(table.AddCommand(1, "Other", "x\ny"), both);
    QCOMPARE(both->toolTip(), QString("tip part"));
    QCOMPARE(CommandTable::CommandIdOf(both), 1);
    QCOMPARE(CommandTable::CommandIdOf(nullptr), -1);
}

void CommandTableTest::updatesStatesWhenIdleAfterAnEvent() {
    std::vector<std::string> log;
    Probe frame("frame", &log);
    bool enabled = false;
    int updates = 0;
    frame.map.On(kCmd, [] {});
    frame.map.OnUpdate(kCmd, [&](CmdUI& ui) {
        ++updates;
        ui.Enable(enabled);
    });
    CommandTable table;
    QAction* action = table.AddCommand(kCmd, "Item");
    table.SetFrameTarget(&frame.map);
    table.UpdateAll();
    QVERIFY(!action->isEnabled());

    enabled = true;
    // An input event reaching any widget arms the idle refresh.
    QWidget widget;
    widget.show();
    QTest::keyClick(&widget, Qt::Key_A);
    QTRY_VERIFY_WITH_TIMEOUT(action->isEnabled(), 5000);

    // Once idle, nothing refreshes again by itself: no running timer.
    QTRY_VERIFY(!table.IsIdleUpdatePending());
    const int settled = updates;
    QCoreApplication::processEvents();
    QVERIFY(!table.IsIdleUpdatePending());
    QCOMPARE(updates, settled);
}

// Posted calls (a worker's display updates) arm a refresh no sooner than
// kMinGapMs after the last one; the operator's input arms it at once.
void CommandTableTest::coalescesRefreshesWhileCallsKeepComing() {
    std::vector<std::string> log;
    Probe frame("frame", &log);
    int updates = 0;
    frame.map.On(kCmd, [] {});
    frame.map.OnUpdate(kCmd, [&](CmdUI& ui) {
        ++updates;
        ui.Enable(true);
    });
    CommandTable table;
    table.AddCommand(kCmd, "Item");
    table.SetFrameTarget(&frame.map);

    QElapsedTimer clock;
    clock.start();
    table.UpdateAll();
    const int first = updates;
    for (int i = 0; i < 200; ++i) {
        QMetaObject::invokeMethod(
            &table, [] {}, Qt::QueuedConnection);
        QCoreApplication::processEvents();
    }
    // However slowly that ran, at most one refresh per gap it lasted.
    const qint64 gaps = clock.elapsed() / CommandTable::kMinGapMs;
    QVERIFY(updates - first <= gaps + 1);
    QTRY_VERIFY(!table.IsIdleUpdatePending());
    QVERIFY(updates > first); // the calls were followed by a refresh in the end

    // Input right after a refresh is answered at once.
    table.UpdateAll();
    QWidget widget;
    widget.show();
    QTest::keyClick(&widget, Qt::Key_A);
    QVERIFY(table.IsIdleUpdatePending());
    QCOMPARE(table.IdleUpdateDelayMs(), 0);
}

void CommandTableTest::updatesMenuItemsBeforeTheMenuOpens() {
    std::vector<std::string> log;
    Probe frame("frame", &log);
    bool checked = false;
    frame.map.On(kCmd, [] {});
    frame.map.OnUpdate(kCmd, [&](CmdUI& ui) {
        ui.SetCheck(checked);
        ui.SetText(checked ? "On" : "Off");
    });
    CommandTable table;
    QAction* action = table.AddCommand(kCmd, "Item");
    action->setCheckable(true);
    table.SetFrameTarget(&frame.map);
    QMenu menu;
    menu.addAction(action);
    table.WatchMenu(&menu);
    table.UpdateAll();
    QCOMPARE(action->text(), QString("Off"));

    checked = true;
    // No event is processed between the change and the opening.
    emit menu.aboutToShow();
    QVERIFY(action->isChecked());
    QCOMPARE(action->text(), QString("On"));
}

void CommandTableTest::activeViewFollowsFocus() {
    std::vector<std::string> log;
    Probe first("first", &log), second("second", &log);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit1 = new QPlainTextEdit;
    auto* edit2 = new QPlainTextEdit;
    layout->addWidget(edit1);
    layout->addWidget(edit2);
    auto* elsewhere = new QLineEdit;
    layout->addWidget(elsewhere);
    CommandTable table;
    table.AddView(&first.map, edit1);
    table.AddView(&second.map, edit2);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    edit2->setFocus();
    QTRY_COMPARE(table.ActiveView(), &second.map);
    QCOMPARE(table.ActiveViewWidget(), edit2);
    // Focus on a widget that is no view leaves the active view as it was.
    elsewhere->setFocus();
    QTRY_VERIFY(elsewhere->hasFocus());
    QCOMPARE(table.ActiveView(), &second.map);
    // A destroyed view leaves the chain.
    delete edit2;
    QCOMPARE(table.ActiveView(), &first.map);
    QCOMPARE(table.Views().size(), size_t(1));
}

QTEST_MAIN(CommandTableTest)
#include "CommandTableTest.moc"
