/*
 * Turns a message request into a QMessageBox and the button pressed into a MsgResult. Show
 * compares the calling thread with the one this object lives in and either runs the box directly
 * or hands the request over; in both cases ShowOnUiThread builds and runs it. Caption and text
 * arrive as CP932 bytes and are decoded on the way. A call from a worker needs an event loop
 * running on this object's thread, or it does not return.
 */
#include "ui/QtMessageBoxService.h"

#include "ui/Cp932Codec.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

namespace ruvo {

namespace {

QMessageBox::Icon ToQtIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Stop:
        return QMessageBox::Critical;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

QtMessageBoxService::QtMessageBoxService(QObject* parent) : QObject(parent) {}

MsgResult QtMessageBoxService::Show(const MessageRequest& request) {
    if (QThread::currentThread() == thread()) {
        return ShowOnUiThread(request);
    }
    MsgResult result = MsgResult::Ok;
    // The lambda may hold references to this stack frame because the blocking connection returns
    // only after it has run. On the object's own thread this connection type would deadlock, hence
    // the direct call above.
    QMetaObject::invokeMethod(
        this, [this, &request, &result] { result = ShowOnUiThread(request); },
        Qt::BlockingQueuedConnection);
    return result;
}

MsgResult QtMessageBoxService::ShowOnUiThread(const MessageRequest& request) {
    QMessageBox box(request.systemModal ? nullptr : m_owner);
    box.setWindowTitle(request.caption.empty() ? QStringLiteral("Ruvo")
                                               : cp932::ToQString(request.caption));
    box.setText(cp932::ToQString(request.text));
    box.setIcon(ToQtIcon(request.icon));
    if (request.buttons == MsgButtons::OkCancel) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    } else if (request.buttons == MsgButtons::YesNoCancel) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // The texts can be set only after setStandardButtons, since button() gives null for a
        // button the box does not have.
        box.setDefaultButton(QMessageBox::Yes);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("はい(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("いいえ(&N)"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("ｷｬﾝｾﾙ"));
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    if (request.systemModal) {
        box.setWindowModality(Qt::ApplicationModal);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    // exec() runs a nested event loop, so other UI events, a further Show among them, can be
    // handled while this box is open.
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return MsgResult::Cancel;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    default:
        // Escape or the close box of a box without Cancel.
        return request.buttons == MsgButtons::YesNoCancel ? MsgResult::Cancel : MsgResult::Ok;
    }
}

} // namespace ruvo
