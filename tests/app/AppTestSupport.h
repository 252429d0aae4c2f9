#pragma once
// What the application's GUI tests share: a temporary current directory, the
// program's global state put back to its start-up values, pseudo-terminal
// pairs to open as ports, and file helpers.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace ruvo::test {

class MessageRecorder;

// Makes a fresh temporary directory the current directory for its lifetime.
class TempCurrentDir {
public:
    TempCurrentDir();
    ~TempCurrentDir();
    QString Path() const { return m_dir.path(); }
    QString File(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_old;
};

// The port table, the global port numbers, the channels' modes, the port map
// and the document's first-new-document flag as they are at start-up; the
// port map finds no serial device, so COM1 and COM24 are "loop".
void ResetProgramState();

// A pseudo-terminal pair: the slave's path names a port, the test plays the
// far end on the master.
class Pty {
public:
    Pty();
    ~Pty();
    bool IsValid() const { return m_master >= 0; }
    std::string SlavePath() const { return m_slavePath; }
    int Master() const { return m_master; }
    // The test's own descriptor of the slave (kept open for the pair's life).
    int Slave() const { return m_slave; }
    // Reads what the port wrote, waiting up to timeoutMs for `count` bytes.
    std::string ReadMaster(std::size_t count, int timeoutMs = 5000);
    bool WriteMaster(const std::string& bytes);

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};

std::string ReadFileBytes(const QString& path);
bool WriteFileBytes(const QString& path, const std::string& bytes);
// The texts of the message boxes recorded so far.
QStringList RecordedTexts(const MessageRecorder& recorder);
// UTF-8 source text as CP932 bytes / CP932 bytes as UTF-8 (for comparisons).
std::string Sjis(const char8_t* utf8);

} // namespace ruvo::test
