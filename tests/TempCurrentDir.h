#pragma once
// Makes a fresh temporary directory the current directory for its lifetime,
// and the one before current again when it goes. Nest them strictly: the
// newest must go first.

#include <QString>
#include <QTemporaryDir>

namespace ruvo::test {

class TempCurrentDir {
public:
    TempCurrentDir();
    ~TempCurrentDir();
    TempCurrentDir(const TempCurrentDir&) = delete;
    TempCurrentDir& operator=(const TempCurrentDir&) = delete;

    QString Path() const { return m_dir.path(); }
    QString File(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_old;
};

} // namespace ruvo::test
