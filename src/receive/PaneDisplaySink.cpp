/*
 * Gathers text updates from worker threads and shows them in an edit view in timed batches. Worker
 * calls merge into m_pending under m_mutex and post Schedule, which starts the timer on the UI
 * thread; Apply then swaps the batch out and changes the view without holding the lock. The times
 * of the last apply decide how long the next one waits. Positions are counted in the whole text,
 * so they stay valid when bytes leave the view's front.
 */
#include "receive/PaneDisplaySink.h"

#include "edit/EditView.h"

#include <QMetaObject>

#include <algorithm>
#include <limits>

namespace ruvo {

namespace {

constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
// Pending text is cut back once this much of it can no longer be shown, so a
// fast worker copies little more than it hands over.
constexpr std::size_t kCompactSlack = 64 * 1024;

// Needed because kNoLimit stands for "no bound" in maxLength: a plain sum would wrap round to a
// tiny limit.
std::size_t SaturatingAdd(std::size_t a, std::size_t b) {
    return a > kNoLimit - b ? kNoLimit : a + b;
}

} // namespace

PaneDisplaySink::PaneDisplaySink(CEditView* view, QObject* parent)
    : QObject(parent), m_view(view), m_limit(static_cast<std::size_t>(CEditView::kMaxPos)) {
    m_pending.maxLength = kNoLimit;
    m_timer.setSingleShot(true);
    // Never early: a worker that gathers (GatherMs) hands over just before.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PaneDisplaySink::Apply);
    m_clock.start();
    if (view != nullptr) {
        connect(view, &CEditView::windowTextReplaced, this, &PaneDisplaySink::DiscardPending);
    }
}

PaneDisplaySink::~PaneDisplaySink() = default;

// ---------------------------------------------------------------- worker side

void PaneDisplaySink::SetTextLimit(std::size_t chars) {
    std::lock_guard lock(m_mutex);
    // Zero selects the view's maximum, CEditView::kMaxPos.
    m_limit = chars > 0 ? chars : static_cast<std::size_t>(CEditView::kMaxPos);
    m_pending.limitChanged = true;
    PostLocked();
}

void PaneDisplaySink::ReplaceText(std::string_view text) {
    std::size_t limit;
    {
        // The limit is copied and the lock released before going on, because ReplaceTextFrom locks
        // the same non-recursive mutex.
        std::lock_guard lock(m_mutex);
        limit = m_limit;
    }
    // Without the worker's cell bookkeeping: keep the newest bytes that fit.
    const std::size_t skip = text.size() > limit ? text.size() - limit : 0;
    // The skipped count doubles as the position of the first byte kept: 1200 bytes at a limit of
    // 1000 start at 200.
    ReplaceTextFrom(text.substr(skip), skip);
}

void PaneDisplaySink::AppendText(std::string_view text) {
    std::size_t limit;
    {
        std::lock_guard lock(m_mutex);
        limit = m_limit;
    }
    AppendTextKeeping(text, limit);
}

void PaneDisplaySink::ReplaceTextFrom(std::string_view text, std::size_t firstPos) {
    std::lock_guard lock(m_mutex);
    Pending& p = m_pending;
    p.any = true;
    p.replace = true;
    p.replaceStart = firstPos;
    p.text.assign(text);
    p.dropped = 0;
    p.total = text.size();
    p.maxLength = m_limit;
    p.caretToEnd = false;
    Compact(p);
    PostLocked();
}

void PaneDisplaySink::AppendTextKeeping(std::string_view text, std::size_t keep) {
    std::lock_guard lock(m_mutex);
    Pending& p = m_pending;
    if (!p.any) {
        p.maxLength = kNoLimit;
    }
    p.any = true;
    p.text.append(text);
    p.total += text.size();
    // The bound grows by no more than the new bytes, so a later, larger keep cannot bring back
    // what an earlier one gave up: keep 10, then 5 bytes with keep 100, leaves 15.
    p.maxLength = std::min(SaturatingAdd(p.maxLength, text.size()), keep);
    p.caretToEnd = true;
    Compact(p);
    PostLocked();
}

void PaneDisplaySink::Compact(Pending& p) const {
    if (p.text.size() <= p.maxLength) {
        return;
    }
    const std::size_t surplus = p.text.size() - p.maxLength;
    // With maxLength and m_limit both 100000, a text of 150000 is left alone, and one of 200000 is
    // cut to 100000. The second test bounds the memory when maxLength is small against the slack.
    if (surplus < std::max(p.maxLength, kCompactSlack) && p.text.size() <= 2 * m_limit) {
        return; // cutting a little at a time would copy the text again and again
    }
    p.text.erase(0, surplus);
    // Keeps total equal to text.size() + dropped, on which Apply's positions rest.
    p.dropped += surplus;
}

void PaneDisplaySink::PostLocked() {
    // m_posted stays set from the post until Apply takes the batch, so a burst of updates queues
    // one call. The call is queued because the timer may only be started from its own thread.
    if (m_posted) {
        return;
    }
    m_posted = true;
    QMetaObject::invokeMethod(this, &PaneDisplaySink::Schedule, Qt::QueuedConnection);
}

// ---------------------------------------------------------------- UI thread

void PaneDisplaySink::Schedule() {
    // The apply already timed will show the new data too; a restart would put it off.
    if (m_timer.isActive()) {
        return;
    }
    qint64 wait = 0;
    {
        std::lock_guard lock(m_mutex);
        wait = WaitLocked();
    }
    m_timer.start(static_cast<int>(wait));
}

qint64 PaneDisplaySink::WaitLocked() const {
    if (m_lastApplyEndMs < 0) {
        return 0;
    }
    return ApplyDelayMs(m_clock.elapsed(), m_lastApplyStartMs, m_lastApplyEndMs);
}

int PaneDisplaySink::GatherMs() const {
    std::lock_guard lock(m_mutex);
    if (!m_posted) {
        return 0; // nothing pending: the next update posts and is timed then
    }
    // A wait of 40 ms gives 35, which leaves the worker 5 ms to hand its data over.
    return static_cast<int>(std::max<qint64>(0, WaitLocked() - kGatherMarginMs));
}

qint64 PaneDisplaySink::ApplyDelayMs(qint64 now, qint64 lastStart, qint64 lastEnd) {
    if (now - lastEnd >= kQuietMs) {
        return 0;
    }
    const qint64 cost = lastEnd - lastStart;
    // An apply from 100 to 110 makes the next due at 150, so an update at 130 waits 20 ms. One
    // from 100 to 140 costs 40, and the next is due at 180.
    const qint64 period = std::max<qint64>(kBusyIntervalMs, 2 * cost);
    return std::max<qint64>(0, std::max(lastStart + period, lastEnd + cost) - now);
}

std::size_t PaneDisplaySink::PendingBytes() const {
    std::lock_guard lock(m_mutex);
    return m_pending.text.size();
}

void PaneDisplaySink::DiscardPending() {
    std::lock_guard lock(m_mutex);
    // A limit change concerns the view and not the discarded text, so it survives. m_posted is
    // left as it is, since a call or timer may still be under way.
    const bool limitChanged = m_pending.limitChanged;
    m_pending = Pending{};
    m_pending.maxLength = kNoLimit;
    m_pending.limitChanged = limitChanged;
}

void PaneDisplaySink::Flush() {
    m_timer.stop();
    Apply();
}

void PaneDisplaySink::ApplyInGroup(CEditView& view, const Pending& p, std::size_t start,
                                   std::size_t viewLength, std::size_t keep) {
    // Covers each batch whose front was cut: Compact leaves text as long as maxLength, and later
    // appends lengthen text at least as much as the bound.
    if (keep <= p.text.size()) {
        // Nothing of the view stays: one replacement by the end of the text.
        const std::size_t skip = p.text.size() - keep;
        view.BeginBatch();
        view.SetWindowTextQuietly(std::string_view(p.text).substr(skip), p.caretToEnd);
        // With start 1000, 200 bytes in the view, 500 pending, none dropped and keep 300, skip is
        // 200 and the new start 1400.
        view.SetTextStart(start + viewLength + p.dropped + skip);
        view.EndBatch();
    } else if (p.replace) {
        view.BeginBatch();
        view.SetWindowTextQuietly(p.text, p.caretToEnd);
        view.SetTextStart(start);
        view.EndBatch();
    } else {
        // A view of 80 bytes, 30 new ones and keep 100 give a cut of 10.
        const std::size_t cut = viewLength + p.total - keep;
        view.RemoveFrontAndAppend(static_cast<int>(cut), p.text);
        if (cut > 0) {
            view.SetTextStart(start + cut);
        }
    }
    if (p.caretToEnd) {
        view.SetSel(CEditView::kMaxPos, CEditView::kMaxPos);
        view.ScrollCaret();
    }
}

void PaneDisplaySink::Apply() {
    Pending p;
    std::size_t limit;
    {
        std::lock_guard lock(m_mutex);
        std::swap(p, m_pending);
        m_pending.maxLength = kNoLimit;
        m_posted = false;
        limit = m_limit;
    }
    CEditView* view = m_view.data();
    if (view == nullptr) {
        return;
    }
    if (p.limitChanged) {
        view->LimitText(static_cast<int>(std::min<std::size_t>(limit, CEditView::kMaxPos)));
    }
    if (!p.any) {
        return;
    }
    // A replacement ends the hold, whose positions belong to the old text. For appends, clearing
    // caretToEnd also steers the batch past FollowAppend below.
    if (p.replace) {
        m_bHeld = false;
    } else if (p.caretToEnd && HoldsSelectionOf(*view)) {
        p.caretToEnd = false;
    }
    const qint64 began = m_clock.elapsed();
    const std::size_t viewLength = p.replace ? 0 : view->Text().size();
    const std::size_t start = p.replace ? p.replaceStart : view->GetTextStart();
    const std::size_t keep = std::min(SaturatingAdd(viewLength, p.total), p.maxLength);

    if (!p.replace && keep > p.text.size() && p.caretToEnd) {
        // Old text goes at the front (cut < viewLength here), the new comes at
        // the end, and the pane follows it.
        const std::size_t cut = viewLength + p.total - keep;
        view->FollowAppend(static_cast<int>(cut), p.text);
        if (cut > 0) {
            view->SetTextStart(start + cut);
        }
    } else {
        view->BeginScreenUpdate();
        ApplyInGroup(*view, p, start, viewLength, keep);
        view->EndScreenUpdate();
    }
    ++m_applyCount;
    // Locked again only after the view's work, so workers can go on merging during a slow apply.
    std::lock_guard lock(m_mutex);
    m_lastApplyStartMs = began;
    m_lastApplyEndMs = m_clock.elapsed();
    // A line that brought this mostly brings more before the next apply: it
    // is timed now, so that its updates need not wake this thread to time it
    // (an apply with nothing pending ends the run).
    m_posted = true;
    m_timer.start(static_cast<int>(WaitLocked()));
}

void PaneDisplaySink::HoldSelection(int start, int end) {
    CEditView* view = m_view.data();
    m_bHeld = view != nullptr && start >= 0 && start < end;
    if (m_bHeld) {
        // Stored by whole-text position, so that a cut before the selection does not end the hold:
        // 20 in a view starting at 1000 is 1020, as is 10 once the start is 1010.
        m_heldStart = view->GetTextStart() + static_cast<std::size_t>(start);
        m_heldEnd = view->GetTextStart() + static_cast<std::size_t>(end);
    }
}

bool PaneDisplaySink::IsHoldingSelection() {
    CEditView* view = m_view.data();
    return view != nullptr && HoldsSelectionOf(*view);
}

bool PaneDisplaySink::HoldsSelectionOf(const CEditView& view) {
    if (!m_bHeld) {
        return false;
    }
    int start = 0;
    int end = 0;
    view.GetSel(start, end);
    const std::size_t first = view.GetTextStart();
    // Once the selection differs the hold is gone for good, even if the operator selects the same
    // bytes again.
    m_bHeld = start < end && first + static_cast<std::size_t>(start) == m_heldStart &&
              first + static_cast<std::size_t>(end) == m_heldEnd;
    return m_bHeld;
}

bool PaneDisplaySink::HasPending() const {
    std::lock_guard lock(m_mutex);
    return m_pending.any || m_pending.limitChanged;
}

} // namespace ruvo
