/*
 * Holds one action per command id and connects it to a chain of command targets. A triggered
 * action or a posted command ends in Execute, which asks the chain for the state first and then
 * routes the command along the same chain. Refreshes run the other way: the application-wide event
 * filter arms a single-shot timer, the timer runs UpdateAll, and the answers of the targets are
 * written onto the actions. The active view, which heads the chain, follows the keyboard focus.
 */
#include "frame/CommandTable.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QWidget>

#include <algorithm>

namespace ruvo {

namespace {

const char* const kCommandIdProperty = "ruvoCommandId";

} // namespace

CommandTable::CommandTable(QObject* parent) : QObject(parent) {
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(0);
    connect(&m_idleTimer, &QTimer::timeout, this, &CommandTable::UpdateAll);
    if (qApp) {
        // Installed on the application, the filter sees events for all widgets, so no view or
        // dialog has to report input itself.
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this,
                [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
    }
}

CommandTable::~CommandTable() {
    if (qApp)
        qApp->removeEventFilter(this);
}

QAction* CommandTable::AddCommand(int id, const QString& menuText, const QString& prompt) {
    if (QAction* existing = Action(id))
        return existing;
    auto* action = new QAction(this);
    action->setProperty(kCommandIdProperty, id);
    const qsizetype newline = prompt.indexOf(QLatin1Char('\n'));
    const QString statusTip = newline < 0 ? prompt : prompt.left(newline);
    const QString toolTip = newline < 0 ? QString() : prompt.mid(newline + 1);
    // An empty caption falls back to the tool tip, then to the status tip: prompt "Opens a
    // file\nOpen" gives the text "Open".
    QString text = menuText;
    if (text.isEmpty())
        text = toolTip.isEmpty() ? statusTip : toolTip;
    action->setText(text);
    action->setStatusTip(statusTip);
    if (!toolTip.isEmpty())
        action->setToolTip(toolTip);
    // Disabled until an update decides otherwise: a command nobody handles
    // must never look available.
    action->setEnabled(false);
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    m_actions.emplace(id, action);
    return action;
}

QAction* CommandTable::Action(int id) const {
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

std::vector<int> CommandTable::CommandIds() const {
    std::vector<int> ids;
    ids.reserve(m_actions.size());
    for (const auto& [id, action] : m_actions)
        ids.push_back(id);
    return ids;
}

int CommandTable::CommandIdOf(const QAction* action) {
    if (!action)
        return -1;
    const QVariant value = action->property(kCommandIdProperty);
    return value.isValid() ? value.toInt() : -1;
}

void CommandTable::AddView(CommandTarget* view, QWidget* widget) {
    if (!view)
        return;
    // A view added again is taken out first, so it has one entry, now last in the order and with
    // the new widget. If it was the active one, the first remaining view becomes active.
    RemoveView(view);
    m_views.push_back({view, widget});
    // The view may already be gone when this signal comes; RemoveView only compares the pointer
    // and never calls through it.
    if (widget)
        connect(widget, &QObject::destroyed, this, [this, view] { RemoveView(view); });
    if (!m_activeView)
        m_activeView = view;
}

void CommandTable::RemoveView(CommandTarget* view) {
    auto it = std::find_if(m_views.begin(), m_views.end(),
                           [view](const ViewEntry& e) { return e.target == view; });
    if (it == m_views.end())
        return;
    // Otherwise the end of this widget would later remove the view even if it had been added again
    // with another widget. When the widget itself is being destroyed, the QPointer is already null
    // and there is nothing to disconnect.
    if (it->widget)
        disconnect(it->widget, &QObject::destroyed, this, nullptr);
    m_views.erase(it);
    if (m_activeView == view)
        m_activeView = m_views.empty() ? nullptr : m_views.front().target;
}

void CommandTable::SetActiveView(CommandTarget* view) {
    // Only registered views can become active; an unknown one, or nullptr, leaves the active view
    // as it is.
    auto it = std::find_if(m_views.begin(), m_views.end(),
                           [view](const ViewEntry& e) { return e.target == view; });
    if (it != m_views.end() && m_activeView != view) {
        m_activeView = view;
        RequestIdleUpdate();
    }
}

CommandTarget* CommandTable::ActiveView() const {
    return m_activeView;
}

QWidget* CommandTable::ActiveViewWidget() const {
    return ViewWidget(m_activeView);
}

QWidget* CommandTable::ViewWidget(CommandTarget* view) const {
    for (const ViewEntry& e : m_views)
        if (e.target == view)
            return e.widget;
    return nullptr;
}

std::vector<CommandTarget*> CommandTable::Views() const {
    std::vector<CommandTarget*> views;
    for (const ViewEntry& e : m_views)
        views.push_back(e.target);
    return views;
}

bool CommandTable::RouteCommand(int id) {
    // The four pointers are copied before the walk, so a handler that moves the focus does not
    // change the order halfway. A target that returns false passes the command on.
    for (CommandTarget* target : {m_activeView, m_document, m_frame, m_app})
        if (target && target->OnCmdMsg(id))
            return true;
    return RouteCmdToAllViews(m_activeView, id);
}

bool CommandTable::RouteUpdate(int id, CmdUI& ui) {
    for (CommandTarget* target : {m_activeView, m_document, m_frame, m_app})
        if (target && target->OnUpdateCmd(id, ui))
            return true;
    return RouteUpdateToAllViews(m_activeView, id, ui);
}

bool CommandTable::RouteCmdToAllViews(CommandTarget* activeView, int id) {
    // A copy: a handler may add or remove views.
    const std::vector<CommandTarget*> views = Views();
    for (CommandTarget* view : views)
        if (view != activeView && view->OnCmdMsg(id))
            return true;
    return false;
}

bool CommandTable::RouteUpdateToAllViews(CommandTarget* activeView, int id, CmdUI& ui) {
    const std::vector<CommandTarget*> views = Views();
    for (CommandTarget* view : views)
        if (view != activeView && view->OnUpdateCmd(id, ui))
            return true;
    return false;
}

// No handler in the chain means disabled; a handler that answers without setting an enabled state
// means enabled.
bool CommandTable::IsCommandEnabled(int id) {
    CmdUI ui(id);
    if (!RouteUpdate(id, ui))
        return false;
    return ui.Enabled().value_or(true);
}

bool CommandTable::Execute(int id) {
    if (m_suspended)
        return false;
    bool ran = false;
    // The state is asked for now instead of read from the action, which may lag behind until the
    // next refresh.
    if (IsCommandEnabled(id))
        ran = RouteCommand(id);
    // Also after a refused command: a checkable button has toggled itself
    // on the click and must show the true state again.
    RequestIdleUpdate();
    return ran;
}

void CommandTable::PostCommand(int id) {
    // Queued with this table as context, so the call is dropped if the table is destroyed first.
    // The state is judged when the command runs, not when it is posted.
    QMetaObject::invokeMethod(
        this, [this, id] { Execute(id); }, Qt::QueuedConnection);
}

void CommandTable::UpdateCommand(int id) {
    QAction* action = Action(id);
    if (!action || m_suspended)
        return;
    CmdUI ui(id);
    const bool decided = RouteUpdate(id, ui);
    // The handlers may have removed commands; look the action up again.
    if (QAction* now = Action(id))
        ApplyState(now, ui, decided);
}

void CommandTable::UpdateAll() {
    if (m_updating || m_suspended)
        return;
    // While set, a nested refresh returns at once and the event filter arms nothing, so events
    // caused by the refresh itself do not start another.
    m_updating = true;
    // Taken at the start, so the gap to the next coalesced refresh also covers the time this one
    // takes.
    m_sinceUpdate.start();
    // Walks a copy of the ids, since a handler may add or remove commands meanwhile.
    for (int id : CommandIds())
        UpdateCommand(id);
    m_updating = false;
    emit statesUpdated();
}

void CommandTable::UpdateMenu(QMenu* menu) {
    if (!menu)
        return;
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        const int id = CommandIdOf(action);
        // Skips separators, submenus and other actions that do not belong to this table.
        if (id >= 0 && Action(id) == action)
            UpdateCommand(id);
    }
}

void CommandTable::WatchMenu(QMenu* menu) {
    if (!menu)
        return;
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
}

void CommandTable::RequestIdleUpdate() {
    // With the last refresh 100 ms ago the wait is 250 - 100 = 150 ms; after 250 ms or more, or
    // with no refresh yet, it is 0.
    const qint64 since = m_sinceUpdate.isValid() ? m_sinceUpdate.elapsed() : kMinGapMs;
    const int wait = static_cast<int>(std::max<qint64>(0, kMinGapMs - since));
    // A refresh due no later than this one is kept. Restarting it on every request could push it
    // back for as long as requests keep coming.
    if (m_idleTimer.isActive() && m_idleTimer.remainingTime() <= wait)
        return;
    m_idleTimer.start(wait);
}

void CommandTable::RequestPromptUpdate() {
    // Brings a coalesced refresh that is still waiting forward to the next idle time; one already
    // due is left alone.
    if (!m_idleTimer.isActive() || m_idleTimer.remainingTime() > 0)
        m_idleTimer.start(0);
}

void CommandTable::ApplyState(QAction* action, const CmdUI& ui, bool decided) {
    // Enabled is written every time, while a check mark or text that no handler set keeps its last
    // value on the action.
    action->setEnabled(decided && ui.Enabled().value_or(true));
    if (ui.Checked()) {
        if (!action->isCheckable())
            action->setCheckable(true);
        action->setChecked(*ui.Checked());
    }
    if (ui.Text() && action->text() != *ui.Text())
        action->setText(*ui.Text());
}

void CommandTable::OnFocusChanged(QWidget* now) {
    // Climbs from the focused widget through its parents, so focus on a control inside a view
    // activates that view. It stops at the window, so a dialog does not activate a view that is
    // its parent. When focus is lost altogether (now is null), the active view stays.
    for (QWidget* w = now; w; w = w->parentWidget()) {
        for (const ViewEntry& e : m_views) {
            if (e.widget == w) {
                SetActiveView(e.target);
                return;
            }
        }
        if (w->isWindow())
            return;
    }
}

int CommandTable::ArmsIdleUpdate(int eventType) {
    // The events after which the framework refreshed its command states: the
    // operator's input, focus and activation changes (promptly), and calls
    // posted from workers or other code (coalesced). Paint, timer and layout
    // events are left out, so a refresh never triggers the next one.
    switch (eventType) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::InputMethod:
    case QEvent::Drop:
        return 2;
    case QEvent::MetaCall:
        return 1;
    default:
        // Application-defined events count as posted calls and are coalesced like MetaCall.
        return eventType >= QEvent::User && eventType <= QEvent::MaxUser ? 1 : 0;
    }
}

// Only watches: the base class returns false, so each event still reaches its receiver. It runs
// before the receiver has acted, which is why a refresh is scheduled here and not run.
bool CommandTable::eventFilter(QObject* watched, QEvent* event) {
    if (!m_updating && !m_suspended) {
        const int arms = ArmsIdleUpdate(event->type());
        if (arms == 2)
            RequestPromptUpdate();
        else if (arms == 1)
            RequestIdleUpdate();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ruvo
