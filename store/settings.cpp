#include "store/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace vendrox {

namespace {

std::string readSetting(const QSettings& file, const SettingKey& key)
{
    return file.value(QString::fromUtf8(key.key), QString::fromUtf8(key.defaultValue)).toString().toStdString();
}

} // namespace

std::string settingsFilePath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("vendrox/vendrox.conf")).toStdString();
}

ConnectionSettings readConnectionSettings(const std::string& workingFolder, std::string* warning)
{
    ConnectionSettings result = ConnectionSettings::forSqliteFile(
        QDir(QString::fromStdString(workingFolder)).filePath(QString::fromUtf8(kDatabaseFileName)).toStdString());

    const QString path = QString::fromStdString(settingsFilePath());
    if (!QFileInfo::exists(path))
        return result;

    QSettings file(path, QSettings::IniFormat);
    result.connectionString = readSetting(file, settings::ConnectionString);
    result.sqliteDriver = readSetting(file, settings::SqliteDriver);
    result.user = readSetting(file, settings::DatabaseUser);
    std::string password = readSetting(file, settings::DatabasePassword);
    if (!password.empty()) {
        const QFile::Permissions others = QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther;
        if (QFile::permissions(path) & others) {
            if (warning)
                *warning = "Innstillingsfilen " + path.toStdString() +
                           " kan leses av andre brukere. DatabasePassword blir ikke brukt før filen bare kan "
                           "leses av eieren (chmod 600).";
        } else {
            result.password = password;
        }
    }
    return result;
}

} // namespace vendrox
