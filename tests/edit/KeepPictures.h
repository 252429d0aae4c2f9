#pragma once
// Where a test that compares two pictures leaves them when they differ: a
// folder of its own under the system's temporary folder, kept after the test
// so that they can be looked at. The text returned names the folder, for the
// failure message.

#include <QDir>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

namespace ruvo {

inline QString KeepPictures(const QString& prefix, const QImage& first, const QString& firstName,
                            const QImage& second, const QString& secondName) {
    QTemporaryDir dir(QDir::temp().filePath(prefix + QStringLiteral("-XXXXXX")));
    if (!dir.isValid()) {
        return QStringLiteral("the pictures were not kept: no temporary folder");
    }
    dir.setAutoRemove(false);
    first.save(dir.filePath(firstName));
    second.save(dir.filePath(secondName));
    return QStringLiteral("%1 and %2 are in %3").arg(firstName, secondName, dir.path());
}

} // namespace ruvo
