/*
 * Runs a line test from a dialog: a repeating timer hands numbered frames to a sender thread while
 * the main channel is in test reception. Showing the dialog leads to BeginTest; done, hideEvent
 * and the destructor lead to EndTest, and m_bOpen keeps the second of two such calls from setting
 * the channel again. A tick goes through OnTimer to SendFrame, or is kept while a frame is in
 * hand. When the sender reports that frame written, OnFrameWritten sends the kept one.
 * m_bFrameInFlight and m_bTickPending hold this state and are used on the UI thread alone.
 */
#include "commtest/CommTestDlg.h"

#include "ui/PaneFont.h"

#include "resources/Utf8Text.h"

#include "base/Cp932.h"
#include "base/MessageBoxService.h"
#include "commtest/CommTestFrame.h"
#include "port/ComPort.h"
#include "receive/CommChannel.h"
#include "receive/DispMode.h"
#include "send/SendQueue.h"
#include "ui/PlaceBesideFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <chrono>
#include <limits>
#include <utility>

namespace ruvo {

namespace {

// Where the dialog goes, from the main window's right edge and top.
constexpr int kPlaceDx = -220;
constexpr int kPlaceDy = 30;
// The most digits an unsigned 32-bit number has.
constexpr int kNumberDigits = 10;

// The validator admits digits only but also an empty text, and ten digits can still exceed 32
// bits, so TakeNumber has to check the text again.
QLineEdit* NumberEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setAlignment(Qt::AlignCenter);
    edit->setMaxLength(kNumberDigits);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

QLabel* SunkenText(QWidget* parent) {
    auto* text = new QLabel(QStringLiteral("0"), parent);
    text->setAlignment(Qt::AlignCenter);
    text->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return text;
}

// "%d～%d byte", "%d～%d ms"
QString LimitText(DWORD low, DWORD high, const char* unit) {
    return QString::number(low) + U(u8"～") + QString::number(high) + QLatin1Char(' ') +
           QLatin1String(unit);
}

} // namespace

CCommTestDlg::CCommTestDlg(std::shared_ptr<SendQueue> sender, QWidget* parent)
    : QDialog(parent), m_sender(std::move(sender)) {
    // SendFrame uses m_sender without a null check, so it must be set from here on.
    if (!m_sender)
        m_sender = std::make_shared<SendQueue>();
    setWindowTitle(U(u8"通信テスト"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(DialogFont());
    CreateControls();
    // Qt's default coarse timer may be off by about 5 percent, which is 25 ms at an interval of
    // 500.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CCommTestDlg::OnTimer);
}

CCommTestDlg::~CCommTestDlg() {
    // Needed for a dialog destroyed while it is open: once this body has ended, virtual calls from
    // the base destructors no longer reach hideEvent or done here.
    EndTest();
}

// Every widget gets the dialog as its parent, which deletes it; the member pointers own nothing.
void CCommTestDlg::CreateControls() {
    m_rxModeText = new QLabel(U(u8"テスト"), this);
    // A QLabel has no double-click signal, so eventFilter picks the event out.
    m_rxModeText->installEventFilter(this);
    m_dataSizeEdit = NumberEdit(this);
    m_dataSizeLimit = new QLabel(this);
    m_intervalEdit = NumberEdit(this);
    m_intervalLimit = new QLabel(this);
    m_sentData = SunkenText(this);
    m_sentCount = SunkenText(this);
    m_start = new QPushButton(QStringLiteral("Start"), this);
    m_stop = new QPushButton(QStringLiteral("Stop"), this);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(U(u8"ｷｬﾝｾﾙ"), this);
    // An auto-default button would become the one that QDialog presses on Enter, even with the
    // focus in an edit.
    for (QPushButton* button : {m_start, m_stop, m_ok, m_cancel})
        button->setAutoDefault(false);
    m_ok->hide();
    m_cancel->hide();
    connect(m_start, &QPushButton::clicked, this, &CCommTestDlg::OnStart);
    connect(m_stop, &QPushButton::clicked, this, &CCommTestDlg::OnStop);
    connect(m_ok, &QPushButton::clicked, this, &CCommTestDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CCommTestDlg::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(U(u8"受信モードﾞ ："), this), 0, 0);
    grid->addWidget(m_rxModeText, 0, 1);
    grid->addWidget(new QLabel(U(u8"ﾃﾞｰﾀｻｲｽﾞ"), this), 1, 0);
    grid->addWidget(m_dataSizeEdit, 1, 1);
    grid->addWidget(m_dataSizeLimit, 1, 2);
    grid->addWidget(new QLabel(U(u8"ｲﾝﾀｰﾊﾞﾙ"), this), 2, 0);
    grid->addWidget(m_intervalEdit, 2, 1);
    grid->addWidget(m_intervalLimit, 2, 2);
    grid->addWidget(new QLabel(U(u8"送信ﾃﾞｰﾀ  ："), this), 3, 0);
    grid->addWidget(m_sentData, 3, 1);
    grid->addWidget(new QLabel(U(u8"送信ｶｳﾝﾄ ："), this), 4, 0);
    grid->addWidget(m_sentCount, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {m_start, m_stop, m_ok, m_cancel})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

// ---------------------------------------------------------------- open and end

void CCommTestDlg::BeginTest() {
    // m_bFrameInFlight is left as it is: a frame from the previous opening may still be with the
    // sender, and its completion clears the flag. The edits show the values last taken by OnStart,
    // or the defaults.
    m_bOpen = true;
    m_dwSendCount = 0;
    m_bTickPending = false;
    m_dataSizeEdit->setText(QString::number(m_nDataSize));
    m_intervalEdit->setText(QString::number(m_nInterval));
    m_dataSizeLimit->setText(LimitText(COMMTEST_MIN_DATA_SIZE, COMMTEST_MAX_DATA_SIZE, "byte"));
    m_intervalLimit->setText(LimitText(COMMTEST_MIN_INTERVAL, COMMTEST_MAX_INTERVAL, "ms"));
    m_rxModeText->setText(U(u8"テスト"));
    m_sentData->setText(QStringLiteral("0"));
    m_sentCount->setText(QStringLiteral("0"));
    CCommChannel& channel = GetMainChannel();
    channel.SetRxMode(RX_TEST);
    channel.ResetTestCount();
    m_start->setEnabled(true);
    m_stop->setEnabled(false);
}

void CCommTestDlg::EndTest() {
    // The timer is stopped even if no test is open. The return on m_bOpen keeps a second call,
    // such as the one in done after hideEvent, from setting the reception mode again.
    m_timer.stop();
    m_bTickPending = false;
    if (!m_bOpen)
        return;
    m_bOpen = false;
    GetMainChannel().SetRxMode(RX_NORMAL);
}

void CCommTestDlg::setVisible(bool visible) {
    // Showing a dialog that is already visible changes neither the running test nor its position.
    if (visible && !isVisible()) {
        // The texts first: they decide the size the dialog is placed with.
        if (!m_bOpen)
            BeginTest();
        PlaceBesideFrame(this, kPlaceDx, kPlaceDy);
    }
    QDialog::setVisible(visible);
}

void CCommTestDlg::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // A window that is minimised is still open.
    if (!event->spontaneous())
        EndTest();
}

void CCommTestDlg::done(int result) {
    // Ticks stop before the base class hides the dialog and emits its signals. The hide normally
    // ends the test through hideEvent; the call to EndTest covers a dialog that was not visible
    // and so gets no hide event.
    m_timer.stop();
    QDialog::done(result);
    EndTest();
}

void CCommTestDlg::closeEvent(QCloseEvent* event) {
    // The base class goes on from here through reject to done, where the test ends.
    m_timer.stop();
    QDialog::closeEvent(event);
}

void CCommTestDlg::accept() {}

void CCommTestDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    // With the focus in an edit the cast gives null and nothing is pressed. The event is accepted
    // either way, so Enter does not travel on to a parent.
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (button && button->isVisible() && button->isEnabled())
        button->click();
    event->accept();
}

bool CCommTestDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_rxModeText && event->type() == QEvent::MouseButtonDblClick) {
        OnRxModeDoubleClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CCommTestDlg::OnRxModeDoubleClick() {
    CCommChannel& channel = GetMainChannel();
    // Flipping the lowest bit switches between the two modes only as long as RX_NORMAL and RX_TEST
    // differ in that bit alone.
    const WORD mode = channel.GetRxMode() ^ 1;
    channel.SetRxMode(mode);
    m_rxModeText->setText(mode == RX_TEST ? U(u8"テスト ") : U(u8"ノーマル"));
}

// ---------------------------------------------------------------- sending

bool CCommTestDlg::TakeNumber(QLineEdit* edit, DWORD& value) {
    bool ok = false;
    // Parsed as 64 bits so that a ten-digit number too big for a DWORD is seen: 4294967296 parses
    // but is refused, 4294967295 is taken. An empty text fails to parse. On failure value keeps
    // what it had.
    const qulonglong number = edit->text().trimmed().toULongLong(&ok);
    if (ok && number <= std::numeric_limits<DWORD>::max()) {
        value = static_cast<DWORD>(number);
        return true;
    }
    AppMessageBox(Cp932(u8"正の整数を入力してください。"));
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    return false;
}

void CCommTestDlg::OnStart() {
    // The second edit is not looked at when the first one fails, so one press gives at most one
    // prompt.
    if (!TakeNumber(m_dataSizeEdit, m_nDataSize) || !TakeNumber(m_intervalEdit, m_nInterval))
        return;
    switch (CheckCommTestValues(m_nDataSize, m_nInterval)) {
    case CommTestValues::DataSizeOutOfRange:
        AppMessageBox(Cp932(u8"ﾃﾞｰﾀｻｲｽﾞが範囲外です !!"));
        return;
    case CommTestValues::IntervalOutOfRange:
        AppMessageBox(Cp932(u8"ｲﾝﾀｰﾊﾞﾙﾀｲﾑが範囲外です !!"));
        return;
    case CommTestValues::Ok:
        break;
    }
    m_start->setEnabled(false);
    m_stop->setEnabled(true);
    // The range check has capped the interval at 10000, so the cast cannot overflow. The first
    // frame goes out one interval after Start, not at once.
    m_timer.start(static_cast<int>(m_nInterval));
}

void CCommTestDlg::OnStop() {
    m_stop->setEnabled(false);
    m_start->setEnabled(true);
    m_timer.stop();
    // A tick kept from before Stop must not send a frame after the next Start.
    m_bTickPending = false;
}

void CCommTestDlg::OnTimer() {
    // However many ticks fall due during one write, the flag remembers one: at 50 ms and a write
    // of 220 ms, four ticks lead to one follow-up frame.
    if (m_bFrameInFlight) {
        m_bTickPending = true;
        return;
    }
    SendFrame();
}

void CCommTestDlg::SendFrame() {
    // Counted before sending, so the first frame is number 1 with data '1'; frame 10 carries '0'
    // and frame 12 '2'.
    ++m_dwSendCount;
    m_sentData->setText(QString(QChar(CommTestDigit(m_dwSendCount))));
    m_sentCount->setText(QString::number(m_dwSendCount));
    m_bFrameInFlight = true;
    // Runs on the sender thread; the dialog may be gone by the time the UI
    // thread takes the call.
    std::weak_ptr<char> alive = m_alive;
    auto written = [this, alive](bool) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        // Posted to the application object, not to the dialog, because the sender thread cannot
        // know whether the dialog still exists. The check then runs on the UI thread, where the
        // dialog cannot be destroyed between the test and the call.
        QMetaObject::invokeMethod(
            app,
            [this, alive] {
                if (!alive.expired())
                    OnFrameWritten();
            },
            Qt::QueuedConnection);
    };
    const SendQueue::Outcome outcome =
        m_sender->Send(GetMainComNo(), BuildCommTestFrame(m_dwSendCount, m_nDataSize),
                       std::chrono::milliseconds(0), std::move(written));
    // Answered at once (a stopped sender, or one without a thread): no
    // completion follows.
    if (outcome != SendQueue::Outcome::Pending)
        m_bFrameInFlight = false;
}

void CCommTestDlg::OnFrameWritten() {
    m_bFrameInFlight = false;
    // After Stop the timer is inactive and no further frame follows. The flag is cleared before
    // SendFrame so that the same tick is not sent twice.
    if (m_bTickPending && m_timer.isActive()) {
        m_bTickPending = false;
        SendFrame();
    }
}

} // namespace ruvo
