#pragma once
// The program's command line: -h/--help, -v/--version and the file to open
// into the send view. It is read before the application object exists, so
// that the options that only print are answered where no display can be
// opened, and again by the start-up for the file.
//
// Printing needs a Qt core application (the usage line names the program as
// it took its arguments; Qt's texts of the help may be translated), never a
// display. A line that cannot be read (an unknown option) prints the reason
// and gives exit code 2; before the application object has taken out Qt's
// own options (-platform, -display, ...) such a line is left to the start-up.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

namespace ruvo {

class CommandLine {
public:
    // args: the program's arguments, the first the program itself.
    explicit CommandLine(const QStringList& args);
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // The arguments as main received them.
    static QStringList FromArgv(int argc, char** argv);

    bool IsReadable() const { return m_bReadable; }
    // Nothing is to run: help or the version asked for, or a line that
    // cannot be read.
    bool IsOnlyPrinting() const;
    // Prints what IsOnlyPrinting stands for (help and the version to stdout,
    // the reason to stderr); the exit code: 0, or 2 for an unreadable line.
    int Print() const;
    // The file named, empty for none.
    QString GetFile() const;

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    bool m_bReadable = false;
};

} // namespace ruvo
