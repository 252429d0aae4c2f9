/*
 * Composes the CP932 texts shown for a capture: the size for the pane, and the messages for a
 * failed start or a stop. Both messages go through FileAndReason(), which puts headline, file and
 * reason on separate lines, and the reason comes from CaptureReasonText().
 */
#include "frame/CaptureMessages.h"

#include "base/Cp932.h"
#include "resources/MainFrameResources.h"

#include <cerrno>
#include <cstdio>

namespace ruvo {

namespace {

const char8_t* JapaneseReason(int error) {
    switch (error) {
    case ENOSPC:
        return u8"ディスクの空き容量がありません";
    case EDQUOT:
        return u8"ディスクの使用量の上限を超えました";
    case ENOENT:
        return u8"ファイルまたはフォルダがありません";
    case ENOTDIR:
        return u8"フォルダではありません";
    case EACCES:
    case EPERM:
        return u8"書き込みが許可されていません";
    case EROFS:
        return u8"読み取り専用のディスクです";
    case EIO:
        return u8"書き込み中にエラーが発生しました";
    default:
        // Null tells CaptureReasonText() to fall back on the failure's own reason text.
        return nullptr;
    }
}

std::string FileAndReason(const char8_t* headline, const CaptureFailure& failure) {
    return Cp932(headline) + "\r\n" + Utf8ToCp932(failure.file) + "\r\n" +
           CaptureReasonText(failure);
}

} // namespace

std::string CapturePaneText(std::uint64_t bytes) {
    static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB"};
    const std::string word = Cp932(kCapturePaneWord);
    if (bytes < 1024) {
        return word + " " + std::to_string(bytes) + " B";
    }
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // Divides until the value is below 1024 or the last unit is reached: 1536 bytes stay at 1.5
    // KB, 1048576 bytes become 1.0 MB, and sizes beyond 1024 TB remain in TB.
    while (value >= 1024 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    // Index 2 is GB, so GB and TB get two decimals and the smaller units one.
    std::snprintf(text, sizeof text, unit >= 2 ? "%.2f %s" : "%.1f %s", value, kUnits[unit]);
    return word + " " + text;
}

std::string CaptureReasonText(const CaptureFailure& failure) {
    if (const char8_t* reason = JapaneseReason(failure.error)) {
        return Cp932(reason);
    }
    return Utf8ToCp932(failure.reason);
}

std::string CaptureStartFailedText(const CaptureFailure& failure) {
    return FileAndReason(u8"キャプチャを開始できません　！！　", failure);
}

std::string CaptureStoppedText(const CaptureFailure& failure) {
    return FileAndReason(u8"キャプチャファイルに書き込めないため、キャプチャを停止しました　！！　",
                         failure) +
           Cp932(u8"\r\n\r\n受信はそのまま続けています　");
}

} // namespace ruvo
