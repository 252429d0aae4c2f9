/*
 * Reads the files a capture wrote back into plain values that a test can compare. ReadWithTshark
 * runs tshark, takes its tab-separated output a line at a time and turns each line into a
 * PcapPacket, from which DataOf and LostBytesOf then draw. ReadLog goes through the text log and
 * folds indented lines into the record above them. CaptureFiles puts a folder's files in order by
 * the stamp in their names. Nothing is shared between calls. Damaged input mostly shows in an ok
 * flag, beside whatever could still be read.
 */
#include "CaptureReadBack.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <tuple>

namespace ruvo::test {

namespace {

// std::getline reports no empty field after a final separator, so that one is added by hand:
// "1\t\t" gives "1" and "" from the loop and a third, empty field here. An empty line gives no
// fields at all.
std::vector<std::string> Split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, separator)) {
        fields.push_back(field);
    }
    if (!line.empty() && line.back() == separator) {
        fields.emplace_back();
    }
    return fields;
}

// An empty field becomes -1, the value PcapPacket uses for a field the packet lacks. Base 0 takes
// decimal and 0x forms alike, so "0x02" and "2" both give 2.
int Number(const std::string& text) {
    return text.empty() ? -1 : static_cast<int>(std::strtol(text.c_str(), nullptr, 0));
}

std::string FromHex(const std::string& hex) {
    std::string bytes;
    // Written as i + 1 < size, the test holds for an empty string too, where size - 1 would wrap
    // round. An odd last digit is left out.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// Stays in integers, as a double could lose microseconds. The fraction is padded or cut to six
// digits: "12.5" gives 12 * 1000000 + 500000, and "12.123456789" keeps 123456. Without a dot the
// fraction becomes "000000".
std::int64_t EpochUs(const std::string& text) {
    const std::size_t dot = text.find('.');
    const std::int64_t seconds = std::stoll(text.substr(0, dot));
    std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    fraction.resize(6, '0');
    return seconds * 1000000 + std::stoll(fraction);
}

} // namespace

TsharkRead ReadWithTshark(const std::string& path) {
    const std::string command = "tshark -r '" + path +
                                "' -T fields -e frame.time_epoch -e rtacser.eventtype"
                                " -e rtacser.rts -e rtacser.cts -e data"
                                " -e rtacser.dtr -e rtacser.dsr -e rtacser.dcd 2>/dev/null";
    TsharkRead read;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return read;
    }
    std::string output;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    // A shell that cannot find tshark exits with 127, so a missing program also leaves ok false.
    read.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> f = Split(line, '\t');
        // The command asks for eight fields and the indexes below follow its order, with data at 4
        // between cts and dtr. A short line spoils ok, but the packets around it are still kept.
        if (f.size() < 8) {
            read.ok = false;
            continue;
        }
        PcapPacket packet;
        packet.timeUs = EpochUs(f[0]);
        packet.eventType = Number(f[1]);
        packet.rts = Number(f[2]);
        packet.cts = Number(f[3]);
        packet.data = FromHex(f[4]);
        packet.dtr = Number(f[5]);
        packet.dsr = Number(f[6]);
        packet.dcd = Number(f[7]);
        read.packets.push_back(std::move(packet));
    }
    return read;
}

// Packet boundaries vanish in the result, so a test can compare the byte stream however it was cut
// into packets.
std::string DataOf(const std::vector<PcapPacket>& packets, int eventType) {
    std::string data;
    for (const PcapPacket& packet : packets) {
        if (packet.eventType == eventType) {
            data += packet.data;
        }
    }
    return data;
}

std::uint64_t LostBytesOf(const PcapPacket& packet) {
    // "COM3 4096 bytes in 3 records not captured"
    const std::size_t space = packet.data.find(' ');
    // strtoull stops at the first character that is no digit, so "COM3 4096 bytes in 3 records"
    // gives 4096.
    return space == std::string::npos ? 0
                                      : std::strtoull(packet.data.c_str() + space + 1, nullptr, 10);
}

namespace {

// "2027-01-02 20:03:56.811330 COM3 RX 12 |02 68 ...| text": the bytes of a
// hexadecimal field between bars; false when the line has none.
bool HexField(const std::string& line, std::string& bytes) {
    const std::size_t open = line.find('|');
    const std::size_t close = open == std::string::npos ? open : line.find('|', open + 1);
    if (close == std::string::npos) {
        return false;
    }
    std::istringstream hex(line.substr(open + 1, close - open - 1));
    for (std::string byte; hex >> byte;) {
        // Appends to what bytes already holds; ReadLog relies on this to gather a record spread
        // over several lines.
        bytes += static_cast<char>(std::stoi(byte, nullptr, 16));
    }
    return true;
}

} // namespace

std::vector<LogEntry> ReadLog(const std::string& path, bool* ok) {
    *ok = true;
    std::vector<LogEntry> entries;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(" ")) {
            // The check for an empty list comes first, since back() needs an entry: an indented
            // line at the top of the log has no record to continue.
            if (entries.empty() || !HexField(line, entries.back().bytes)) {
                *ok = false;
            } else {
                entries.back().lines.push_back(line);
            }
            continue;
        }
        std::istringstream words(line);
        LogEntry entry;
        std::string date, clock;
        words >> date >> clock >> entry.port >> entry.word;
        entry.time = date + " " + clock;
        entry.lines.push_back(line);
        if (entry.word == "RX" || entry.word == "TX") {
            words >> entry.length;
            if (!HexField(line, entry.bytes)) {
                *ok = false;
            }
        } else {
            std::getline(words >> std::ws, entry.rest);
        }
        // A line with fewer than four words leaves word empty. It still becomes an entry, so a
        // test can see it in lines.
        if (entry.word.empty()) {
            *ok = false;
        }
        entries.push_back(std::move(entry));
    }
    // Lengths can be compared only now, because continuation lines add bytes after a record's
    // first line has been read.
    for (const LogEntry& entry : entries) {
        if ((entry.word == "RX" || entry.word == "TX") && entry.bytes.size() != entry.length) {
            *ok = false;
        }
    }
    return entries;
}

std::vector<std::string> CaptureFiles(const std::string& folder, const std::string& extension) {
    // <port>_<date>-<time>[-k].<extension>
    std::vector<std::tuple<std::string, int, std::string>> found;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        const std::string name = item.path().filename().string();
        if (item.path().extension() != "." + extension) {
            continue;
        }
        const std::string stem = item.path().stem().string();
        const std::size_t underscore = stem.find('_');
        std::string stamp = stem.substr(underscore + 1);
        int attempt = 1;
        // A plain stamp has 8 + 1 + 6 = 15 characters. "20270102-200356-2" has 17: the attempt
        // starts at index 16 and gives 2, and the stamp is cut back to 15. Names without a suffix
        // count as attempt 1.
        if (stamp.size() > 15) { // YYYYMMDD-HHMMSS-k
            attempt = std::stoi(stamp.substr(16));
            stamp.resize(15);
        }
        found.emplace_back(stamp, attempt, item.path().string());
    }
    // directory_iterator promises no order. Stamps of fixed width sort by time as text, and the
    // attempt is compared as a number, so -10 comes after -2.
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (const auto& entry : found) {
        paths.push_back(std::get<2>(entry));
    }
    return paths;
}

} // namespace ruvo::test
