/*
 * Turns a left-button double click into the doubleClicked signal and leaves double clicks of other
 * buttons to QLabel.
 */
#include "frame/StatusLineLabel.h"

#include <QMouseEvent>

namespace ruvo {

StatusLineLabel::StatusLineLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void StatusLineLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        event->accept();
        emit doubleClicked();
        return;
    }
    QLabel::mouseDoubleClickEvent(event);
}

} // namespace ruvo
