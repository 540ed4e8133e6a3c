// vendrox-admin backup TARGET [--force] [--encrypt [--passphrase-stdin]]: a consistent copy of the database for a
// clinic's nightly job, taken while the program may have the database open; encrypted for media that leave the
// office.
#include <unistd.h>

#include <cstdio>

#include "cli/admin_commands.h"
#include "cli/terminal_secret.h"
#include "records/database_backup.h"
#include "records/encrypted_backup.h"
#include "store/access_log.h"
#include "store/log_protection.h"
#include "store/settings.h"
#include "store/users.h"

namespace vendrox::admin {

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: vendrox-admin [--db FILE] backup TARGET [--force] [--encrypt [--passphrase-stdin]]\n"
                 "Copies the database (--db FILE, else the settings' database) to TARGET and checks the\n"
                 "copy with SQLite's integrity check. An existing TARGET is replaced only with --force.\n"
                 "--encrypt seals the copy with a passphrase of at least %d characters, asked twice on the\n"
                 "terminal (not shown) or read as one line from standard input with --passphrase-stdin; never\n"
                 "give it on the command line. An encrypted copy's name ends in %s by custom; vendrox-admin\n"
                 "restore opens it.\n",
                 kMinPassphraseChars, kEncryptedBackupSuffix);
    return 2;
}

// The passphrase of an encrypted copy: one line of standard input, or typed twice on the terminal.
bool readNewPassphrase(bool fromStdin, std::string& passphrase)
{
    passphrase.reserve(1024); // so that reading a line does not leave copies behind in freed buffers
    if (fromStdin) {
        if (!readSecretLine(passphrase)) {
            std::fprintf(stderr, "vendrox-admin: no passphrase on standard input\n");
            return false;
        }
    } else {
        if (!isatty(STDIN_FILENO)) {
            std::fprintf(stderr, "vendrox-admin: standard input is not a terminal; use --passphrase-stdin\n");
            return false;
        }
        std::string again;
        again.reserve(1024);
        WipeOnExit wipeAgain(again);
        if (!readHidden("Passphrase: ", passphrase) || !readHidden("Repeat passphrase: ", again)) {
            std::fprintf(stderr, "vendrox-admin: no passphrase read\n");
            return false;
        }
        if (passphrase != again) {
            std::fprintf(stderr, "vendrox-admin: the two passphrases differ\n");
            return false;
        }
    }
    if (!passphraseLongEnough(passphrase)) {
        std::fprintf(stderr, "vendrox-admin: a passphrase has at least %d characters\n", kMinPassphraseChars);
        return false;
    }
    return true;
}

} // namespace

int runBackup(const Context& context, const Arguments& args)
{
    std::string target;
    bool force = false;
    bool encrypt = false;
    bool passphraseStdin = false;
    for (const std::string& arg : args) {
        if (arg == "--help") {
            usage();
            return 0;
        }
        if (arg == "--force")
            force = true;
        else if (arg == "--encrypt")
            encrypt = true;
        else if (arg == "--passphrase-stdin")
            passphraseStdin = true;
        else if (arg.starts_with("-") || !target.empty())
            return usage();
        else
            target = arg;
    }
    if (target.empty() || (passphraseStdin && !encrypt))
        return usage();

    const ConnectionSettings connection = commandConnection(context);
    if (!connection.connectionString.empty()) {
        std::fprintf(stderr,
                     "vendrox-admin: the database is reached through a connection string (%s); back it up with "
                     "the database server's own tools\n",
                     settingsFilePath().c_str());
        return 1;
    }
    const std::string& source = connection.databasePath;
    if (isDatabaseFile(source, target)) {
        std::fprintf(stderr, "vendrox-admin: %s is the database itself or one of its files; choose another target\n",
                     target.c_str());
        return 1;
    }
    if (!force && access(target.c_str(), F_OK) == 0) {
        std::fprintf(stderr, "vendrox-admin: %s exists; give --force to replace it\n", target.c_str());
        return 1;
    }

    std::string passphrase;
    WipeOnExit wipePassphrase(passphrase); // on every way out
    if (encrypt && !readNewPassphrase(passphraseStdin, passphrase))
        return 1;

    // Logged before the copy, so that the copy holds its own row too; without the row there is no copy.
    {
        Database db(context.messenger);
        if (!db.OpenDatabase(connection) || !OpenAccessLog(db) ||
            !WriteAccessLog(db, AccessAction::Backup, 0, encrypt ? "kryptert" : "ukryptert"))
            return 1;
    }

    std::string error;
    BackupOptions options;
    options.replaceExisting = force;
    const BackupStatus status = encrypt ? backupDatabaseEncrypted(source, target, passphrase, error, options)
                                        : backupDatabaseFile(source, target, error, options);
    switch (status) {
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
