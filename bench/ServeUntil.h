#pragma once
// Serving the UI thread's event loop until a condition holds, as the GUI
// benchmarks wait for panes to show what they were handed: the condition is
// looked at every checkMs by a timer of a loop of its own (quitting the
// application's loop would close the window).

#include <functional>

namespace ruvo::bench {

void ServeUntil(const std::function<bool()>& ready, int checkMs);

} // namespace ruvo::bench
