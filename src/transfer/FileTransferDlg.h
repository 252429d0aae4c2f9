#pragma once
// The modal dialog "ファイル転送": sends one file to, or receives one file
// from, another Ruvo over the main port.
//
// Opening it (its first show) stops the ordinary receive thread of the main
// port; Start waits, keeping the event loop serving, until that thread and
// any transfer thread stopped before have ended, so only one thread ever
// reads the port. Closing it (close box, Escape) ends a running transfer,
// waits for its thread and starts the ordinary receive thread again (which
// discards the input that arrived meanwhile). Enter does nothing.
//
// The transfer threads report through the TransferObserver side of the
// dialog; each report is queued to the UI thread. The Stop that a thread
// posts as its last act is told apart from the operator's button by the
// number of the start it belongs to, so a late Stop of an earlier thread
// never ends a newer transfer.

#include "base/WinTypes.h"
#include "transfer/FileTransfer.h"
#include "transfer/TransferObserver.h"

#include <QDialog>

#include <atomic>
#include <string>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace ruvo {

class CFileTransferDlg : public QDialog, public TransferObserver {
    Q_OBJECT
public:
    explicit CFileTransferDlg(QWidget* parent = nullptr);
    ~CFileTransferDlg() override;

    // The transfer fields (send file, receive folder, name, length, status).
    CFileTransfer& Transfer() { return m_transfer; }
    // 0 receive, 1 send.
    int m_nDirection = 0;

    // Controls ↔ fields (save: read the controls into the fields).
    void UpdateData(bool save);
    void SetIdle(bool idle);
    void ShowFileInfo(const QString& name, DWORD length);

    // TransferObserver, called by the transfer thread.
    void SetProgress(int position) override;
    void ShowFileInfo(const std::string& nameUtf8, DWORD length) override;
    void PostStop() override;

    // The controls, for the tests.
    QProgressBar* Progress() const { return m_progress; }
    QRadioButton* ReceiveRadio() const { return m_recvRadio; }
    QRadioButton* SendRadio() const { return m_sendRadio; }
    QPushButton* FileBrowse() const { return m_fileBrowse; }
    QPushButton* FolderBrowse() const { return m_folderBrowse; }
    QPushButton* StartButton() const { return m_start; }
    QPushButton* StopButton() const { return m_stop; }
    QLineEdit* SendFileEdit() const { return m_sendFileEdit; }
    QLineEdit* RecvFolderEdit() const { return m_recvFolderEdit; }
    QLabel* SendFileLabel() const { return m_sendFileLabel; }
    QLabel* RecvFolderLabel() const { return m_recvFolderLabel; }
    QLabel* NameField() const { return m_nameField; }
    QLabel* LengthField() const { return m_lengthField; }

    // Showing places the dialog's frame on the owner's top-left corner first,
    // before its window exists, so that the window system frames it there.
    void setVisible(bool visible) override;

public slots:
    void accept() override; // Enter: nothing
    void reject() override; // Escape: the close box

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void OnInitDialog();
    void OnDirection();
    void OnChooseFile();
    void OnChooseFolder();
    void OnStart();
    bool WaitForReaders();
    bool StartThread();
    void OnStop();
    void OnThreadStop(unsigned start);
    void OnClose();
    void EndTransfer();

    CFileTransfer m_transfer;
    QProgressBar* m_progress;
    QRadioButton* m_recvRadio;
    QRadioButton* m_sendRadio;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_fileBrowse;
    QPushButton* m_folderBrowse;
    QPushButton* m_start;
    QPushButton* m_stop;
    QLabel* m_sendFileLabel;
    QLabel* m_recvFolderLabel;
    QLabel* m_nameField;
    QLabel* m_lengthField;
    QLineEdit* m_sendFileEdit;
    QLineEdit* m_recvFolderEdit;

    bool m_bInitDone = false;
    bool m_bClosed = false;
    bool m_bStarting = false;
    bool m_bStartCancelled = false;
    unsigned m_nStart = 0;                   // UI thread: the current start
    std::atomic<unsigned> m_nThreadStart{0}; // the start the running thread belongs to
};

} // namespace ruvo
