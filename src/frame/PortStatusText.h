#pragma once
// The status pane's texts about the ports, in one place: what happened to a
// COM number, in the program's Japanese, then what it concerns in full-width
// brackets (the device, or the system's own words), so that the part that
// matters comes first and the 600-pixel window's message pane shows it even
// where a long device name is cut. All UTF-8.
//
//   COM3: ﾃﾞﾊﾞｲｽが外れました。戻るのを待っています（/dev/ttyUSB0）
//   COM3: ﾃﾞﾊﾞｲｽが戻りました（/dev/ttyUSB0）
//   COM5: ｻｰﾊﾞｰに接続しています（rfc2217://rack-7:3001）
//   COM5: ｻｰﾊﾞｰに接続できません（rfc2217://rack-7:3001: Connection refused）
//   COM4: ﾃﾞﾊﾞｲｽは COM3 で使用中です（/dev/ttyUSB0）
//   COM4: ﾃﾞﾊﾞｲｽは他のﾌﾟﾛｸﾞﾗﾑが使用中です（/dev/ttyUSB0）
//   COM2: ﾃﾞﾊﾞｲｽが割り当てられていません
//   COM1: 既にｵｰﾌﾟﾝしています
//   COM3: dialout ｸﾞﾙｰﾌﾟに参加し、再ﾛｸﾞｲﾝしてください（/dev/ttyUSB0: Permission denied）
//
// Any other failure shows the port layer's reason as it is ("COM3: <reason>").

#include "base/WinTypes.h"
#include "port/PortError.h"

#include <string>

namespace ruvo {

class PortStatusText {
public:
    // What is known of a failed open of port `port`.
    struct OpenFailure {
        WORD port = 0;
        std::string device;   // its device path or URL, "" when none is assigned
        PortError error;      // the open's reason
        bool wasOpen = false; // the port was open already
        WORD holder = 0;      // another COM number of ours that has the device open
        std::string group;    // the group to join (PermissionGroup), "" when none helps
    };

    static std::string Lost(WORD port, const std::string& device);
    static std::string Back(WORD port, const std::string& device);
    static std::string Connecting(WORD port, const std::string& device);
    // "" when there is nothing to tell.
    static std::string Failed(const OpenFailure& failure);
};

} // namespace ruvo
