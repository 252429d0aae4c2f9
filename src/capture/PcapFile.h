#pragma once
// The capture as pcap files that Wireshark and tshark read: link type 250
// (LINKTYPE_RTAC_SERIAL, "RTAC Serial Line"), written with libpcap.
//
// Every packet starts with the 12-byte RTAC serial header, all of it big
// endian: seconds and microseconds of the record's time (2 x 32 bits), the
// event type (8 bits), the control lines (8 bits: CTS 0x01, DCD 0x02, DSR
// 0x04, RTS 0x08, DTR 0x10, RING 0x20), two bytes of zero; then the payload.
//   Data RX           DATA_RX_START (2), the bytes
//   Data TX           DATA_TX_START (1), the bytes
//   Lines             STATUS_CHANGE (0), no payload
//   Event             STATUS_CHANGE (0), the port's name, the event's word and
//                     its text in UTF-8 ("COM3 OPEN /dev/ttyUSB0 Baud= 9600, ...")
//   Lost              CAPTURE_DATA_LOST (5), "COM3 1234 bytes in 5 records not captured"
//   Stop              CAPTURE_COMPLETE (6), no payload
// A data record longer than kMaxPayload becomes several packets of its time.
//
// Files rotate before one would grow beyond the rotation size (a file always
// holds at least one packet). Failures: see CaptureOutput.h and CaptureFile.h.

#include "capture/CaptureFile.h"
#include "capture/CaptureFileNames.h"
#include "capture/CaptureOutput.h"

#include <cstddef>
#include <cstdint>
#include <pcap/pcap.h>
#include <vector>

namespace ruvo {

class PcapFile final : public CaptureOutput {
public:
    static constexpr int kLinkType = DLT_RTAC_SERIAL; // 250
    static constexpr std::size_t kHeaderBytes = 12;
    static constexpr std::size_t kMaxPayload = 65536;
    static constexpr std::uint8_t kStatusChange = 0x00;
    static constexpr std::uint8_t kDataTxStart = 0x01;
    static constexpr std::uint8_t kDataRxStart = 0x02;
    static constexpr std::uint8_t kCaptureDataLost = 0x05;
    static constexpr std::uint8_t kCaptureComplete = 0x06;

    PcapFile(CaptureFileNames names, std::uint64_t rotateBytes);
    ~PcapFile() override;
    PcapFile(const PcapFile&) = delete;
    PcapFile& operator=(const PcapFile&) = delete;

    bool Open(std::int64_t timeNs, CaptureFailure& failure) override;
    bool Write(const CaptureRecord& record, CaptureFailure& failure) override;
    bool Idle(std::int64_t, CaptureFailure&) override { return true; }
    bool Flush(CaptureFailure& failure) override;
    bool Close(CaptureFailure& failure) override;
    void Abandon() override;
    std::uint64_t BytesWritten() const override { return m_doneBytes + m_file.Size(); }
    std::string CurrentPath() const override { return m_file.Path(); }

    // The RTAC control-line bits of CaptureRecord::lines.
    static std::uint8_t ControlLines(std::uint8_t lines);

private:
    bool Packet(std::int64_t timeNs, std::uint8_t type, std::uint8_t lines, const char* p,
                std::size_t n, CaptureFailure& failure);
    bool Text(const CaptureRecord& record, std::uint8_t type, const std::string& text,
              CaptureFailure& failure);

    CaptureFileNames m_names;
    const std::uint64_t m_rotateBytes;
    pcap_t* m_pcap = nullptr;
    pcap_dumper_t* m_dumper = nullptr;
    CaptureFile m_file;
    std::uint64_t m_doneBytes = 0; // in the files already completed
    std::vector<unsigned char> m_packet;
};

} // namespace ruvo
