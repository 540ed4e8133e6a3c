#include "store/settings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <filesystem>
#include <fstream>
#include <map>

namespace vendrox {

namespace {

std::string trimmedText(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// A value written in double quotes loses them; inside, \" is a quote and \\ a backslash.
std::string unquoted(const std::string& value)
{
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return value;
    std::string out;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == '\\' && i + 2 < value.size() && (value[i + 1] == '"' || value[i + 1] == '\\'))
            ++i;
        out += value[i];
    }
    return out;
}

// The settings file as "Section/Key" -> value. Every value is the whole rest of its line after the first '=': a
// connection string keeps its ';' and ',' (the usual INI rules would cut it at ';' or split it at ',', and the
// program would then open another database than the one named). Lines starting with ';' or '#' are comments.
bool readSettingsFile(const std::string& path, std::map<std::string, std::string>& values, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in || !std::filesystem::is_regular_file(path)) {
        error = "Innstillingsfilen " + path + " kan ikke leses.";
        return false;
    }
    std::string section;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (number == 1 && line.starts_with("\xEF\xBB\xBF"))
            line.erase(0, 3);
        const std::string text = trimmedText(line);
        if (text.empty() || text.front() == ';' || text.front() == '#')
            continue;
        if (text.front() == '[' && text.back() == ']') {
            section = trimmedText(text.substr(1, text.size() - 2));
            continue;
        }
        const size_t equals = text.find('=');
        // A name with a blank in it is a line that lost its '=' ("ConnectionString DSN=clinic").
        if (equals == std::string::npos || trimmedText(text.substr(0, equals)).empty() ||
            trimmedText(text.substr(0, equals)).find_first_of(" \t") != std::string::npos) {
            error = "Innstillingsfilen " + path + ", linje " + std::to_string(number) +
                    ": ingen innstilling (ventet Navn=verdi).";
            return false;
        }
        const std::string key = trimmedText(text.substr(0, equals));
        values[section.empty() ? key : section + "/" + key] = unquoted(trimmedText(text.substr(equals + 1)));
    }
    return true;
}

std::string readSetting(const std::map<std::string, std::string>& values, const SettingKey& key)
{
    const auto it = values.find(key.key);
    return it == values.end() ? std::string(key.defaultValue) : it->second;
}

} // namespace

std::string readSetting(const SettingKey& key)
{
    const std::string path = settingsFilePath();
    std::map<std::string, std::string> values;
    std::string error;
    if (!QFile::exists(QString::fromStdString(path)) || !readSettingsFile(path, values, error))
        return key.defaultValue;
    return readSetting(values, key);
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

    std::map<std::string, std::string> values;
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
