#pragma once
// How the text log words its records, in UTF-8, one record per line:
//
//   2027-01-02 20:03:56.811330 COM3 RX 12 |02 68 65 6c 6c 6f 03 0d 0a 41 42 43| .hello...ABC
//
// the local time to the microsecond, the port, the direction, the length,
// the bytes in hexadecimal between bars, then the bytes as text: printable
// ASCII as itself, CP932 half-width katakana and double-byte characters as
// those characters, every other byte (the control bytes among them) as a dot.
// A record of more than 16 bytes goes on over lines of 16 bytes each,
// indented to its first bar; the last is padded so that its text stands
// under the others. A double-byte character that the wrap splits is shown on
// the line where it starts.
//
// The other records are lines of their own: time, port, a word, its text:
//   ... COM3 OPEN /dev/ttyUSB0 Baud= 9600,  Data= 8,  Parity= なし, ...
//   ... COM3 LINES CTS=1 DSR=1 RI=0 DCD=1 RTS=1 DTR=1
//   ... COM3 LOST 4096 bytes in 3 records not captured
//   ... COM3 STOP
// (the events' words: START, OPEN, SETTINGS, CLOSE, DEVICE-LOST, DEVICE-BACK).

#include "capture/CaptureRecord.h"

#include <cstddef>
#include <cstdint>
#include <iconv.h>
#include <string>
#include <string_view>

namespace ruvo {

class LogLayout {
public:
    static constexpr std::size_t kBytesPerLine = 16;

    LogLayout();
    ~LogLayout();
    LogLayout(const LogLayout&) = delete;
    LogLayout& operator=(const LogLayout&) = delete;

    // Appends the lines of a data record.
    void Data(std::int64_t timeNs, WORD portNo, CaptureDirection direction, std::string_view bytes,
              std::string& out);
    // Appends the line of any other record.
    void Other(const CaptureRecord& record, std::string& out);

private:
    void AppendPrefix(std::int64_t timeNs, WORD portNo, std::string& out);
    // The text of bytes [from, to) of a record; a character whose second byte
    // lies beyond `to` is taken whole and *carry tells the next line to skip it.
    void AppendText(std::string_view record, std::size_t from, std::size_t to, std::size_t* carry,
                    std::string& out);
    bool AppendDoubleByte(const char* pair, std::string& out);

    iconv_t m_cp932;
    std::int64_t m_second = -1; // the second whose stamp m_stamp holds
    char m_stamp[32] = {};
};

} // namespace ruvo
