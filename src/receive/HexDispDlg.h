#pragma once
// The modal dialog "HEX Display": shows the received bytes an operator
// selected in a view, as "%02x " groups, with their count.
//
// Both views open it through ShowSelectionHex: it turns the view's selection
// into a byte range of the channel's received data, has the channel prepare
// the text in its m_strSelHex (the receive view's sub channel in line monitor
// mode, else the main channel; the send view's main channel), sets the frame's
// HEX-from-receive-view flag and runs the dialog through GetModalUi(). The
// dialog's constructor chooses the channel from the two frame flags (sub channel only when the text
// comes from the receive view in line monitor mode), copies the text under the
// channel's text lock and computes the count (length / 3).
//
// Enter does not close the dialog; Escape and the close box end it. OK and
// Cancel are present but hidden. The hexadecimal field takes only typed digits
// and nothing reads it back. Without a registered frame the main channel is
// read. ShowSelectionHex reports its three failures (a display mode it does
// not serve, no selection, a selection outside the received data) in message
// boxes and opens no dialog then; nothing else here fails.

#include <QDialog>

#include <cstddef>
#include <cstdint>
#include <string>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ruvo {

class CCommChannel;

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

// Whether the HEX display serves the form a display mode is shown in (its row
// in DisplayForm.h says so).
bool HexDispServesMode(std::uint16_t mode);

// The HEX display of a view's selection [selStart, selEnd) (positions of the
// view, whose text starts at textStart of the channel's whole display text) of
// what channel received. fromRxView is stored as the frame's
// HEX-from-receive-view flag, which tells the dialog the channel to read.
void ShowSelectionHex(CCommChannel& channel, std::size_t textStart, int selStart, int selEnd,
                      bool fromRxView);

} // namespace ruvo
