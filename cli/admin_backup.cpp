// vendrox-admin backup FILE [--force]: a consistent copy of the database for a clinic's nightly job, taken while
// the program may have the database open.
#include <QDir>

#include <cstdio>

#include "cli/admin_commands.h"
#include "records/database_backup.h"
#include "store/settings.h"

namespace vendrox::admin {

namespace {

int usage()
{
    std::fprintf(stderr, "usage: vendrox-admin [--db FILE] backup TARGET [--force]\n"
                         "Copies the database (--db FILE, else the settings' database) to TARGET and checks the\n"
                         "copy with SQLite's integrity check. An existing TARGET is replaced only with --force.\n");
    return 2;
}

} // namespace

int runBackup(const Context& context, const Arguments& args)
{
    std::string target;
    bool force = false;
    for (const std::string& arg : args) {
        if (arg == "--force")
            force = true;
        else if (arg.starts_with("-") || !target.empty())
            return usage();
        else
            target = arg;
    }
    if (target.empty())
        return usage();

    std::string source = context.databasePath;
    if (!context.databaseGiven) {
        const ConnectionSettings settings = readConnectionSettings(QDir::currentPath().toStdString());
        if (!settings.connectionString.empty()) {
            std::fprintf(stderr,
                         "vendrox-admin: the database is reached through a connection string (%s); back it up with "
                         "the database server's own tools\n",
                         settingsFilePath().c_str());
            return 1;
        }
        source = settings.databasePath;
    }

    std::string error;
    BackupOptions options;
    options.replaceExisting = force;
    switch (backupDatabaseFile(source, target, error, options)) {
    case BackupStatus::Done:
        return 0;
    case BackupStatus::TargetIsDatabase:
        std::fprintf(stderr, "vendrox-admin: %s is the database itself or one of its files; choose another target\n",
                     target.c_str());
        return 1;
    case BackupStatus::TargetExists:
        std::fprintf(stderr, "vendrox-admin: %s exists; give --force to replace it\n", target.c_str());
        return 1;
    case BackupStatus::Failed:
        break;
    }
    std::fprintf(stderr, "vendrox-admin: backup of %s to %s failed: %s\n", source.c_str(), target.c_str(),
                 error.c_str());
    return 1;
}

} // namespace vendrox::admin
