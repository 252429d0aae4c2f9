#pragma once
// The message-box service of the running program: a QMessageBox on the UI thread.
// A call from a worker thread is carried to the UI thread and blocks only the
// worker until the operator has dismissed the box.

#include "base/MessageBoxService.h"

#include <QObject>

class QWidget;

namespace ruvo {

class QtMessageBoxService : public QObject, public MessageBoxService {
    Q_OBJECT
public:
    explicit QtMessageBoxService(QObject* parent = nullptr);
    MsgResult Show(const MessageRequest& request) override;

    // The window that owns boxes that are not system modal (the main frame).
    void SetOwner(QWidget* owner) { m_owner = owner; }

private:
    MsgResult ShowOnUiThread(const MessageRequest& request);
    QWidget* m_owner = nullptr;
};

} // namespace ruvo
