/*
 * Supplies the setup and the file helpers that tests share. ResetProgramState works on
 * program-wide objects (ports, channels, port map, configuration dialog), so tests in one process
 * see each other's changes unless it runs between them. TempCurrentDir likewise changes a setting
 * of the whole process, the current directory, and restores it on destruction.
 */
#include "AppTestSupport.h"

#include "MessageRecorder.h"

#include "app/RuvoDoc.h"
#include "base/Cp932.h"
#include "port/ComPort.h"
#include "port/PortConfigDialog.h"
#include "port/PortMap.h"
#include "receive/CommChannel.h"
#include "receive/DispMode.h"

#include <QDir>
#include <QFile>

namespace ruvo::test {

TempCurrentDir::TempCurrentDir() : m_old(QDir::currentPath()) {
    QDir::setCurrent(m_dir.path());
}

TempCurrentDir::~TempCurrentDir() {
    // This runs before m_dir is destroyed, so the process has left the temporary directory by the
    // time it is deleted.
    QDir::setCurrent(m_old);
}

void ResetProgramState() {
    // Port numbers start at 1 and include COM_PORT_MAX. Each port is closed before its settings
    // are zeroed.
    for (WORD n = 1; n <= COM_PORT_MAX; ++n) {
        CComPort& port = GetComPort(n);
        port.Close();
        port.GetDcb() = DCB{};
        port.GetTimeouts() = COMMTIMEOUTS{};
    }
    SetMainComNo(1);
    SetSubComNo(2);
    for (CCommChannel* channel : {&GetMainChannel(), &GetSubChannel()}) {
        channel->SetDispMode(DISP_TEXT);
        channel->SetDispStop(0);
        channel->SetRxMode(RX_NORMAL);
        channel->ClearRxText();
        channel->SetRun(1);
    }
    GetPortMap().ClearEntries();
    GetPortMap().SetFoundDevices({});
    SetPortConfigDialog(nullptr);
    g_bFirstNewDocument = 1;
}

std::string ReadFileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll().toStdString();
}

bool WriteFileBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
}

QStringList RecordedTexts(const MessageRecorder& recorder) {
    QStringList texts;
    for (const std::string& text : recorder.TextsUtf8()) {
        texts << QString::fromStdString(text);
    }
    return texts;
}

std::string Sjis(const char8_t* utf8) {
    return Cp932(utf8);
}

} // namespace ruvo::test
