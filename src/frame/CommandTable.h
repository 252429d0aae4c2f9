#pragma once
// The one command table of the main window: command id -> QAction, and the
// routing of commands and state requests along the chain of command targets.
//
// Routing order, for a command and for a state request alike: the active view,
// the document, the frame, the application, then the other views in the order
// they were added (RouteCmdToAllViews). So a command that only the view without
// the focus handles still runs, and its button follows that view's update
// handler.
//
// States are refreshed as the framework always did: when the event loop goes
// idle after an input event, a posted call or RequestIdleUpdate() (a zero-time
// single-shot timer, never a running one), and for the items of a menu right
// before it opens. What the operator does is answered at the next idle time;
// what happens by itself (posted calls, text a worker appends) is coalesced:
// such a refresh comes no sooner than kMinGapMs after the previous one, so a
// line that keeps data flowing costs a few refreshes a second, not one per
// update. Execute() refuses a command whose state is disabled, as a
// disabled menu item or button cannot be chosen either; nothing here fails in
// any other way.
//
// Targets are not owned. A view is removed automatically when its widget is
// destroyed; the other targets must be unset (nullptr) before they go away.

#include "ui/CmdUI.h"
#include "ui/CommandTarget.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <map>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace ruvo {

class CommandTable : public QObject {
    Q_OBJECT
public:
    explicit CommandTable(QObject* parent = nullptr);
    ~CommandTable() override;

    // The action of a command, created on the first call. menuText is the
    // menu caption ('&' mnemonic, a '\t' before the accelerator text shown);
    // prompt is "status bar prompt\ntool tip" (without '\n': no tool tip). A
    // later call for the same id returns the existing action unchanged.
    QAction* AddCommand(int id, const QString& menuText, const QString& prompt = {});
    QAction* Action(int id) const; // nullptr for an unknown id
    std::vector<int> CommandIds() const;
    // The command id an action of this table stands for, -1 for any other.
    static int CommandIdOf(const QAction* action);

    // The fixed links of the chain (nullptr: none).
    void SetDocumentTarget(CommandTarget* target) { m_document = target; }
    void SetFrameTarget(CommandTarget* target) { m_frame = target; }
    void SetAppTarget(CommandTarget* target) { m_app = target; }

    // Views, in the document's order. The widget's focus makes a view the
    // active one; the first view added is active until another takes focus.
    void AddView(CommandTarget* view, QWidget* widget);
    void RemoveView(CommandTarget* view);
    void SetActiveView(CommandTarget* view);
    CommandTarget* ActiveView() const;
    QWidget* ActiveViewWidget() const;
    QWidget* ViewWidget(CommandTarget* view) const;
    std::vector<CommandTarget*> Views() const;

    // The whole chain; true when a target handled it.
    bool RouteCommand(int id);
    bool RouteUpdate(int id, CmdUI& ui);
    // The views other than the given active one, in order; the first that
    // handles the command ends the walk.
    bool RouteCmdToAllViews(CommandTarget* activeView, int id);
    bool RouteUpdateToAllViews(CommandTarget* activeView, int id, CmdUI& ui);

    // The command's state as its update routing decides it now.
    bool IsCommandEnabled(int id);
    // Runs the command unless it is disabled (or the table is suspended);
    // true when a handler ran. States are refreshed at the next idle time.
    bool Execute(int id);
    // Execute(id) once the event loop gets to it, like a posted WM_COMMAND.
    void PostCommand(int id);

    // Runs the update routing of one command, of all commands, of a menu's items.
    void UpdateCommand(int id);
    void UpdateAll();
    void UpdateMenu(QMenu* menu);
    // Refreshes the menu's items every time before it opens.
    void WatchMenu(QMenu* menu);
    // The shortest time between two refreshes that nothing the operator did asked for.
    static constexpr int kMinGapMs = 250;

    // Refresh all states once the event loop is idle again, but no sooner than
    // kMinGapMs after the last refresh.
    void RequestIdleUpdate();
    // Refresh all states as soon as the event loop is idle (operator's input).
    void RequestPromptUpdate();
    // True while a refresh waits for the event loop to go idle.
    bool IsIdleUpdatePending() const { return m_idleTimer.isActive(); }
    // How long until that refresh, in ms (-1: none pending).
    int IdleUpdateDelayMs() const {
        return m_idleTimer.isActive() ? m_idleTimer.remainingTime() : -1;
    }

    // While suspended no command runs and no state is refreshed (used while
    // the main window is closing and its parts go away).
    void SetSuspended(bool suspended) { m_suspended = suspended; }

signals:
    // Emitted after every refresh of all states (UpdateAll), so that panes
    // that are no commands (the status bar's key indicators) refresh with them.
    void statesUpdated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ViewEntry {
        CommandTarget* target;
        QPointer<QWidget> widget;
    };

    void ApplyState(QAction* action, const CmdUI& ui, bool decided);
    void OnFocusChanged(QWidget* now);
    // 0: not at all, 1: coalesced (RequestIdleUpdate), 2: prompt.
    static int ArmsIdleUpdate(int eventType);

    std::map<int, QAction*> m_actions;
    std::vector<ViewEntry> m_views;
    CommandTarget* m_activeView = nullptr;
    CommandTarget* m_document = nullptr;
    CommandTarget* m_frame = nullptr;
    CommandTarget* m_app = nullptr;
    QTimer m_idleTimer;
    QElapsedTimer m_sinceUpdate; // since the last UpdateAll (invalid: never)
    bool m_updating = false;
    bool m_suspended = false;
};

} // namespace ruvo
