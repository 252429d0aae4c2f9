#include "frame/StatusLineLabel.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace ruvo {

StatusLineLabel::StatusLineLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

QRect StatusLineLabel::TextRect() const {
    int indent = this->indent();
    if (indent < 0) {
        indent = frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    }
    return contentsRect().adjusted(margin() + indent, margin(), -margin(), -margin());
}

QString StatusLineLabel::ShownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, TextRect().width());
}

QString StatusLineLabel::ShownTip() const {
    return IsCut() ? text() + QLatin1Char('\n') + toolTip() : toolTip();
}

bool StatusLineLabel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && IsCut()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), ShownTip(), this);
        return true;
    }
    return QLabel::event(event);
}

void StatusLineLabel::paintEvent(QPaintEvent* event) {
    if (!IsCut()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, TextRect(), static_cast<int>(alignment()), palette(),
                          isEnabled(), ShownText(), foregroundRole());
}

void StatusLineLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        event->accept();
        emit doubleClicked();
        return;
    }
    QLabel::mouseDoubleClickEvent(event);
}

} // namespace ruvo
