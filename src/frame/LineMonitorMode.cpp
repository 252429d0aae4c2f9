#include "frame/LineMonitorMode.h"

#include "base/BeepService.h"
#include "base/Cp932.h"
#include "base/MessageBoxService.h"
#include "frame/CaptureControl.h"
#include "frame/FrameToolBar.h"
#include "frame/MainFrame.h"
#include "frame/PortSelection.h"
#include "port/ComPort.h"
#include "receive/CommChannel.h"
#include "resources/CommandIds.h"
#include "ui/CommandMap.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>

namespace ruvo {

namespace {

bool AskOkCancel(const char8_t* question) {
    // The framework's box for OK and Cancel carries the exclamation icon.
    return AppMessageBox(Cp932(question), MsgIcon::Exclamation, MsgButtons::OkCancel) ==
           MsgResult::Ok;
}

} // namespace

LineMonitorMode::LineMonitorMode(CMainFrame& frame) : m_frame(frame) {}

void LineMonitorMode::Register(CommandMap& map) {
    map.On(ID_LINE_MONITOR, [this] { OnLineMonitor(); });
    map.OnUpdate(ID_LINE_MONITOR, [this](CmdUI& ui) { ui.SetCheck(m_frame.IsLineMonitor()); });
    map.On(ID_DISP_STOP, [this] { OnDispStop(); });
    map.OnUpdate(ID_DISP_STOP, [this](CmdUI& ui) { UpdateDispStop(ui); });
}

bool LineMonitorMode::AskEnter() {
    return AskOkCancel(u8"ラインモニタモードに切替えますか ？　\t\t\t\r\n\r\n"
                       u8"切替えは送信側を止めてから行ってください　");
}

bool LineMonitorMode::AskLeave() {
    return AskOkCancel(u8"ラインモニタモードを終了しますか ？　\t\t\t\r\n\r\n"
                       u8"切替えは送信側を止めてから行ってください　");
}

void LineMonitorMode::OnLineMonitor() {
    if (m_bSwitching) {
        return;
    }
    m_bSwitching = true;
    QAction* button = m_frame.CommandAction(ID_LINE_MONITOR);
    bool go = false;
    if (m_frame.IsLineMonitor()) {
        // A click has just released the button; the menu leaves it pressed.
        button->setChecked(true);
        go = AskLeave();
        if (go) {
            button->setChecked(false);
            m_frame.MainToolBar()->show();
        }
    } else {
        // Unless OK, the state rule releases the button again.
        go = AskEnter();
        if (go) {
            button->setChecked(true);
            m_frame.MainToolBar()->hide();
            m_frame.ClearMainWindow();
            m_frame.ClearSubWindow();
        }
    }
    if (go) {
        // The button's state now is the new mode. It is taken before the waits
        // below, which serve the event loop, and with it the state rules.
        SwitchThreads(button->isChecked());
    }
    m_bSwitching = false;
    m_frame.Commands().RequestIdleUpdate();
}

void LineMonitorMode::SwitchThreads(bool on) {
    for (CCommChannel* channel : {&GetMainChannel(), &GetSubChannel()}) {
        channel->SetRun(0);
        channel->WaitCommThread();
    }
    m_frame.ToggleSignalBar();

    m_frame.SubPortLabel()->setVisible(on);
    m_frame.SubPortCombo()->setVisible(on);
    const PortSelection* ports = m_frame.GetPortSelection();
    const WORD subPort = ports ? ports->GetSubPortNo() : GetSubComNo();
    m_frame.SubPortCombo()->setCurrentIndex(subPort - 1);
    SetSubComNo(subPort);
    if (on) {
        EnterPorts();
    } else {
        LeavePorts();
    }
}

void LineMonitorMode::EnterPorts() {
    // Before the sub port opens, so that a capture records its opening.
    m_frame.Capturing().SetLineMonitor(true);
    const WORD subNo = GetSubComNo();
    CComPort& sub = GetComPort(subNo);
    sub.CopySettings(GetComPort(GetMainComNo()));
    if (PortSelection* ports = m_frame.GetPortSelection()) {
        ports->OpenSubPort(subNo);
    } else {
        const bool opened = sub.Open(subNo) != 0;
        if (!opened) {
            Beep(PortSelection::kBeepFreq, PortSelection::kBeepMs);
        }
        m_frame.SubPortLabel()->setText(opened ? QStringLiteral("Sub Port")
                                               : QStringLiteral("XXXXXX"));
    }
    m_frame.SetLineMonitor(true);
    // Started also when the sub port failed: another sub port can be picked.
    GetMainChannel().StartLineMonitorMain();
    GetSubChannel().StartLineMonitorSub();
}

void LineMonitorMode::LeavePorts() {
    // With equal numbers the sub port's object is the main port: it stays open.
    if (GetSubComNo() != GetMainComNo()) {
        GetComPort(GetSubComNo()).Close();
    }
    // After the sub port has closed (a capture records it) and before the
    // main port's writes are the operator's sends again.
    m_frame.Capturing().SetLineMonitor(false);
    GetMainChannel().StartCommThread();
    m_frame.SetLineMonitor(false);
    // A stop may have closed a main port that held a forwarding write.
    if (PortSelection* ports = m_frame.GetPortSelection()) {
        ports->UpdateStatusLine();
    }
}

void LineMonitorMode::OnDispStop() {
    const bool stop = m_frame.CommandAction(ID_LINE_MONITOR)->isChecked() &&
                      m_frame.CommandAction(ID_DISP_STOP)->isChecked();
    GetMainChannel().SetDispStop(stop ? 1 : 0);
    GetSubChannel().SetDispStop(stop ? 1 : 0);
    FrameToolBar* toolBar = m_frame.MainToolBar();
    toolBar->setVisible(toolBar->isHidden());
}

void LineMonitorMode::UpdateDispStop(CmdUI& ui) {
    const bool on = m_frame.IsLineMonitor();
    ui.Enable(on);
    QAction* button = m_frame.CommandAction(ID_DISP_STOP);
    if (!on) {
        ui.SetCheck(false);
    }
    // A switch under way has set the bars for the new mode while the flag
    // still holds the old one (the flag changes last); the rule runs again
    // once the switch is over.
    if (m_bSwitching) {
        return;
    }
    const bool pressed = on && button->isChecked();
    FrameToolBar* toolBar = m_frame.MainToolBar();
    if (!((pressed || !on) && !toolBar->isHidden())) {
        toolBar->hide();
    }
}

} // namespace ruvo
