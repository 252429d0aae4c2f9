/*
 * Switches to the temporary directory and back; the destructor body leaves it before m_dir removes
 * it.
 */
#include "TempCurrentDir.h"

#include <QDir>

namespace ruvo::test {

TempCurrentDir::TempCurrentDir() : m_old(QDir::currentPath()) {
    QDir::setCurrent(m_dir.path());
}

TempCurrentDir::~TempCurrentDir() {
    QDir::setCurrent(m_old);
}

} // namespace ruvo::test
