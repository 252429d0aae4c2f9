/*
 * The full text stays in m_text, and the visible text is rebuilt from it at construction, on each
 * SetText and on each resize, so a cut never starts from an already cut string.
 */
#include "frame/MessagePaneLabel.h"

#include <QFontMetrics>
#include <QResizeEvent>

#include <algorithm>

namespace ruvo {

MessagePaneLabel::MessagePaneLabel(const QString& text, QWidget* parent)
    : QLabel(parent), m_text(text) {
    setTextFormat(Qt::PlainText);
    ShowFitting();
}

void MessagePaneLabel::SetText(const QString& text) {
    m_text = text;
    ShowFitting();
}

void MessagePaneLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    ShowFitting();
}

void MessagePaneLabel::ShowFitting() {
    // Line breaks show as blanks, so that the text keeps to the one line.
    QString line = m_text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // indent() is negative while unset, so it counts as 0 instead of adding room.
    const int room = contentsRect().width() - 2 * margin() - 2 * std::max(indent(), 0);
    const QString fitting = room > 0 ? fontMetrics().elidedText(line, Qt::ElideRight, room) : line;
    setText(fitting);
    setToolTip(text() == m_text ? QString() : m_text);
}

} // namespace ruvo
