#include "frame/PortSelection.h"

#include "base/BeepService.h"
#include "base/Cp932.h"
#include "base/MessageBoxService.h"
#include "frame/ComParamBar.h"
#include "frame/PortListDelegate.h"
#include "frame/PortStatusText.h"
#include "port/ComPort.h"
#include "port/PortMap.h"
#include "receive/CommChannel.h"
#include "ui/Cp932Codec.h"
#include "ui/FrameAccess.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QStatusTipEvent>

#include <cerrno>
#include <sys/stat.h>

namespace ruvo {

namespace {

// Index -1, a combo box without a selection, becomes 0 after the plus 1 and is refused here.
bool IsPortNumber(int n) {
    return n >= 1 && n <= COM_PORT_MAX;
}

// One device under two names: the same text (a server's port), or the same
// file behind links.
bool SameDevice(const std::string& a, const std::string& b) {
    if (a == b) {
        return true;
    }
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The other COM number of ours that has the device open; 0 for none.
WORD PortHolding(const std::string& device, WORD except) {
    for (WORD k = 1; k <= COM_PORT_MAX; ++k) {
        const CComPort& port = GetComPort(k);
        if (k != except && port.IsOpen() && SameDevice(port.DevicePath(), device)) {
            return k;
        }
    }
    return 0;
}

// The status bar of the window the widget sits in, nullptr when it has none.
QStatusBar* StatusBarOf(QWidget* widget) {
    auto* window = qobject_cast<QMainWindow*>(widget->window());
    // QMainWindow::statusBar() would create a missing bar; this lookup only finds an existing one,
    // and not one nested in a child widget.
    return window ? window->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// The fly-by prompt of a widget is shown only when the pointer comes to it; a
// prompt that changes meanwhile (a pick with the mouse names another device)
// is put on the bar at once instead of when the pointer next moves.
void RefreshShownPrompt(QWidget* widget, const QString& previous) {
    if (widget->statusTip() == previous) {
        return;
    }
    QStatusBar* bar = StatusBarOf(widget);
    // A bar without a message returns an empty string, which would match an empty previous prompt,
    // so that case is excluded first.
    const bool shown = bar && !previous.isEmpty() && bar->currentMessage() == previous;
    if (shown || widget->underMouse()) {
        QStatusTipEvent tip(widget->statusTip());
        QCoreApplication::sendEvent(widget, &tip);
    }
}

} // namespace

PortSelection::PortSelection(CComParamBar* bar, QObject* parent)
    : QObject(parent), m_bar(bar), m_mainPrompt(bar->MainPortCombo()->statusTip()),
      m_mainTip(bar->MainPortCombo()->toolTip()), m_subPrompt(bar->SubPortCombo()->statusTip()),
      m_subTip(bar->SubPortCombo()->toolTip()) {
    connect(bar->MainPortCombo(), &QComboBox::activated, this, &PortSelection::OnMainPortSelChange);
    connect(bar->SubPortCombo(), &QComboBox::activated, this, &PortSelection::OnSubPortSelChange);
    UpdateDeviceTips();
}

PortSelection::~PortSelection() = default;

void PortSelection::SetMainPortNo(int n) {
    if (!IsPortNumber(n)) {
        AppMessageBox(Cp932(u8" ポート　No　が　不正です　!!"));
        return;
    }
    m_nMainPort = static_cast<WORD>(n);
}

void PortSelection::SetSubPortNo(int n) {
    if (!IsPortNumber(n)) {
        AppMessageBox(Cp932(u8" ポート　No　が　不正です　!!"));
        return;
    }
    m_nSubPort = static_cast<WORD>(n);
}

void PortSelection::SelectMainPort(int n) {
    const WORD port = static_cast<WORD>(IsPortNumber(n) ? n : 1);
    m_bar->MainPortCombo()->setCurrentIndex(port - 1);
    OpenWithReason(port, false);
    m_bar->ParamStatusLabel()->setText(cp932::ToQString(GetComPort(port).GetParamText()));
}

void PortSelection::OnMainPortSelChange(int index) {
    RunPick(Selector::Main, index);
}

void PortSelection::OnSubPortSelChange(int index) {
    RunPick(Selector::Sub, index);
}

void PortSelection::RunPick(Selector selector, int index) {
    if (m_bInPick) {
        // Only the newest pick of a selector counts; it goes behind the others.
        std::erase_if(m_pendingPicks,
                      [selector](const auto& pick) { return pick.first == selector; });
        m_pendingPicks.emplace_back(selector, index);
        return;
    }
    m_bInPick = true;
    HandlePick(selector, index);
    while (!m_pendingPicks.empty()) {
        const auto [next, nextIndex] = m_pendingPicks.front();
        m_pendingPicks.erase(m_pendingPicks.begin());
        HandlePick(next, nextIndex);
    }
    m_bInPick = false;
}

void PortSelection::HandlePick(Selector selector, int index) {
    if (selector == Selector::Main) {
        MainPortSelChange(index);
    } else {
        SubPortSelChange(index);
    }
}

void PortSelection::MainPortSelChange(int index) {
    const int n = index + 1;
    if (!IsPortNumber(n)) {
        return;
    }
    FrameAccess* frame = GetFrameAccess();
    if (frame && frame->IsLineMonitor() && n == m_nSubPort) {
        m_bar->MainPortCombo()->setCurrentIndex(m_nMainPort - 1);
        AppMessageBox(Cp932(u8"サブポートが使用しています。　！！　"));
        return;
    }
    GetComPort(m_nMainPort).Close();
    m_nMainPort = static_cast<WORD>(n);
    SetMainComNo(m_nMainPort);
    OpenWithReason(m_nMainPort, true);
    UpdateStatusLine();
}

void PortSelection::SubPortSelChange(int index) {
    const int n = index + 1;
    if (!IsPortNumber(n)) {
        return;
    }
    if (n == m_nMainPort) {
        m_bar->SubPortCombo()->setCurrentIndex(m_nSubPort - 1);
        AppMessageBox(Cp932(u8"メインポートが使用しています。　！！　"));
        return;
    }
    // With equal global numbers the sub port object is the main port: it stays open.
    if (GetSubComNo() != GetMainComNo()) {
        GetComPort(m_nSubPort).Close();
    }
    m_nSubPort = static_cast<WORD>(n);
    SetSubComNo(m_nSubPort);
    if (!OpenSubPort(m_nSubPort)) {
        return;
    }
    m_nPickedSubPort = m_nSubPort;
    CCommChannel& main = GetMainChannel();
    CCommChannel& sub = GetSubChannel();
    main.SetRun(0);
    main.WaitCommThread();
    sub.SetRun(0);
    sub.WaitCommThread();
    main.StartLineMonitorMain();
    sub.StartLineMonitorSub();
}

bool PortSelection::OpenSubPort(WORD n) {
    if (!OpenWithReason(n, true)) {
        SetSubLabel(QStringLiteral("XXXXXX"));
        return false;
    }
    CComPort& sub = GetComPort(n);
    sub.CopySettings(GetComPort(m_nMainPort));
    sub.SetState();
    sub.SetTimeouts();
    SetSubLabel(QStringLiteral("Sub Port"));
    return true;
}

bool PortSelection::OnCommParam() {
    CComPort& main = GetComPort(m_nMainPort);
    FrameAccess* frame = GetFrameAccess();
    if (!main.ConfigDialog()) {
        return false;
    }
    UpdateStatusLine();
    if (!frame || !frame->IsLineMonitor()) {
        return true;
    }
    CComPort& sub = GetComPort(GetSubComNo());
    if (!sub.IsOpen()) {
        AppMessageBox(Cp932(u8"サブポートが有効ではありません　！！　\t\t\t\t\r\n"
                            u8"ポートの設定をしてください"));
        return true;
    }
    sub.CopySettings(main);
    sub.SetState();
    sub.SetTimeouts();
    return true;
}

void PortSelection::UpdateStatusLine() {
    m_bar->ParamStatusLabel()->setText(cp932::ToQString(GetComPort(m_nMainPort).GetParamText()));
}

void PortSelection::UpdateDeviceTips() {
    const PortMap& map = GetPortMap();
    for (QComboBox* combo : {m_bar->MainPortCombo(), m_bar->SubPortCombo()}) {
        for (int i = 0; i < combo->count() && i < COM_PORT_MAX; ++i) {
            const WORD n = static_cast<WORD>(i + 1);
            const QString device = QString::fromStdString(map.Describe(n));
            combo->setItemData(i, device, Qt::ToolTipRole);
            combo->setItemData(i, device, Qt::StatusTipRole);
            combo->setItemData(i, ListedDevice(map.DevicePath(n)), PortListDelegate::DeviceRole);
        }
        if (auto* list = qobject_cast<PortListDelegate*>(combo->view()->itemDelegate())) {
            list->FitList();
        }
    }
    // The fixed prompt of a selector stays; the device of its current entry
    // follows it.
    auto tipOfCurrent = [&map](QComboBox* combo, const QString& prompt, const QString& tip) {
        const QString device =
            QString::fromStdString(map.Describe(static_cast<WORD>(combo->currentIndex() + 1)));
        const QString shown = combo->statusTip();
        combo->setStatusTip(prompt.isEmpty() ? device : prompt + QStringLiteral("  -  ") + device);
        combo->setToolTip(tip.isEmpty() ? device : tip + QLatin1Char('\n') + device);
        RefreshShownPrompt(combo, shown);
    };
    tipOfCurrent(m_bar->MainPortCombo(), m_mainPrompt, m_mainTip);
    tipOfCurrent(m_bar->SubPortCombo(), m_subPrompt, m_subTip);
}

QString PortSelection::ListedDevice(const std::string& path, const std::string& byIdDir) {
    // A device with a stable name is listed by that name; the name's folder
    // is the same for all of them.
    const std::string stable = StableDevicePath(path, byIdDir);
    const std::string folder = byIdDir + "/";
    if (stable != path && stable.rfind(folder, 0) == 0) {
        return QString::fromStdString(stable.substr(folder.size()));
    }
    return QString::fromStdString(path);
}

std::string PortSelection::FailureReason(WORD n, bool wasOpen) {
    const CComPort& port = GetComPort(n);
    PortStatusText::OpenFailure failure;
    failure.port = n;
    failure.wasOpen = wasOpen;
    failure.device = port.DevicePath();
    // The open's own reason: the port's threads may have failed on the closed
    // port just before it or while its message box was up.
    failure.error = port.LastOpenError();
    if (failure.error.err == EBUSY) {
        failure.holder = PortHolding(failure.device, n);
    } else if (failure.error.err == EACCES || failure.error.err == EPERM) {
        failure.group = PermissionGroup(failure.device);
    }
    return PortStatusText::Failed(failure);
}

bool PortSelection::OpenWithReason(WORD n, bool beep) {
    CComPort& port = GetComPort(n);
    const bool wasOpen = port.IsOpen();
    const bool opened = port.Open(n);
    if (!opened && beep) {
        Beep(kBeepFreq, kBeepMs);
    }
    // The fixed box (if any) has been dismissed by now; the reason follows it,
    // and so does a line setting the device would not take.
    const std::string reason = FailureReason(n, !opened && wasOpen);
    if (!reason.empty()) {
        ShowStatus(reason);
    } else if (m_bReasonShown) {
        // The reason belonged to the last attempt; this one went well.
        if (FrameAccess* frame = GetFrameAccess()) {
            frame->SetStatusText(Cp932(u8"ﾚﾃﾞｨ"));
        }
    }
    m_bReasonShown = !reason.empty();
    UpdateDeviceTips();
    return opened;
}

void PortSelection::SetSubLabel(const QString& text) {
    m_bar->SubPortLabel()->setText(text);
}

void PortSelection::ShowStatus(const std::string& textUtf8) {
    if (FrameAccess* frame = GetFrameAccess()) {
        frame->SetStatusText(Utf8ToCp932(textUtf8));
    }
}

} // namespace ruvo
