/*
 * Writes capture records as packets through libpcap, going on in a new file when the next packet
 * would pass the size limit. Write chooses the event type and splits or words the payload; Packet
 * rotates if needed, builds the serial header and dumps the packet. Once a dumper is made over
 * m_file's stream, closing the dumper closes the stream, and m_file is told through Released. A
 * null m_dumper means that no file is open, and Flush, Close and Abandon then return at once.
 */
#include "capture/PcapFile.h"

#include "base/Cp932.h"
#include "port/ComPort.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace ruvo {

namespace {

// What libpcap puts before each packet and at the start of a file.
constexpr std::size_t kRecordHeaderBytes = 16;
constexpr std::size_t kFileHeaderBytes = 24;

void PutBig32(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

std::string PortName(WORD portNo) {
    const char* name = ComPortName(portNo);
    return name != nullptr ? name : "COM?";
}

} // namespace

// The handle belongs to no device; it supplies the link type and the snapshot length for the file
// header, 12 + 65536 = 65548 bytes, so that the largest data packet fits whole.
PcapFile::PcapFile(CaptureFileNames names, std::uint64_t rotateBytes)
    : m_names(std::move(names)), m_rotateBytes(rotateBytes),
      m_pcap(::pcap_open_dead(kLinkType, static_cast<int>(kHeaderBytes + kMaxPayload))) {}

PcapFile::~PcapFile() {
    // Cuts back only a file still open, since Close leaves no dumper behind. It comes before the
    // handle the dumper was made from is closed.
    Abandon();
    if (m_pcap != nullptr) {
        ::pcap_close(m_pcap);
    }
}

// The capture's own bits are mapped one by one because the file format fixes its own order: CTS
// and DTR together give 0x11.
std::uint8_t PcapFile::ControlLines(std::uint8_t lines) {
    std::uint8_t bits = 0;
    bits |= (lines & CAPTURE_CTS) != 0 ? 0x01 : 0;
    bits |= (lines & CAPTURE_DCD) != 0 ? 0x02 : 0;
    bits |= (lines & CAPTURE_DSR) != 0 ? 0x04 : 0;
    bits |= (lines & CAPTURE_RTS) != 0 ? 0x08 : 0;
    bits |= (lines & CAPTURE_DTR) != 0 ? 0x10 : 0;
    bits |= (lines & CAPTURE_RI) != 0 ? 0x20 : 0;
    return bits;
}

bool PcapFile::Open(std::int64_t timeNs, CaptureFailure& failure) {
    if (m_pcap == nullptr) {
        failure = CaptureFailure{m_names.Folder(), "libpcap cannot make a pcap file"};
        return false;
    }
    if (!m_file.Create(m_names, timeNs, "pcap", failure)) {
        return false;
    }
    m_dumper = ::pcap_dump_fopen(m_pcap, m_file.Stream());
    if (m_dumper == nullptr) {
        failure = CaptureFailure{m_file.Path(), ::pcap_geterr(m_pcap)};
        // No dumper took the stream over, so m_file alone gives the file up. The failure is filled
        // in first, while the path is still that of this file.
        m_file.Abandon();
        return false;
    }
    // The file is a whole (empty) capture from the start.
    return m_file.Wrote(kFileHeaderBytes, failure) && Flush(failure);
}

bool PcapFile::Flush(CaptureFailure& failure) {
    if (m_dumper == nullptr) {
        return true;
    }
    // What libpcap's stream still buffers has to go out before m_file flushes in turn. EIO stands
    // in when errno holds 0, so the failure always carries an error number.
    if (::pcap_dump_flush(m_dumper) != 0) {
        failure = MakeCaptureFailure(m_file.Path(), errno != 0 ? errno : EIO);
        return false;
    }
    return m_file.Flush(failure);
}

bool PcapFile::Close(CaptureFailure& failure) {
    if (m_dumper == nullptr) {
        return true;
    }
    // pcap_dump_close returns no result, so a write error has to show up here, before the dumper
    // is closed.
    if (!Flush(failure)) {
        Abandon();
        return false;
    }
    // Taken over while m_file still has the size; BytesWritten adds this sum to the size of the
    // current file.
    m_doneBytes += m_file.Size();
    ::pcap_dump_close(m_dumper); // closes the stream, written out already
    m_dumper = nullptr;
    m_file.Released();
    return true;
}

void PcapFile::Abandon() {
    if (m_dumper == nullptr) {
        return;
    }
    // Has to come before the dumper is closed, because that also closes the stream under m_file.
    m_file.Abandon(false);
    ::pcap_dump_close(m_dumper);
    m_dumper = nullptr;
    m_file.Released();
}

bool PcapFile::Packet(std::int64_t timeNs, std::uint8_t type, std::uint8_t lines, const char* p,
                      std::size_t n, CaptureFailure& failure) {
    const std::size_t size = kRecordHeaderBytes + kHeaderBytes + n;
    // A file with nothing but its header takes a packet of any size: with a limit of 1000, a
    // packet of 16 + 12 + 5000 = 5028 bytes goes into it rather than rotating without end. The new
    // file is opened with this packet's time.
    if (m_file.Size() > kFileHeaderBytes && m_file.Size() + size > m_rotateBytes) {
        if (!Close(failure) || !Open(timeNs, failure)) {
            return false;
        }
    }
    const auto seconds = static_cast<std::uint32_t>(timeNs / 1000000000);
    const auto micros = static_cast<std::uint32_t>(timeNs % 1000000000 / 1000);
    m_packet.resize(kHeaderBytes + n);
    PutBig32(m_packet.data(), seconds);
    PutBig32(m_packet.data() + 4, micros);
    m_packet[8] = type;
    m_packet[9] = ControlLines(lines);
    // Written each time, because m_packet is reused and would keep the payload or header bytes of
    // an earlier packet.
    m_packet[10] = 0;
    m_packet[11] = 0;
    // Records without a payload pass a null p, which must not reach memcpy.
    if (n > 0) {
        std::memcpy(m_packet.data() + kHeaderBytes, p, n);
    }
    pcap_pkthdr header{};
    header.ts.tv_sec = static_cast<time_t>(seconds);
    header.ts.tv_usec = static_cast<suseconds_t>(micros);
    header.caplen = static_cast<bpf_u_int32>(m_packet.size());
    header.len = header.caplen;
    // pcap_dump reports no result, so failures can only come from m_file, which is asked for the
    // room before and told the size after.
    if (!m_file.Reserve(size, failure)) {
        return false;
    }
    ::pcap_dump(reinterpret_cast<u_char*>(m_dumper), &header, m_packet.data());
    return m_file.Wrote(size, failure);
}

bool PcapFile::Text(const CaptureRecord& record, std::uint8_t type, const std::string& text,
                    CaptureFailure& failure) {
    const std::string payload = PortName(record.portNo) + " " + text;
    return Packet(record.timeNs, type, record.lines, payload.data(), payload.size(), failure);
}

bool PcapFile::Write(const CaptureRecord& record, CaptureFailure& failure) {
    switch (record.kind) {
    case CaptureKind::Data: {
        const std::uint8_t type =
            record.direction == CaptureDirection::Rx ? kDataRxStart : kDataTxStart;
        std::size_t offset = 0;
        // Runs at least once, so an empty record still makes a packet. 70000 bytes make two, of
        // 65536 and 4464, both with the record's time.
        do {
            const std::size_t n = std::min(kMaxPayload, record.bytes.size() - offset);
            if (!Packet(record.timeNs, type, record.lines, record.bytes.data() + offset, n,
                        failure)) {
                return false;
            }
            offset += n;
        } while (offset < record.bytes.size());
        return true;
    }
    case CaptureKind::Lines:
        return Packet(record.timeNs, kStatusChange, record.lines, nullptr, 0, failure);
    case CaptureKind::Event: {
        std::string text = CaptureEventName(record.event);
        if (!record.bytes.empty()) {
            text += " " + Cp932ToUtf8(record.bytes);
        }
        return Text(record, kStatusChange, text, failure);
    }
    case CaptureKind::Lost:
        return Text(record, kCaptureDataLost, CaptureLostText(record), failure);
    case CaptureKind::Stop:
        return Packet(record.timeNs, kCaptureComplete, record.lines, nullptr, 0, failure);
    }
    return true;
}

} // namespace ruvo
