#include "store/settings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "store/settings_text.h"

namespace vendrox {

namespace {

// The settings file as "Section/Key" -> value (see store/settings_text.h).
bool readSettingsFile(const std::string& path, SettingValues& values, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in || !std::filesystem::is_regular_file(path)) {
        error = "Innstillingsfilen " + path + " kan ikke leses.";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = "Innstillingsfilen " + path + " kan ikke leses.";
        return false;
    }
    return parseSettingsText(text.str(), path, values, error);
}

std::string readSetting(const SettingValues& values, const SettingKey& key)
{
    const auto it = values.find(key.key);
    return it == values.end() ? std::string(key.defaultValue) : it->second;
}

// A value as a message may repeat it: printable ASCII only (anything else as '?'), at most 20 characters.
std::string printableSettingText(const std::string& text)
{
    std::string shown;
    for (const char c : text.substr(0, 20))
        shown += c >= 0x20 && c < 0x7F ? c : '?';
    return text.size() > 20 ? shown + "..." : shown;
}

} // namespace

std::string readSetting(const SettingKey& key)
{
    const std::string path = settingsFilePath();
    SettingValues values;
    std::string error;
    if (!QFile::exists(QString::fromStdString(path)) || !readSettingsFile(path, values, error))
        return key.defaultValue;
    return readSetting(values, key);
}

bool readLockMinutes(int& minutes, std::string& error)
{
    const std::string text = readSetting(settings::LockMinutes);
    int value = -1;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || value < 0 || value > kMaxLockMinutes) {
        error = "Innstillingen " + std::string(settings::LockMinutes.key) + " i " + settingsFilePath() + " er \"" +
                printableSettingText(text) + "\". Den må være et helt tall fra 1 til " +
                std::to_string(kMaxLockMinutes) +
                " (minutter uten bruk før programmet låses), eller 0 for ingen lås. Programmet avsluttes.";
        return false;
    }
    minutes = value;
    return true;
}

std::string settingsFilePath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("vendrox/vendrox.conf")).toStdString();
}

ConnectionSettings readConnectionSettings(const std::string& workingFolder, std::string* warning)
{
    ConnectionSettings result = ConnectionSettings::forSqliteFile(
        QDir(QString::fromStdString(workingFolder)).filePath(QString::fromUtf8(kDatabaseFileName)).toStdString());

    const std::string path = settingsFilePath();
    const QString qpath = QString::fromStdString(path);
    if (!QFile::exists(qpath))
        return result;

    SettingValues values;
    std::string error;
    if (!readSettingsFile(path, values, error)) {
        // Never the working folder's file instead: the settings may name the clinic's database.
        result.settingsError = error;
        return result;
    }
    result.connectionString = readSetting(values, settings::ConnectionString);
    result.sqliteDriver = readSetting(values, settings::SqliteDriver);
    result.user = readSetting(values, settings::DatabaseUser);
    std::string password = readSetting(values, settings::DatabasePassword);

    const QFile::Permissions others = QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther;
    const bool ownerOnly = !(QFile::permissions(qpath) & others);
    const bool passwordInConnection = connectionHasPassword(result.connectionString);
    if (!ownerOnly && (!password.empty() || passwordInConnection)) {
        if (warning)
            *warning = "Innstillingsfilen " + path +
                       " kan leses av andre brukere. Passordet i den (DatabasePassword eller PWD= i "
                       "ConnectionString) blir ikke brukt før filen bare kan leses av eieren (chmod 600).";
        result.connectionString = withoutPassword(result.connectionString);
        password.clear();
    }
    result.password = password;
    return result;
}

} // namespace vendrox
