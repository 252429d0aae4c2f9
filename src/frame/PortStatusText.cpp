#include "frame/PortStatusText.h"

#include "port/RemoteUrl.h"

#include <cerrno>
#include <cstring>

namespace ruvo {

namespace {

// The program's words, all together.
constexpr char8_t kLost[] = u8"ﾃﾞﾊﾞｲｽが外れました。戻るのを待っています";
constexpr char8_t kBack[] = u8"ﾃﾞﾊﾞｲｽが戻りました";
constexpr char8_t kConnecting[] = u8"ｻｰﾊﾞｰに接続しています";
constexpr char8_t kConnectFailed[] = u8"ｻｰﾊﾞｰに接続できません";
constexpr char8_t kInUseByPort[] = u8"ﾃﾞﾊﾞｲｽは %1 で使用中です";
constexpr char8_t kInUseElsewhere[] = u8"ﾃﾞﾊﾞｲｽは他のﾌﾟﾛｸﾞﾗﾑが使用中です";
constexpr char8_t kNoDevice[] = u8"ﾃﾞﾊﾞｲｽが割り当てられていません";
constexpr char8_t kAlreadyOpen[] = u8"既にｵｰﾌﾟﾝしています";
constexpr char8_t kJoinGroup[] = u8"%1 ｸﾞﾙｰﾌﾟに参加し、再ﾛｸﾞｲﾝしてください";
constexpr char8_t kOpenBracket[] = u8"（";
constexpr char8_t kCloseBracket[] = u8"）";

std::string Str(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// The phrase with its "%1" replaced by value.
std::string Fill(const char8_t* phrase, const std::string& value) {
    std::string text = Str(phrase);
    return text.replace(text.find("%1"), 2, value);
}

std::string Com(WORD port) {
    return "COM" + std::to_string(port);
}

// "COMn: what（about）"; no brackets for nothing.
std::string Line(WORD port, const std::string& what, const std::string& about = {}) {
    std::string text = Com(port) + ": " + what;
    if (!about.empty()) {
        text += Str(kOpenBracket) + about + Str(kCloseBracket);
    }
    return text;
}

} // namespace

std::string PortStatusText::Lost(WORD port, const std::string& device) {
    return Line(port, Str(kLost), device);
}

std::string PortStatusText::Back(WORD port, const std::string& device) {
    return Line(port, Str(kBack), device);
}

std::string PortStatusText::Connecting(WORD port, const std::string& device) {
    return Line(port, Str(kConnecting), device);
}

std::string PortStatusText::Failed(const OpenFailure& f) {
    const PortError& error = f.error;
    if (f.wasOpen) {
        return Line(f.port, Str(kAlreadyOpen));
    }
    if (!error.IsError()) {
        return {};
    }
    if (f.device.empty()) {
        return Line(f.port, Str(kNoDevice));
    }
    if (error.err == EBUSY) {
        if (f.holder != 0) {
            return Line(f.port, Fill(kInUseByPort, Com(f.holder)), f.device);
        }
        return Line(f.port, Str(kInUseElsewhere), f.device);
    }
    if ((error.err == EACCES || error.err == EPERM) && !f.group.empty()) {
        return Line(f.port, Fill(kJoinGroup, f.group), error.message);
    }
    if (RemoteUrl::LooksRemote(f.device) && error.kind == PortErrorKind::OsError &&
        error.err != 0) {
        return Line(f.port, Str(kConnectFailed), f.device + ": " + std::strerror(error.err));
    }
    return Com(f.port) + ": " + error.message;
}

} // namespace ruvo
