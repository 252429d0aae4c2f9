#pragma once
// The message pane of the status bar: a label that shows as much of its text
// as fits, cut at the end with an ellipsis, and offers the whole text as its
// tool tip while it is cut. The text itself (Text()) is never changed by the
// cut; a resize shows more or less of it.

#include <QLabel>
#include <QString>

namespace ruvo {

class MessagePaneLabel : public QLabel {
    Q_OBJECT
public:
    explicit MessagePaneLabel(const QString& text, QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const { return m_text; }
    // True while the pane shows the text other than it is (cut, or its line
    // breaks shown as blanks).
    bool IsCut() const { return text() != m_text; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowFitting();

    QString m_text;
};

} // namespace ruvo
