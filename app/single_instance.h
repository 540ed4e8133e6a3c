// The lock that keeps a second copy of the program from running: "VendroxBrennvik" in the user's runtime folder.
#pragma once

#include <QString>

#include <memory>
#include <string>

class QLockFile;

namespace vendrox {

class SingleInstance
{
public:
    // folder: where the lock lives; empty means the user's runtime folder.
    explicit SingleInstance(const QString& folder = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock; false when another copy holds it or the lock file cannot be made (see failure()). The lock is
    // held until this object goes.
    bool acquire();
    // After a failed acquire(): empty when another copy holds the lock, else why the lock could not be taken.
    std::string failure() const;

    static QString lockFileName() { return QStringLiteral("VendroxBrennvik.lock"); }
    static QString defaultFolder();

private:
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace vendrox
