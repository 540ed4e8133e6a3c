// vendrox-admin restore BACKUP NEW.db [--passphrase-stdin]: an encrypted backup opened into a new database.
#include <unistd.h>

#include <cstdio>

#include "cli/admin_commands.h"
#include "cli/terminal_secret.h"
#include "records/encrypted_backup.h"
#include "store/users.h"

namespace vendrox::admin {

namespace {

int usage()
{
    std::fprintf(stderr, "usage: vendrox-admin restore BACKUP NEW.db [--passphrase-stdin]\n"
                         "Opens the encrypted backup BACKUP (made by backup --encrypt) and writes the database it\n"
                         "holds to NEW.db, which must not exist. The passphrase is asked on the terminal (not shown)\n"
                         "or read as one line from standard input with --passphrase-stdin. Nothing is written\n"
                         "unless the whole backup opens and its database passes the integrity check.\n");
    return 2;
}

} // namespace

int runRestore(const Context&, const Arguments& args)
{
    std::vector<std::string> paths;
    bool passphraseStdin = false;
    for (const std::string& arg : args) {
        if (arg == "--passphrase-stdin")
            passphraseStdin = true;
        else if (arg.starts_with("-"))
            return usage();
        else
            paths.push_back(arg);
    }
    if (paths.size() != 2)
        return usage();
    const std::string& backup = paths[0];
    const std::string& target = paths[1];
    // Told before the passphrase is asked for.
    if (access(target.c_str(), F_OK) == 0) {
        std::fprintf(stderr, "vendrox-admin: %s exists; restore writes a new database only\n", target.c_str());
        return 1;
    }
    if (!isEncryptedBackup(backup) && access(backup.c_str(), R_OK) == 0) {
        std::fprintf(stderr, "vendrox-admin: %s is not an encrypted backup of Vendrox\n", backup.c_str());
        return 1;
    }

    std::string passphrase;
    passphrase.reserve(1024);
    WipeOnExit wipePassphrase(passphrase);
    if (passphraseStdin) {
        if (!readSecretLine(passphrase)) {
            std::fprintf(stderr, "vendrox-admin: no passphrase on standard input\n");
            return 1;
        }
    } else if (!isatty(STDIN_FILENO)) {
        std::fprintf(stderr, "vendrox-admin: standard input is not a terminal; use --passphrase-stdin\n");
        return 1;
    } else if (!readHidden("Passphrase: ", passphrase)) {
        std::fprintf(stderr, "vendrox-admin: no passphrase read\n");
        return 1;
    }

    std::string error;
    switch (restoreEncryptedBackup(backup, target, passphrase, error)) {
    case RestoreStatus::Done:
        std::printf("vendrox-admin: restored %s to %s\n", backup.c_str(), target.c_str());
        return 0;
    case RestoreStatus::TargetExists:
        std::fprintf(stderr, "vendrox-admin: %s exists; restore writes a new database only\n", target.c_str());
        return 1;
    case RestoreStatus::NotABackup:
        std::fprintf(stderr, "vendrox-admin: %s is not an encrypted backup of Vendrox\n", backup.c_str());
        return 1;
    case RestoreStatus::NewerVersion:
        std::fprintf(stderr, "vendrox-admin: %s was written by a newer version of Vendrox\n", backup.c_str());
        return 1;
    case RestoreStatus::WrongPassphrase:
        std::fprintf(stderr, "vendrox-admin: the passphrase does not open %s; nothing was written\n", backup.c_str());
        return 1;
    case RestoreStatus::Damaged:
        std::fprintf(stderr,
                     "vendrox-admin: %s is damaged, incomplete or was changed after it was written; nothing was "
                     "written\n",
                     backup.c_str());
        return 1;
    case RestoreStatus::Failed:
        break;
    }
    std::fprintf(stderr, "vendrox-admin: restore of %s to %s failed: %s\n", backup.c_str(), target.c_str(),
                 error.c_str());
    return 1;
}

} // namespace vendrox::admin
