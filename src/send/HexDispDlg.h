#pragma once
// The modal dialog "HEX Display": shows the received bytes an operator
// selected in a view, as "%02x " groups, with their count.
//
// The caller prepares the text in a channel's m_strSelHex (the receive view in
// the sub channel in line monitor mode, else in the main channel; the send
// view in the main channel) and sets the frame's HEX-from-receive-view flag.
// The constructor chooses the channel from the two frame flags (sub channel
// only when the text comes from the receive view in line monitor mode), copies
// the text under the channel's text lock and computes the count (length / 3).
//
// Enter does not close the dialog; Escape and the close box end it. OK and
// Cancel are present but hidden. The hexadecimal field takes only typed digits
// and nothing reads it back. Without a registered frame the main channel is
// read. Nothing here fails.

#include <QDialog>

#include <cstdint>
#include <string>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ruvo {

class CHexDispDlg : public QDialog {
    Q_OBJECT
public:
    explicit CHexDispDlg(QWidget* parent = nullptr);
    ~CHexDispDlg() override;

    // The hexadecimal text, CP932 ("%02x " per byte, no line breaks).
    std::string m_strHex;
    // Number of bytes: length of m_strHex / 3.
    std::int32_t m_nCount = 0;

    // The fields, for tests and the layout.
    QLineEdit* CountField() const { return m_countField; }
    QPlainTextEdit* HexField() const { return m_hexField; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

public slots:
    // OK (Enter): the window's default handling, which does nothing with it.
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_countField;
    QPlainTextEdit* m_hexField;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace ruvo
