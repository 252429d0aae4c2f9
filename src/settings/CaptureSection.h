#pragma once
// The capture dialog's choices as the settings file keeps them, in a section
// of their own, "Capture Settings":
//
//   Folder       where the files go (CP932, as the file's other paths); empty
//                or missing: the current directory
//   Pcap Flag    1: write the pcap files
//   Log Flag     1: write the text log
//   Gap Time     the quiet time in ms that ends a record of the log; 0: the
//                default rule (3.5 characters at the port's baud rate, at
//                least 1 ms)
//   Rotate Size  the size in MiB at which a file is completed and the next begun
//
// Reading never fails and always gives choices a capture can start with: a
// missing key gives its default, a number is read as the profile functions
// read integers, and a hand-edited value out of range gives the default
// (Gap Time 0..kMaxGapMs, Rotate Size 1..kMaxRotateMiB; with both flags 0
// both files are written). Writing sets the section's five keys and keeps
// every other line of the file.

#include "capture/CaptureSettings.h"
#include "settings/IniFile.h"

#include <cstdint>
#include <string>

namespace ruvo {

class CaptureSection {
public:
    static constexpr char kSection[] = "Capture Settings";
    static constexpr char kFolderKey[] = "Folder";
    static constexpr char kPcapKey[] = "Pcap Flag";
    static constexpr char kLogKey[] = "Log Flag";
    static constexpr char kGapKey[] = "Gap Time";
    static constexpr char kRotateKey[] = "Rotate Size";

    static constexpr std::uint32_t kMaxGapMs = 60000;
    static constexpr std::uint32_t kDefaultRotateMiB = CaptureSettings::kDefaultRotateBytes >> 20;
    static constexpr std::uint32_t kMaxRotateMiB = 4096;

    std::string folder; // CP932; empty: the current directory
    bool writePcap = true;
    bool writeLog = true;
    std::uint32_t gapMs = 0;
    std::uint32_t rotateMiB = kDefaultRotateMiB;

    bool operator==(const CaptureSection&) const = default;

    // Whether the file has the section at all (a program that never made a
    // capture leaves the file without it).
    static bool IsIn(const IniFile& file);
    static CaptureSection ReadFrom(const IniFile& file);
    void WriteTo(IniFile& file) const;

    // The capture settings of these choices, files going to folderPath (the
    // folder as the system names it).
    CaptureSettings ToCaptureSettings(const std::string& folderPath) const;
};

} // namespace ruvo
