#pragma once
// Reading a capture's files back the way their users do: the pcap files
// through the real tshark, the text log as a person reads it (parsed back
// into its records), and the files of a folder in the order they were made.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ruvo::test {

// One packet as tshark dissects it (RTAC Serial Line).
struct PcapPacket {
    std::int64_t timeUs = 0; // frame.time_epoch
    int eventType = -1;      // rtacser.eventtype
    int rts = -1, cts = -1, dtr = -1, dsr = -1, dcd = -1;
    std::string data; // the payload bytes
};

struct TsharkRead {
    bool ok = false; // tshark read the whole file without complaint
    std::vector<PcapPacket> packets;
};

// tshark -r path -T fields -e frame.time_epoch -e rtacser.eventtype
//        -e rtacser.rts -e rtacser.cts -e data -e rtacser.dtr -e rtacser.dsr -e rtacser.dcd
TsharkRead ReadWithTshark(const std::string& path);

inline constexpr int kRtacStatusChange = 0x00;
inline constexpr int kRtacDataTx = 0x01;
inline constexpr int kRtacDataRx = 0x02;
inline constexpr int kRtacDataLost = 0x05;
inline constexpr int kRtacComplete = 0x06;

// The data of one event type, in order.
std::string DataOf(const std::vector<PcapPacket>& packets, int eventType);
// The count of bytes a CAPTURE_DATA_LOST packet's text tells.
std::uint64_t LostBytesOf(const PcapPacket& packet);

// One record of the text log: a data record (direction "RX"/"TX", its bytes
// read back from the hexadecimal) or another line (word and the rest).
struct LogEntry {
    std::string time;
    std::string port;
    std::string word; // RX, TX, OPEN, LINES, LOST, ...
    std::size_t length = 0;
    std::string bytes; // data records
    std::string rest;  // other records: what follows the word
    std::vector<std::string> lines;
};

// The records of a log file; a line that fits no record makes *ok false.
std::vector<LogEntry> ReadLog(const std::string& path, bool* ok);

// The files of folder with the extension, in the order the capture made them
// (start time, then the -2, -3, ... of names taken in the same second).
std::vector<std::string> CaptureFiles(const std::string& folder, const std::string& extension);

} // namespace ruvo::test
