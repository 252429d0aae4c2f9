#pragma once
// The modeless send-instruction dialog "送信指示": four buttons for the send
// view's four sends and three check boxes for its options. It keeps no state:
// every button calls the send view (GetTxComView()), every check box flips
// one of the view's flags, and initialisation sets the boxes from the flags.
//
// Closing: the close box, Escape, and Enter when no button of the dialog takes
// it all hide the dialog and clear the main frame's shown flag, so a hidden
// dialog never keeps the send view's double-click send alive. The object stays
// for the next show; the main frame owns the one instance.
//
// With no send view registered the buttons and boxes do nothing.

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace ruvo {

class CSendDlg : public QDialog {
    Q_OBJECT
public:
    // Builds the dialog and initialises it: the check boxes from the send
    // view's flags, the position beside the main window.
    explicit CSendDlg(QWidget* parent = nullptr);
    ~CSendDlg() override;

    // Handlers, public so that the frame and tests can drive them directly.
    void OnLineSend();
    void OnBlockSend();
    void OnSelectionSend();
    void OnAllSend();
    void OnCrLfAddClicked();
    void OnCtrlCodeClicked();
    void OnCrSendClicked();
    // Sets the three boxes from the send view's flags.
    void UpdateChecks();

    QPushButton* LineSendButton() const { return m_lineSend; }
    QPushButton* BlockSendButton() const { return m_blockSend; }
    QPushButton* SelectionSendButton() const { return m_selectionSend; }
    QPushButton* AllSendButton() const { return m_allSend; }
    QCheckBox* CrLfAddCheck() const { return m_crLfAdd; }
    QCheckBox* CtrlCodeCheck() const { return m_ctrlCode; }
    QCheckBox* CrSendCheck() const { return m_crSend; }

    // Enter with no button taking it, Escape and the close box: hide and
    // clear the shown flag.
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildLayout();
    void CloseDialog();

    QPushButton* m_lineSend = nullptr;
    QPushButton* m_blockSend = nullptr;
    QPushButton* m_selectionSend = nullptr;
    QPushButton* m_allSend = nullptr;
    QCheckBox* m_crLfAdd = nullptr;
    QCheckBox* m_ctrlCode = nullptr;
    QCheckBox* m_crSend = nullptr;
};

} // namespace ruvo
