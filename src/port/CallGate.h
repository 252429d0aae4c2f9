#pragma once
// Admission of the calls into a device, shared by the back ends whose Close
// must not pull a descriptor away under a call of another thread.
//
// Every device call holds a CallGate::Call for its duration; once Close has
// begun, new calls are refused (Ok() false) at once. Close stops admitting,
// runs `wake` so that the calls blocked inside return, waits until every
// admitted call has left, and only then runs `release`. It does so once:
// a later Close, or one that comes while the first is under way, waits for
// the first to finish and returns false. Nothing here fails.

#include <condition_variable>
#include <functional>
#include <mutex>

namespace ruvo {

class CallGate {
public:
    class Call {
    public:
        explicit Call(CallGate& gate);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        bool Ok() const { return m_ok; }

    private:
        CallGate& m_gate;
        bool m_ok;
    };

    // True for the Close that did the work.
    bool Close(const std::function<void()>& wake, const std::function<void()>& release);

private:
    bool Enter();
    void Leave();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_active = 0;
    bool m_closing = false;
    bool m_closed = false;
};

} // namespace ruvo
