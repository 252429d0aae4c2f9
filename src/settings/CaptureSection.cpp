#include "settings/CaptureSection.h"

#include <optional>

namespace ruvo {

namespace {

// The value when it lies in [low, high], fallback otherwise (and when missing).
std::uint32_t InRangeOr(const IniFile& file, const char* key, long long low, long long high,
                        std::uint32_t fallback) {
    const std::optional<long long> value = file.GetInt(CaptureSection::kSection, key);
    return value && *value >= low && *value <= high ? static_cast<std::uint32_t>(*value) : fallback;
}

bool FlagOr(const IniFile& file, const char* key, bool fallback) {
    return file.GetInt(CaptureSection::kSection, key).value_or(fallback ? 1 : 0) != 0;
}

} // namespace

bool CaptureSection::IsIn(const IniFile& file) {
    return !file.Entries(kSection).empty();
}

CaptureSection CaptureSection::ReadFrom(const IniFile& file) {
    CaptureSection section;
    section.folder = file.GetString(kSection, kFolderKey).value_or(std::string());
    section.writePcap = FlagOr(file, kPcapKey, true);
    section.writeLog = FlagOr(file, kLogKey, true);
    if (!section.writePcap && !section.writeLog) {
        section.writePcap = section.writeLog = true;
    }
    section.gapMs = InRangeOr(file, kGapKey, 0, kMaxGapMs, 0);
    section.rotateMiB = InRangeOr(file, kRotateKey, 1, kMaxRotateMiB, kDefaultRotateMiB);
    return section;
}

void CaptureSection::WriteTo(IniFile& file) const {
    file.SetString(kSection, kFolderKey, folder);
    file.SetInt(kSection, kPcapKey, writePcap ? 1 : 0);
    file.SetInt(kSection, kLogKey, writeLog ? 1 : 0);
    file.SetInt(kSection, kGapKey, gapMs);
    file.SetInt(kSection, kRotateKey, rotateMiB);
}

CaptureSettings CaptureSection::ToCaptureSettings(const std::string& folderPath) const {
    CaptureSettings settings;
    settings.folder = folderPath;
    settings.writePcap = writePcap;
    settings.writeLog = writeLog;
    settings.gapNs = static_cast<std::int64_t>(gapMs) * 1000000;
    settings.rotateBytes = static_cast<std::uint64_t>(rotateMiB) << 20;
    return settings;
}

} // namespace ruvo
