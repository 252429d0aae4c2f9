#include "transfer/FileTransferDlg.h"

#include "ui/PaneFont.h"

#include "base/Cp932.h"
#include "base/MessageBoxService.h"
#include "port/ComPort.h"
#include "receive/CommChannel.h"
#include "resources/Utf8Text.h"
#include "transfer/TransferMessages.h"
#include "ui/ModalUi.h"
#include "ui/PlaceBesideFrame.h"

#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace ruvo {

namespace {

QPushButton* Button(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // Enter reaches the hidden default button only, never a focused one.
    button->setAutoDefault(false);
    return button;
}

QLineEdit* PathEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

CFileTransferDlg::CFileTransferDlg(QWidget* parent)
    : QDialog(parent), m_progress(new QProgressBar(this)),
      m_recvRadio(new QRadioButton(U(u8"受信"), this)),
      m_sendRadio(new QRadioButton(U(u8"送信"), this)), m_ok(Button(QStringLiteral("OK"), this)),
      m_cancel(Button(U(u8"ｷｬﾝｾﾙ"), this)), m_fileBrowse(Button(U(u8"▼"), this)),
      m_folderBrowse(Button(U(u8"▼"), this)), m_start(Button(QStringLiteral("Start"), this)),
      m_stop(Button(QStringLiteral("Stop"), this)),
      m_sendFileLabel(new QLabel(U(u8"送信ファイル"), this)),
      m_recvFolderLabel(new QLabel(U(u8"受信フォルダー"), this)), m_nameField(new QLabel(this)),
      m_lengthField(new QLabel(this)), m_sendFileEdit(PathEdit(this)),
      m_recvFolderEdit(PathEdit(this)) {
    m_transfer.m_pObserver = this;
    setWindowTitle(U(u8"ファイル転送"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(DialogFont());
    BuildControls();

    connect(m_recvRadio, &QRadioButton::clicked, this, &CFileTransferDlg::OnDirection);
    connect(m_sendRadio, &QRadioButton::clicked, this, &CFileTransferDlg::OnDirection);
    connect(m_fileBrowse, &QPushButton::clicked, this, &CFileTransferDlg::OnChooseFile);
    connect(m_folderBrowse, &QPushButton::clicked, this, &CFileTransferDlg::OnChooseFolder);
    connect(m_start, &QPushButton::clicked, this, &CFileTransferDlg::OnStart);
    connect(m_stop, &QPushButton::clicked, this, &CFileTransferDlg::OnStop);
    connect(m_ok, &QPushButton::clicked, this, &CFileTransferDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CFileTransferDlg::reject);
    UpdateData(false);
}

CFileTransferDlg::~CFileTransferDlg() {
    // A dialog that was opened but never closed (its runner only hid it)
    // still must not leave the port without its receive thread.
    if (m_bInitDone && !m_bClosed) {
        // Set before the waits, so a thread's Stop handled during them is ignored by OnThreadStop.
        m_bClosed = true;
        EndTransfer();
        GetMainChannel().WaitCommThread();
        GetMainChannel().StartCommThread();
    }
}

void CFileTransferDlg::BuildControls() {
    m_ok->setDefault(true);
    m_ok->hide();
    m_cancel->hide();
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);

    auto* group = new QGroupBox(U(u8"送受信選択"), this);
    auto* radios = new QVBoxLayout(group);
    radios->addWidget(m_recvRadio);
    radios->addWidget(m_sendRadio);

    auto* info = new QGridLayout;
    info->addWidget(m_start, 0, 0);
    info->addWidget(m_stop, 0, 1);
    info->addWidget(new QLabel(U(u8"ファイル名："), this), 1, 0);
    info->addWidget(m_nameField, 1, 1);
    info->addWidget(new QLabel(U(u8"ファイルバイト数："), this), 2, 0);
    info->addWidget(m_lengthField, 2, 1);
    info->setColumnStretch(1, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(group);
    top->addLayout(info, 1);

    auto* sendRow = new QHBoxLayout;
    sendRow->addWidget(m_sendFileEdit, 1);
    sendRow->addWidget(m_fileBrowse);
    auto* recvRow = new QHBoxLayout;
    recvRow->addWidget(m_recvFolderEdit, 1);
    recvRow->addWidget(m_folderBrowse);
    for (QPushButton* browse : {m_fileBrowse, m_folderBrowse}) {
        browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("MM")) + 12);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_sendFileLabel);
    layout->addLayout(sendRow);
    layout->addWidget(m_recvFolderLabel);
    layout->addLayout(recvRow);
    layout->addWidget(m_progress);
    layout->addWidget(m_ok);
    layout->addWidget(m_cancel);
    setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 40);
}

void CFileTransferDlg::UpdateData(bool save) {
    if (save) {
        m_nDirection = m_sendRadio->isChecked() ? 1 : 0;
        m_transfer.m_strSendFile = m_sendFileEdit->text().toStdString();
        m_transfer.m_strRecvFolder = m_recvFolderEdit->text().toStdString();
    } else {
        (m_nDirection != 0 ? m_sendRadio : m_recvRadio)->setChecked(true);
        m_sendFileEdit->setText(QString::fromStdString(m_transfer.m_strSendFile));
        m_recvFolderEdit->setText(QString::fromStdString(m_transfer.m_strRecvFolder));
    }
}

// Both browse buttons go off in either state. A caller that returns to idle has to enable the
// right one afterwards, as OnStop does through OnDirection; the reverse order would leave both
// off.
void CFileTransferDlg::SetIdle(bool idle) {
    m_start->setEnabled(idle);
    m_stop->setEnabled(!idle);
    m_recvRadio->setEnabled(idle);
    m_sendRadio->setEnabled(idle);
    m_fileBrowse->setEnabled(false);
    m_folderBrowse->setEnabled(false);
}

void CFileTransferDlg::ShowFileInfo(const QString& name, DWORD length) {
    m_nameField->setText(name);
    m_lengthField->setText(QString::number(static_cast<long>(length)));
}

void CFileTransferDlg::setVisible(bool visible) {
    QWidget* owner = parentWidget();
    if (visible && !isVisible() && owner) {
        PlaceFrameAt(this, owner->window()->frameGeometry().topLeft());
    }
    QDialog::setVisible(visible);
}

void CFileTransferDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_bInitDone) {
        // Showing again after a hide must not stop the channel a second time. The flag also tells
        // OnClose and the destructor that ordinary reception was stopped and has to be restarted.
        m_bInitDone = true;
        OnInitDialog();
    }
}

void CFileTransferDlg::OnInitDialog() {
    GetMainChannel().SetRun(0);
    OnDirection();
    m_progress->setRange(0, 100);
    SetIdle(true);
    m_folderBrowse->setEnabled(true);
    // Placed on the owner's corner already (setVisible).
}

void CFileTransferDlg::OnDirection() {
    UpdateData(true);
    const bool receive = m_nDirection == 0;
    for (QWidget* control :
         {static_cast<QWidget*>(m_recvFolderLabel), static_cast<QWidget*>(m_recvFolderEdit),
          static_cast<QWidget*>(m_folderBrowse)}) {
        control->setEnabled(receive);
    }
    for (QWidget* control :
         {static_cast<QWidget*>(m_sendFileLabel), static_cast<QWidget*>(m_sendFileEdit),
          static_cast<QWidget*>(m_fileBrowse)}) {
        control->setEnabled(!receive);
    }
}

void CFileTransferDlg::OnChooseFile() {
    const QString path = GetModalUi().OpenFileName(this, U(u8"開く"), QString(),
                                                   QStringLiteral("All files (*.*) (*)"));
    // A cancelled chooser gives an empty path and leaves the earlier choice in place. A new path
    // reaches m_transfer at the next UpdateData(true).
    if (!path.isEmpty()) {
        m_sendFileEdit->setText(path);
    }
}

void CFileTransferDlg::OnChooseFolder() {
    const QString folder =
        GetModalUi().ExistingDirectory(this, U(u8"フォルダを選択して下さい。"), QString());
    m_transfer.m_strRecvFolder = folder.toStdString();
    m_recvFolderEdit->setText(folder);
}

void CFileTransferDlg::OnStart() {
    UpdateData(true);
    if (m_nDirection != 0 && m_transfer.m_strSendFile.empty()) {
        AppMessageBox(Cp932(transfer_text::kNoSendFile));
        return;
    }
    if (m_nDirection == 0 && m_transfer.m_strRecvFolder.empty()) {
        AppMessageBox(Cp932(transfer_text::kNoRecvFolder));
        return;
    }
    // From here on a Stop posted by an earlier thread is stale.
    ++m_nStart;
    // Done before waiting, because the wait keeps serving events: Start must not be entered twice,
    // and Stop has to be clickable to cancel.
    SetIdle(false);
    // Nothing to restore here: OnStop has already put the controls back to idle, or the dialog is
    // closed.
    if (!WaitForReaders()) {
        return;
    }
    if (!StartThread()) {
        SetIdle(true);
        OnDirection();
    }
}

// Waits until no other thread reads the main port: the ordinary receive
// thread stopped at opening and a transfer thread stopped before. False when
// Stop or Close came meanwhile.
bool CFileTransferDlg::WaitForReaders() {
    // Tells OnStop, when it runs from the event loop inside these waits, that the thread for this
    // start does not exist yet and the start itself must be cancelled.
    m_bStarting = true;
    m_bStartCancelled = false;
    CCommChannel& channel = GetMainChannel();
    channel.WaitCommThread();
    channel.m_pFileSendThread.Wait();
    channel.m_pFileRecvThread.Wait();
    m_bStarting = false;
    return !m_bStartCancelled && !m_bClosed;
}

bool CFileTransferDlg::StartThread() {
    CCommChannel& channel = GetMainChannel();
    // Stored before the thread is launched, so its first report already carries this number; the
    // earlier threads have ended by now and cannot pick it up.
    m_nThreadStart.store(m_nStart);
    if (m_nDirection != 0) {
        std::string error;
        // Preparation comes first because the name and length shown below are taken from
        // m_transfer. A failure is reported here, and the false result makes OnStart restore the
        // idle controls.
        if (!PrepareSendFile(m_transfer, error)) {
            AppMessageBox(error);
            return false;
        }
        ShowFileInfo(QString::fromStdString(m_transfer.m_strFileName), m_transfer.m_dwFileLength);
        BuildHeaderFrame(m_transfer);
        return StartFileSendThread(channel, m_transfer, GetMainComNoPtr());
    }
    return StartFileRecvThread(channel, m_transfer, GetMainComNoPtr());
}

void CFileTransferDlg::OnStop() {
    // Asks the thread to end without waiting for it; the next start or the closing does the
    // waiting.
    GetMainChannel().SetRun(0);
    if (m_bStarting) {
        m_bStartCancelled = true;
    }
    SetIdle(true);
    OnDirection();
}

void CFileTransferDlg::OnThreadStop(unsigned start) {
    // With start 1 stopped and start 2 under way, a late Stop numbered 1 fails the test against
    // m_nStart = 2 and leaves the new transfer running.
    if (start == m_nStart && !m_bClosed) {
        OnStop();
    }
}

void CFileTransferDlg::SetProgress(int position) {
    // Read on the reporting thread, not inside the queued call, where it could already belong to a
    // newer start.
    const unsigned start = m_nThreadStart.load();
    QMetaObject::invokeMethod(
        this,
        [this, start, position] {
            if (start == m_nStart) {
                // A position of 130 shows as 100 and -5 as 0.
                m_progress->setValue(std::clamp(position, 0, 100));
            }
        },
        Qt::QueuedConnection);
}

void CFileTransferDlg::ShowFileInfo(const std::string& nameUtf8, DWORD length) {
    const unsigned start = m_nThreadStart.load();
    // Converted and captured by value, since the caller's string may be gone when the queued call
    // runs.
    const QString name = QString::fromStdString(nameUtf8);
    QMetaObject::invokeMethod(
        this,
        [this, start, name, length] {
            if (start == m_nStart) {
                ShowFileInfo(name, length);
            }
        },
        Qt::QueuedConnection);
}

void CFileTransferDlg::PostStop() {
    const unsigned start = m_nThreadStart.load();
    QMetaObject::invokeMethod(
        this, [this, start] { OnThreadStop(start); }, Qt::QueuedConnection);
}

void CFileTransferDlg::accept() {}

void CFileTransferDlg::reject() {
    OnClose();
}

void CFileTransferDlg::closeEvent(QCloseEvent* event) {
    // Qt must not close the window on its own; OnClose hides it through done once the threads have
    // ended.
    event->ignore();
    OnClose();
}

void CFileTransferDlg::EndTransfer() {
    CCommChannel& channel = GetMainChannel();
    channel.SetRun(0);
    channel.m_pFileSendThread.Wait();
    channel.m_pFileRecvThread.Wait();
}

void CFileTransferDlg::OnClose() {
    // The waits below can serve events, so a second close may arrive before the first has
    // finished; it must not restart reception again.
    if (m_bClosed) {
        return;
    }
    m_bClosed = true;
    // The thread uses this dialog's fields until it ends: end it first, and
    // only then let the ordinary receive thread read the port again.
    EndTransfer();
    // A dialog that was never shown did not stop ordinary reception, so there is nothing to
    // restart.
    if (m_bInitDone) {
        GetMainChannel().WaitCommThread();
        GetMainChannel().StartCommThread();
    }
    // The base class is called directly because this class's reject leads back to OnClose, which
    // would return at once without hiding the dialog.
    QDialog::done(QDialog::Rejected);
}

} // namespace ruvo
