/*
 * FromArgv turns main's arguments into the list that the constructor parses once. The const
 * methods only query that result. When IsOnlyPrinting is true, Print supplies the output and exit
 * code; otherwise GetFile gives the file.
 */
#include "app/CommandLine.h"

#include <cstdio>

namespace ruvo {

CommandLine::CommandLine(const QStringList& args)
    : m_help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help.")),
      m_version({QStringLiteral("v"), QStringLiteral("version")},
                QStringLiteral("Shows the version.")) {
    m_parser.setApplicationDescription(QStringLiteral("Ruvo - serial communication analysis"));
    m_parser.addOption(m_help);
    m_parser.addOption(m_version);
    m_parser.addPositionalArgument(QStringLiteral("file"),
                                   QStringLiteral("A file to open into the send view."),
                                   QStringLiteral("[file]"));
    // parse() returns false on an error where process() would exit; it skips the first entry as
    // the program's name, so an empty list gets one.
    m_bReadable = m_parser.parse(args.isEmpty() ? QStringList{QStringLiteral("ruvo")} : args);
}

QStringList CommandLine::FromArgv(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    return args;
}

bool CommandLine::IsOnlyPrinting() const {
    return !m_bReadable || m_parser.isSet(m_help) || m_parser.isSet(m_version);
}

int CommandLine::Print() const {
    if (!m_bReadable) {
        std::fprintf(stderr, "ruvo: %s\n", qPrintable(m_parser.errorText()));
        return 2;
    }
    // -h together with -v prints the help alone.
    if (m_parser.isSet(m_help)) {
        std::fputs(qPrintable(m_parser.helpText()), stdout);
    } else if (m_parser.isSet(m_version)) {
        std::puts("Ruvo Version 1.2");
    }
    return 0;
}

QString CommandLine::GetFile() const {
    const QStringList files = m_parser.positionalArguments();
    // For "a.txt b.txt" this gives a.txt; later names are dropped.
    return files.isEmpty() ? QString() : files.front();
}

} // namespace ruvo
