#pragma once
// A static text that reports double clicks, as a static control with click
// notification does: the port status line of the COM parameter bar.
//
// A text wider than the line is shown cut with an ellipsis, and the tool tip
// then shows it whole above the line's own tip; text() always holds it whole.

#include <QLabel>

namespace ruvo {

class StatusLineLabel : public QLabel {
    Q_OBJECT
public:
    explicit StatusLineLabel(const QString& text, QWidget* parent = nullptr);

    bool IsCut() const { return ShownText() != text(); }
    // What the line shows now, and what its tool tip shows.
    QString ShownText() const;
    QString ShownTip() const;

signals:
    void doubleClicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Where the text goes: the contents less the margin and the indent that
    // QLabel keeps beside a frame.
    QRect TextRect() const;
};

} // namespace ruvo
