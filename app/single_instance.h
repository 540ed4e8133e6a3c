// The lock that keeps a second copy of the program from running: "VendroxBrennvik" in a folder that only this user
// can write to (the user's runtime folder, else a folder of the program's under the user's cache folder), so that
// no other user can plant a lock that keeps the program from starting.
#pragma once

#include <QString>

#include <memory>
#include <string>

class QLockFile;

namespace vendrox {

class SingleInstance
{
public:
    // folder: where the lock lives; empty means defaultFolder().
    explicit SingleInstance(const QString& folder = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock; false when another copy holds it or the lock file cannot be made (see failure()). The lock is
    // held until this object goes. A folder that is not the user's own with mode 0700 is refused.
    bool acquire();
    // After a failed acquire(): empty when another copy holds the lock, else why the lock could not be taken.
    std::string failure() const;
    // After a failed acquire() with an empty failure(): the process number of the copy that holds the lock (0 when
    // unknown).
    qint64 holder() const;

    static QString lockFileName() { return QStringLiteral("VendroxBrennvik.lock"); }
    // The user's runtime folder ($XDG_RUNTIME_DIR) when it is theirs with mode 0700; else "vendrox" under the user's
    // cache folder, made with mode 0700 (never a folder that others share, such as /tmp).
    static QString defaultFolder();
    // Why folder may not hold the lock (empty when it may): it must be a real folder owned by this user that no one
    // else may enter.
    static std::string folderRefusal(const QString& folder);

private:
    QString m_folder;
    std::string m_refusal;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace vendrox
