#include "records/database_backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace vendrox {

namespace fs = std::filesystem;

namespace {

// How long the copy waits for a writer of another connection to finish before it gives up.
constexpr int kBusyTimeoutMs = 10000;

std::string systemText(int code)
{
    return std::strerror(code);
}

// An open SQLite connection, closed when it goes out of scope.
struct Connection
{
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close(db); }

    bool open(const std::string& path, int flags, std::string& error)
    {
        const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
        if (rc != SQLITE_OK) {
            error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            return false;
        }
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        return true;
    }
};

// The temporary file the copy is written to; removed unless it was renamed to the target.
struct TemporaryFile
{
    std::string path;
    bool keep = false;
    ~TemporaryFile()
    {
        if (keep || path.empty())
            return;
        ::unlink(path.c_str());
        ::unlink((path + "-journal").c_str());
    }
};

bool syncPath(const std::string& path, int flags, std::string& error)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        error = systemText(errno);
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    const int code = errno;
    ::close(fd);
    if (!synced)
        error = systemText(code);
    return synced;
}

} // namespace

BackupStatus placeBackupFile(const std::string& temporary, const std::string& target, bool replace, std::string& error)
{
    BackupStatus placed = BackupStatus::Failed;
    if (replace) {
        if (std::rename(temporary.c_str(), target.c_str()) == 0)
            placed = BackupStatus::Done;
        else
            error = systemText(errno);
    } else if (::link(temporary.c_str(), target.c_str()) == 0) {
        // A link cannot replace a file: a target that appeared meanwhile is refused, not overwritten.
        ::unlink(temporary.c_str());
        placed = BackupStatus::Done;
    } else if (errno == EEXIST) {
        placed = BackupStatus::TargetExists;
    } else {
        error = systemText(errno);
    }
    if (placed == BackupStatus::Done) {
        // The new name itself reaches the disk with the folder.
        const fs::path path(target);
        std::string ignored;
        syncPath(path.has_parent_path() ? path.parent_path().string() : ".", O_RDONLY | O_DIRECTORY, ignored);
    }
    return placed;
}

bool syncFile(const std::string& path, std::string& error)
{
    return syncPath(path, O_RDONLY, error);
}

bool isDatabaseFile(const std::string& databasePath, const std::string& path)
{
    std::error_code ec;
    if (fs::equivalent(databasePath, path, ec))
        return true;
    const fs::path database = fs::weakly_canonical(fs::absolute(databasePath, ec), ec);
    const fs::path other = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (database == other)
        return true;
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (other == fs::path(database.string() + suffix))
            return true;
    return false;
}

std::string integrityCheck(const std::string& path)
{
    Connection copy;
    std::string error;
    if (!copy.open(path, SQLITE_OPEN_READONLY, error))
        return error;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(copy.db, "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK)
        return sqlite3_errmsg(copy.db);
    std::string result;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        if (!result.empty())
            result += "; ";
        result += text ? reinterpret_cast<const char*>(text) : "";
    }
    if (rc != SQLITE_DONE)
        result = sqlite3_errmsg(copy.db);
    sqlite3_finalize(stmt);
    return result;
}

BackupStatus backupDatabaseFile(const std::string& sourcePath, const std::string& targetPath, std::string& error,
                                const BackupOptions& options)
{
    error.clear();
    if (isDatabaseFile(sourcePath, targetPath))
        return BackupStatus::TargetIsDatabase;
    std::error_code ec;
    if (!options.replaceExisting && fs::symlink_status(targetPath, ec).type() != fs::file_type::not_found)
        return BackupStatus::TargetExists;

    struct stat sourceStat
    {
    };
    if (::stat(sourcePath.c_str(), &sourceStat) != 0) {
        error = systemText(errno);
        return BackupStatus::Failed;
    }
    if (!S_ISREG(sourceStat.st_mode)) {
        error = systemText(EISDIR);
        return BackupStatus::Failed;
    }

    // The copy grows beside the target, so that the rename that completes it stays on one file system.
    const fs::path target(targetPath);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data()); // owner-only from the start: the copy holds health data
    if (fd < 0) {
        error = systemText(errno);
        return BackupStatus::Failed;
    }
    ::close(fd);
    TemporaryFile temporary{pattern};

    {
        Connection source;
        Connection copy;
        if (!source.open(sourcePath, SQLITE_OPEN_READONLY, error) ||
            !copy.open(temporary.path, SQLITE_OPEN_READWRITE, error))
            return BackupStatus::Failed;
        sqlite3_backup* backup = sqlite3_backup_init(copy.db, "main", source.db, "main");
        if (!backup) {
            error = sqlite3_errmsg(copy.db);
            return BackupStatus::Failed;
        }
        // All pages in one step: the source stays read-locked for the whole copy, so the copy is one snapshot.
        const int stepped = sqlite3_backup_step(backup, -1);
        const int finished = sqlite3_backup_finish(backup);
        if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
            error = stepped != SQLITE_DONE ? sqlite3_errstr(stepped) : sqlite3_errmsg(copy.db);
            return BackupStatus::Failed;
        }
    }

    const std::string check = integrityCheck(temporary.path);
    if (check != "ok") {
        error = "integrity_check: " + check;
        return BackupStatus::Failed;
    }
    if (::chmod(temporary.path.c_str(), S_IRUSR | S_IWUSR) != 0) {
        error = systemText(errno);
        return BackupStatus::Failed;
    }
    if (!syncPath(temporary.path, O_RDONLY, error))
        return BackupStatus::Failed;

    const BackupStatus placed = placeBackupFile(temporary.path, targetPath, options.replaceExisting, error);
    if (placed == BackupStatus::Done)
        temporary.keep = true;
    return placed;
}

} // namespace vendrox
