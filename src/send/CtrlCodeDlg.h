#pragma once
// The modeless control-code dialog "送信コード設定": one button per control
// code and a two-digit hexadecimal field. A press appends the code's token to
// the end of the send view's text; with "直接送信" ticked the byte also goes to
// the main port, behind any send of the view still being written, and the
// result text says which code was sent.
//
// Code buttons are numbered in their sequence: 0..31 give the codes 0x00..0x1f,
// 32 is DEL (0x7f), 33 "<" (0x3c) and 34 ">" (0x3e); the last two exist but are
// hidden. Both the buttons and the send button refuse to act, with a message
// box, while the main port is not open.
//
// Closing: the close box and Escape hide the dialog and clear the main frame's
// shown flag; the object stays for the next show. Enter does nothing unless a
// focused button takes it. The main frame owns the one instance.

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QLabel;
class QPushButton;

namespace ruvo {

class CHexEdit;

class CCtrlCodeDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kCodeButtonCount = 35;
    static constexpr int kVisibleCodeButtons = 33;

    // Builds the dialog and initialises it: the direct-send box from the main
    // frame's flag, the position beside the main window.
    explicit CCtrlCodeDlg(QWidget* parent = nullptr);
    ~CCtrlCodeDlg() override;

    // The code that button `index` (0..34) stands for; -1 for another index.
    static int CodeOfButton(int index);
    // The button caption: "NUL (0x00)", "BS  (0x08)", "<   (0x3c)".
    static QString CaptionOfButton(int index);

    // Handlers, public so that the frame and tests can drive them directly.
    void OnCodeButton(int index);
    void OnSendButton();
    void OnDirectSendClicked();

    QPushButton* CodeButton(int index) const;
    CHexEdit* HexEdit() const { return m_hexEdit; }
    QPushButton* SendButton() const { return m_sendButton; }
    QCheckBox* DirectSendCheck() const { return m_directSend; }
    QLabel* ResultLabel() const { return m_result; }

    // Enter with no button taking it: nothing happens.
    void accept() override;
    // Escape and the close box: clear the shown flag and hide.
    void reject() override;

private:
    void BuildLayout();
    void OnInitDialog();
    bool RefuseClosedPort() const;
    void PutCode(std::uint8_t code);

    std::array<QPushButton*, kCodeButtonCount> m_codeButtons{};
    CHexEdit* m_hexEdit = nullptr;
    QPushButton* m_sendButton = nullptr;
    QCheckBox* m_directSend = nullptr;
    QLabel* m_result = nullptr;
};

} // namespace ruvo
