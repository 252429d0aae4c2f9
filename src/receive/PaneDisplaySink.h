#pragma once
// The display sink of one pane (DisplaySink.h): takes the updates a worker makes
// and applies them to the pane's edit view on the UI thread.
//
// How it works. The worker's calls only merge the update into what is pending,
// under a mutex: a replacement discards everything pending before it, appends
// are concatenated, and the length the pane may keep is tracked, so pending
// text that could never be shown is cut off at once (pending memory stays
// within about twice the pane's limit whatever the data rate). An apply that
// showed something times the next one at once, and the first update after an
// apply that found nothing posts one queued call to the UI thread, which
// starts the single shot timer. How long it waits follows the traffic: the first update after a
// quiet spell (no apply for kQuietMs) is applied at once, so a line that
// speaks now and then, or a reply to what the operator sent, shows without
// delay; while updates keep coming an apply follows the previous one's start
// by kBusyIntervalMs (or twice its cost, if longer), so a busy line costs a
// bounded number of repaints a second and nothing waits much more than
// kBusyIntervalMs plus one apply. The UI thread always gets at least as much
// time for input and painting as the last apply took. While an update waits
// for its apply, GatherMs tells a worker how long it may leave new data at its
// port without showing it any later. An apply is one change of the view: either
// append at the end and drop the oldest bytes at the front, the view following
// the end (CEditView::FollowAppend, which may leave the widget's document alone
// while nobody can tell), or, when what is pending alone fills the pane, one
// replacement by its end. The view's text start (CEditView::GetTextStart)
// follows every byte that leaves at the front.
//
// A selection the operator looks at (a match found in the pane) can be held:
// while the view's selection stays on those bytes, appends go at the end
// without moving the caret, the selection or the view, so the pane stops
// following; once the selection is another (a click, a replacement of the
// text, bytes cut at the front into it), the pane follows again.
//
// Destroy the sink (or unregister it) only after the workers that use it have
// ended. A view that goes away first is simply no longer updated. An outside
// SetWindowText on the view (a clear command) discards what is pending.
// Nothing here fails.

#include "receive/DisplaySink.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace ruvo {

class CEditView;

class PaneDisplaySink : public QObject, public DisplaySink {
    Q_OBJECT
public:
    // Applies of a busy pane start at most this often.
    static constexpr int kBusyIntervalMs = 50;
    // An update after this long without an apply is applied at once.
    static constexpr int kQuietMs = 120;
    // What GatherMs leaves before an apply, for the worker to hand over what
    // it gathered.
    static constexpr int kGatherMarginMs = 5;

    explicit PaneDisplaySink(CEditView* view, QObject* parent = nullptr);
    ~PaneDisplaySink() override;

    // ---- worker side (any thread) ----
    void SetTextLimit(std::size_t chars) override;
    void ReplaceText(std::string_view text) override;
    void AppendText(std::string_view text) override;
    void ReplaceTextFrom(std::string_view text, std::size_t firstPos) override;
    void AppendTextKeeping(std::string_view text, std::size_t keep) override;
    // Until shortly before the apply that will show what is pending.
    int GatherMs() const override;

    // ---- UI thread ----
    // Applies what is pending now (tests; readers that need the newest text).
    void Flush();
    void DiscardPending();
    bool HasPending() const;
    // Holds the view's selection [start, end) (view positions, start < end)
    // against the appends, as above.
    void HoldSelection(int start, int end);
    // Whether the held selection is still the view's.
    bool IsHoldingSelection();
    // How many applies have changed the view so far.
    std::size_t ApplyCount() const { return m_applyCount; }
    // Bytes held in the pending text right now (memory bound checks).
    std::size_t PendingBytes() const;

    // How long an update that comes at now waits for its apply, after an apply
    // that ran from lastStart to lastEnd (all on the sink's clock, in ms).
    static qint64 ApplyDelayMs(qint64 now, qint64 lastStart, qint64 lastEnd);

private:
    struct Pending {
        bool any = false;
        bool replace = false;         // the view's text is replaced
        std::size_t replaceStart = 0; // whole-text position of the replacement
        std::string text;             // bytes to show; its front may be cut off
        std::size_t dropped = 0;      // bytes cut off the front of text
        std::size_t total = 0;        // all bytes handed over: text + dropped
        std::size_t maxLength = 0;    // the view keeps at most this much afterwards
        bool caretToEnd = false;      // an append came: caret to the end, scrolled
        bool limitChanged = false;
    };

    void PostLocked();
    void Schedule();
    void Apply();
    // An apply other than a pane following new text, as one screen update.
    static void ApplyInGroup(CEditView& view, const Pending& p, std::size_t start,
                             std::size_t viewLength, std::size_t keep);
    void Compact(Pending& p) const;
    // IsHoldingSelection on view; forgets a selection that is no longer there.
    bool HoldsSelectionOf(const CEditView& view);
    // How long an update given now waits for its apply (the last apply's
    // times are read under m_mutex, or on the UI thread).
    qint64 WaitLocked() const;

    QPointer<CEditView> m_view;
    mutable std::mutex m_mutex;
    Pending m_pending;
    std::size_t m_limit;
    bool m_posted = false;

    QTimer m_timer;
    QElapsedTimer m_clock;
    // Written by the UI thread under m_mutex (GatherMs reads them on workers).
    qint64 m_lastApplyStartMs = 0;
    qint64 m_lastApplyEndMs = -1; // no apply yet
    std::size_t m_applyCount = 0;
    // The held selection in positions of the whole text (UI thread only).
    bool m_bHeld = false;
    std::size_t m_heldStart = 0;
    std::size_t m_heldEnd = 0;
};

} // namespace ruvo
