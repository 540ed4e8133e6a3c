#include "app/take_backup.h"

#include <QDir>
#include <QFile>

#include "app/app_context.h"
#include "app/desktop_seams.h"
#include "app/string_table.h"
#include "records/database_backup.h"
#include "support/string_ids.h"

namespace vendrox {

void TakeBackup(AppContext& context, QWidget* parent)
{
    Messenger& messenger = context.messenger();
    if (context.serverDatabase()) {
        // A server's database is not a file of ours; copying is the server's business.
        messenger.inform(loadStdString(StrBackupOnServer), MessageIcon::Information);
        return;
    }

    SaveDialogRequest request;
    request.title =
        QStringLiteral("%1  %2").arg(QStringLiteral("Vendrox"), QStringLiteral("Velg mapp att spare databasfilen i."));
    request.directory = QDir::currentPath();
    request.initialName = QStringLiteral("Vendrox_backup.db");
    request.filter = QStringLiteral("Alla filer (*.*)");
    request.defaultSuffix = QStringLiteral("db");
    request.confirmOverwrite = true;
    const QString target = desktopSeams().saveFileName(parent, request);
    if (target.isEmpty())
        return;

    std::string error;
    switch (backupDatabaseFile(QFile::encodeName(context.databaseFile()).toStdString(),
                               QFile::encodeName(target).toStdString(), error)) {
    case BackupStatus::Done:
        messenger.show(kProgramCaption, loadStdString(StrBackupDone), MessageIcon::None, MessageButtons::Ok);
        break;
    case BackupStatus::TargetIsDatabase:
        messenger.warn(loadString(StrBackupOverDatabase).replace(QStringLiteral("%s"), target).toStdString());
        break;
    case BackupStatus::TargetExists:
    case BackupStatus::Failed:
        messenger.show("Error", error, MessageIcon::Information, MessageButtons::Ok);
        break;
    }
}

} // namespace vendrox
