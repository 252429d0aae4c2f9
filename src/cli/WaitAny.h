#pragma once
// The one wait of the program's main thread: for the first of some
// descriptors to become readable (a stop signal, the end of a worker), or for
// a time-out. No polling: the thread sleeps in poll until then.

#include <initializer_list>

namespace ruvo {

// The index of the first readable descriptor (a descriptor of -1 is passed
// over), or -1 once timeoutMs has passed (timeoutMs < 0: no time-out).
int WaitAny(std::initializer_list<int> fds, int timeoutMs);

} // namespace ruvo
