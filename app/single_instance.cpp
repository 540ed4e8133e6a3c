#include "app/single_instance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace vendrox {

SingleInstance::SingleInstance(const QString& folder)
{
    const QString dir = folder.isEmpty() ? defaultFolder() : folder;
    QDir().mkpath(dir);
    m_lock = std::make_unique<QLockFile>(QDir(dir).filePath(lockFileName()));
    // A lock is stale only when the copy that took it no longer runs, however long it has been held.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

bool SingleInstance::acquire()
{
    return m_lock->tryLock(0);
}

std::string SingleInstance::failure() const
{
    switch (m_lock->error()) {
    case QLockFile::NoError:
    case QLockFile::LockFailedError:
        return {};
    case QLockFile::PermissionError:
        return "Programmet kan ikke starte: låsefilen " + m_lock->fileName().toStdString() +
               " kan ikke opprettes (ingen skrivetilgang til mappen).";
    case QLockFile::UnknownError:
        break;
    }
    return "Programmet kan ikke starte: låsefilen " + m_lock->fileName().toStdString() + " kan ikke opprettes.";
}

} // namespace vendrox
