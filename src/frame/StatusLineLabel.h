#pragma once
// A static text that reports double clicks, as a static control with click
// notification does: the port status line of the COM parameter bar.

#include <QLabel>

namespace ruvo {

class StatusLineLabel : public QLabel {
    Q_OBJECT
public:
    explicit StatusLineLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace ruvo
