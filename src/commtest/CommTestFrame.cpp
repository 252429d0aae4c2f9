/*
 * Checks the two test values and assembles the frame bytes; the form that takes a frame number
 * only picks the digit and leaves the rest to the general one.
 */
#include "commtest/CommTestFrame.h"

namespace ruvo {

namespace {

constexpr char kEnq = 0x05;
constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;

} // namespace

CommTestValues CheckCommTestValues(DWORD dataSize, DWORD interval) {
    if (dataSize < COMMTEST_MIN_DATA_SIZE || dataSize > COMMTEST_MAX_DATA_SIZE)
        return CommTestValues::DataSizeOutOfRange;
    if (interval < COMMTEST_MIN_INTERVAL || interval > COMMTEST_MAX_INTERVAL)
        return CommTestValues::IntervalOutOfRange;
    return CommTestValues::Ok;
}

BYTE CommTestDigit(DWORD frameNo) {
    return static_cast<BYTE>('0' + frameNo % 10);
}

std::string BuildCommTestFrame(DWORD frameNo, DWORD dataSize) {
    return BuildCommTestFrameOf(CommTestDigit(frameNo), dataSize);
}

std::string BuildCommTestFrameOf(BYTE dataByte, DWORD dataSize) {
    std::string frame;
    frame.reserve(dataSize + COMMTEST_FRAME_OVERHEAD);
    frame += kEnq;
    // Size 256 gives the bytes 00 01 00 00 and 2048 gives 00 08 00 00; shifting makes this
    // independent of the machine's own byte order.
    for (int shift = 0; shift < 32; shift += 8)
        frame += static_cast<char>((dataSize >> shift) & 0xFF);
    frame += kStx;
    frame.append(dataSize, static_cast<char>(dataByte));
    frame += kEtx;
    return frame;
}

} // namespace ruvo
