#pragma once
// A wake-up descriptor for a worker that sleeps in poll: any thread calls
// Signal(), the worker polls Fd() beside its device and calls Drain() once it
// has seen it readable. The descriptor stays readable from the first Signal
// until Drain, so a signal given between the worker's look at its state and
// its poll is never lost: the poll returns at once.
//
// An eventfd; if the system refuses one, Fd() is -1 and every call is a no-op
// (a poll on -1 ignores that entry). Signal and Drain are safe from any thread.

namespace ruvo {

class Wakeup {
public:
    Wakeup();
    ~Wakeup();
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

    void Signal() const;
    void Drain() const;
    int Fd() const { return m_fd; }

private:
    const int m_fd;
};

} // namespace ruvo
