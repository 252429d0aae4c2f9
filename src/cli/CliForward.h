#pragma once
// The classes of CLI11 (Debian's libcli11-dev) that headers name, so that
// only the sources that build a command line include the library itself.

namespace CLI {
class App;
class Option;
} // namespace CLI
