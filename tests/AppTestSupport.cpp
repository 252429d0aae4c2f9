#include "AppTestSupport.h"

#include "MessageRecorder.h"

#include "app/RuvoApp.h"
#include "app/RuvoDoc.h"
#include "base/Cp932.h"
#include "frame/MainFrame.h"
#include "port/ComPort.h"
#include "port/PortConfigDialog.h"
#include "port/PortMap.h"
#include "receive/CommChannel.h"
#include "receive/DispMode.h"
#include "ui/QtThreadWaiter.h"

#include <QFile>

namespace ruvo::test {

AppTestSupport::AppTestSupport() : m_waiter(std::make_unique<QtThreadWaiter>()) {}

AppTestSupport::~AppTestSupport() = default;

void AppTestSupport::SetUpProgram() {
    ResetProgramState();
    FreshDirectory();
    m_messages = std::make_unique<MessageRecorder>();
    m_beeps = std::make_unique<BeepRecorder>();
}

void AppTestSupport::TearDownProgram() {
    StopProgram();
    m_beeps.reset();
    m_messages.reset();
    m_dir.reset();
}

void AppTestSupport::StopProgram() {
    if (m_app && m_app->MainFrame() && m_app->MainFrame()->isVisible()) {
        m_app->MainFrame()->close();
    }
    m_app.reset();
    ResetProgramState();
}

void AppTestSupport::FreshDirectory() {
    // The old one first, so that the new one restores the directory the
    // test started from.
    m_dir.reset();
    m_dir = std::make_unique<TempCurrentDir>();
}

bool AppTestSupport::Start(const QStringList& args) {
    m_app = std::make_unique<CRuvoApp>();
    return m_app->InitInstance(args);
}

CMainFrame* AppTestSupport::Frame() const {
    return m_app->MainFrame();
}

QString AppTestSupport::IniPath() const {
    return m_dir->File(QStringLiteral("Ruvo.ini"));
}

bool AppTestSupport::WriteIni(const std::string& text) const {
    return WriteFileBytes(IniPath(), text);
}

QStringList AppTestSupport::Messages() const {
    return RecordedTexts(*m_messages);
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
