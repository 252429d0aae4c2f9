#include "ui/ColorStatic.h"

#include <QMouseEvent>
#include <QPainter>

namespace ruvo {

CColorStatic::CColorStatic(const QString& text, QWidget* parent)
    : QLabel(text, parent), m_crText(Qt::black), m_crBack(palette().color(QPalette::Button)) {
    setAlignment(Qt::AlignCenter);
    // paintEvent draws the border; the frame set here makes contentsRect() keep the text one pixel
    // inside it.
    setFrameShape(QFrame::Box);
    setLineWidth(1);
}

void CColorStatic::SetColors(const QColor& text, const QColor& back) {
    m_crText = text;
    m_crBack = back;
    update();
}

void CColorStatic::paintEvent(QPaintEvent* event) {
    static_cast<void>(event);
    QPainter painter(this);
    painter.fillRect(rect(), m_crBack);
    painter.setPen(m_crText);
    painter.setFont(font());
    painter.drawText(contentsRect(), static_cast<int>(alignment()), text());
    // The thin border of the static control, in the frame's own colour.
    painter.setPen(palette().color(QPalette::Dark));
    // One pixel less each way, as a one-pixel pen draws a 39 by 19 rectangle over 40 by 20 pixels.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CColorStatic::mousePressEvent(QMouseEvent* event) {
    m_bPressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void CColorStatic::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt hands the second press of a double click in as the double click
    // (the base would take it for a press); it is not a click of its own.
    m_bPressed = false;
    event->accept();
}

void CColorStatic::mouseReleaseEvent(QMouseEvent* event) {
    // The press keeps the mouse with this control, so a release may come from outside it and is
    // then no click.
    const bool click = m_bPressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_bPressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click) {
        emit clicked();
    }
}

} // namespace ruvo
