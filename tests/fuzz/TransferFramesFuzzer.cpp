// The file transfer receiver's reading of a header and of a data frame, on
// the bytes a peer may send: the checks never read outside the frame buffer,
// a header that passes holds what its fields say, its name is decoded and
// judged without reading outside it, the file status record reads back as
// it was read, and every header and frame the sending side builds passes.

#include "FuzzCheck.h"

#include "transfer/FileNameCodec.h"
#include "transfer/FileStatus.h"
#include "transfer/FileTransfer.h"
#include "transfer/TransferProtocol.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ruvo;
using ruvo::fuzz::Require;

bool SameStatus(const CFileStatus& a, const CFileStatus& b) {
    return a.m_ctime == b.m_ctime && a.m_mtime == b.m_mtime && a.m_atime == b.m_atime &&
           a.m_size == b.m_size && a.m_attribute == b.m_attribute &&
           std::strcmp(a.m_szFullName, b.m_szFullName) == 0;
}

void ReceivedHeader(const std::vector<BYTE>& frame) {
    const WORD length = GetLe16(frame.data() + HEADER_LENGTH_OFFSET);
    if (!HeaderLengthFits(length)) {
        return;
    }
    const FrameVerdict verdict = CheckHeaderFrame(frame.data(), length);
    if (verdict != FrameVerdict::Ok) {
        return;
    }
    const DWORD nameLength = GetLe32(frame.data() + HEADER_NAME_LENGTH_OFFSET);
    Require(nameLength == length - HEADER_FIXED_SIZE, "a header with another name length");
    Require(nameLength < TRANSFER_PATH_BUFFER, "a name too long for the path buffers");
    Require(Sum8(frame.data(), static_cast<WORD>(length - 1)) == frame[length - 1],
            "a header whose checksum does not match");
    const std::string lineName(reinterpret_cast<const char*>(frame.data() + HEADER_NAME_OFFSET),
                               nameLength);
    if (const auto name = NameFromCp932(lineName); name && IsSafeReceivedName(*name)) {
        Require(*name != "." && *name != ".." && name->find('/') == std::string::npos &&
                    name->find('\0') == std::string::npos,
                "a name that is no plain entry of the folder passed");
    }
    CFileStatus status;
    status.FromBytes(frame.data() + HEADER_STATUS_OFFSET);
    BYTE bytes[HEADER_STATUS_SIZE] = {};
    status.ToBytes(bytes);
    CFileStatus again;
    again.FromBytes(bytes);
    Require(SameStatus(status, again), "the file status record does not read back");
}

void BuiltHeader(FuzzedDataProvider& input) {
    CFileTransfer transfer;
    transfer.m_strLineName = input.ConsumeRandomLengthString(HEADER_NAME_MAX);
    transfer.SetFileLength(input.ConsumeIntegral<DWORD>());
    transfer.m_fileStatus.m_mtime = input.ConsumeIntegral<std::int32_t>();
    transfer.m_fileStatus.m_attribute = input.ConsumeIntegral<BYTE>();
    const WORD length = BuildHeaderFrame(transfer);
    const BYTE* frame = transfer.m_frame.data();
    Require(HeaderLengthFits(length), "a built header's length does not fit");
    const FrameVerdict expected = transfer.m_strLineName.size() < TRANSFER_PATH_BUFFER
                                      ? FrameVerdict::Ok
                                      : FrameVerdict::BadFormat;
    Require(CheckHeaderFrame(frame, length) == expected, "a built header is judged wrong");
    Require(GetLe32(frame + HEADER_FILE_LENGTH_OFFSET) == transfer.m_dwFileLength,
            "a built header lost the file length");
}

void DataFrame(FuzzedDataProvider& input) {
    std::vector<BYTE> frame = input.ConsumeBytes<BYTE>(DATA_FRAME_SIZE);
    frame.resize(DATA_FRAME_SIZE);
    const size_t count = input.ConsumeIntegralInRange<size_t>(0, DATA_CONTENT_SIZE);
    const bool inOrder = input.ConsumeBool();
    const FrameVerdict verdict = CheckDataFrame(frame.data(), count, inOrder);
    const bool sumMatches = Sum8(frame.data() + DATA_CONTENT_OFFSET, static_cast<WORD>(count)) ==
                            frame[DATA_SUM_OFFSET];
    Require((verdict == FrameVerdict::BadSum) == !sumMatches, "a data frame's checksum misjudged");
    Require(verdict != FrameVerdict::Ok ||
                (inOrder && GetLe16(frame.data() + HEADER_LENGTH_OFFSET) == DATA_FRAME_SIZE),
            "a data frame out of step passed");
    // As the sender makes it.
    frame[0] = TRANSFER_DATA;
    PutLe16(frame.data() + HEADER_LENGTH_OFFSET, static_cast<WORD>(DATA_FRAME_SIZE));
    frame[DATA_SUM_OFFSET] = Sum8(frame.data() + DATA_CONTENT_OFFSET, static_cast<WORD>(count));
    Require(CheckDataFrame(frame.data(), count, true) == FrameVerdict::Ok,
            "a frame the sender makes is refused");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, size_t size) {
    FuzzedDataProvider input(bytes, size);
    // The frame buffer holds what arrived; the rest of it is what an earlier
    // frame left there.
    std::vector<BYTE> frame = input.ConsumeBytes<BYTE>(TRANSFER_BUFFER_SIZE);
    frame.resize(TRANSFER_BUFFER_SIZE, 0xA5);
    ReceivedHeader(frame);
    BuiltHeader(input);
    DataFrame(input);
    return 0;
}
