#pragma once
// The application fixture of the GUI tests that run the program or its pieces
// (application, document, frame): a temporary current directory, the
// program's global state put back to its start-up values, and file helpers.
// Pseudo-terminal pairs to open as ports are in PtyPair.h.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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

// The port table, the global port numbers, the channels' modes, the port map,
// the document's first-new-document flag and the installed port configuration
// dialog (none) as they are at start-up; the port map finds no serial device,
// so COM1 and COM24 are "loop".
void ResetProgramState();

std::string ReadFileBytes(const QString& path);
bool WriteFileBytes(const QString& path, const std::string& bytes);
// The texts of the message boxes recorded so far.
QStringList RecordedTexts(const MessageRecorder& recorder);
// UTF-8 source text as CP932 bytes / CP932 bytes as UTF-8 (for comparisons).
std::string Sjis(const char8_t* utf8);

} // namespace ruvo::test
