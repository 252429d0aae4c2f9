#include "frame/FrameStatusBar.h"

#include "frame/KeyLockState.h"
#include "frame/MessagePaneLabel.h"
#include "resources/CommandIds.h"
#include "resources/StringTable.h"

#include <QLabel>
#include <QSocketNotifier>

#include <utility>

namespace ruvo {

namespace {

constexpr int kIndicatorIds[4] = {ID_INDICATOR_KANA, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                                  ID_INDICATOR_SCRL};
constexpr KeyLockState::Lock kLocks[4] = {KeyLockState::Lock::Kana, KeyLockState::Lock::Caps,
                                          KeyLockState::Lock::Num, KeyLockState::Lock::Scroll};

int IndicatorIndex(int id) {
    for (int i = 0; i < 4; ++i)
        if (kIndicatorIds[i] == id)
            return i;
    return -1;
}

} // namespace

FrameStatusBar::FrameStatusBar(QWidget* parent, std::unique_ptr<KeyLockState> locks)
    : QStatusBar(parent), m_message(new MessagePaneLabel(LoadResString(IDS_IDLE_MESSAGE), this)),
      m_locks(locks ? std::move(locks) : std::make_unique<KeyLockState>()) {
    m_message->setMinimumWidth(1);
    m_message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addWidget(m_message, 1);
    m_capture = new QLabel(this);
    m_capture->setObjectName(QStringLiteral("CapturePane"));
    m_capture->setAlignment(Qt::AlignCenter);
    m_capture->setFrameShape(QFrame::Panel);
    m_capture->setFrameShadow(QFrame::Sunken);
    addPermanentWidget(m_capture);
    m_capture->hide();
    for (int i = 0; i < 4; ++i) {
        auto* pane = new QLabel(this);
        const QString text = LoadResString(kIndicatorIds[i]);
        pane->setObjectName(text);
        pane->setAlignment(Qt::AlignCenter);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(text) + 10);
        m_indicators[i] = pane;
        addPermanentWidget(pane);
    }
    // Locks the X server keeps are told by its events, not asked for.
    if (m_locks->EventFd() >= 0) {
        auto* notifier = new QSocketNotifier(m_locks->EventFd(), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, notifier] {
            if (m_locks->ReadEvents())
                UpdateIndicators();
            // A connection that broke stays readable; it is not watched.
            if (m_locks->EventFd() < 0)
                notifier->setEnabled(false);
        });
    }
    UpdateIndicators();
}

FrameStatusBar::~FrameStatusBar() = default;

void FrameStatusBar::SetMessageText(const QString& text) {
    // A fly-by prompt left on the bar would hide the text.
    clearMessage();
    m_message->SetText(text);
    // repaint draws now rather than at the next event loop pass, so the text appears even if the
    // caller keeps the thread busy.
    m_message->repaint();
}

QString FrameStatusBar::MessageText() const {
    return m_message->Text();
}

QLabel* FrameStatusBar::Indicator(int id) const {
    const int i = IndicatorIndex(id);
    return i < 0 ? nullptr : m_indicators[i];
}

void FrameStatusBar::SetIndicatorOn(int id, bool on) {
    const int i = IndicatorIndex(id);
    // Skipped only if flag and label both agree with the request.
    if (i < 0 || (m_on[i] == on && !m_indicators[i]->text().isEmpty() == on))
        return;
    m_on[i] = on;
    m_indicators[i]->setText(on ? LoadResString(id) : QString());
}

void FrameStatusBar::SetCaptureText(const QString& text) {
    if (text.isEmpty()) {
        m_capture->hide();
        m_capture->clear();
        return;
    }
    if (m_capture->text() != text)
        m_capture->setText(text);
    m_capture->show();
}

bool FrameStatusBar::IsIndicatorOn(int id) const {
    const int i = IndicatorIndex(id);
    return i >= 0 && m_on[i];
}

void FrameStatusBar::UpdateIndicators() {
    for (int i = 0; i < 4; ++i)
        SetIndicatorOn(kIndicatorIds[i], m_locks->IsOn(kLocks[i]));
}

} // namespace ruvo
