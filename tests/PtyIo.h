#pragma once
// The far end's reads and writes for tests that play a device on the master of
// a pseudo-terminal pair: each waits in poll for the descriptor, never longer
// than the deadline given, so a test never sleeps and never hangs. They work on
// blocking and non-blocking descriptors alike.
//
// Nothing here fails loudly: WriteAll says whether every byte went out in time,
// ReadUpTo returns what arrived (fewer bytes after the deadline, a hang-up or
// an error).

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace ruvo::test {

// Writes every byte of bytes to fd, waiting for room until the deadline.
bool WriteAll(int fd, std::string_view bytes, std::chrono::milliseconds deadline);

// Reads from fd until n bytes have arrived or the deadline has passed; never
// more than n bytes.
std::string ReadUpTo(int fd, std::size_t n, std::chrono::milliseconds deadline);

} // namespace ruvo::test
