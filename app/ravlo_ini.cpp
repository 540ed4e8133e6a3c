#include "app/ravlo_ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace vendrox {

namespace {
constexpr qsizetype kMaxValueChars = 127;
const QString kSection = QStringLiteral("PD/");
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
} // namespace

RavloIni::RavloIni(const QString& path)
    : m_path(path), m_settings(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
}

RavloIni::~RavloIni() = default;

QString RavloIni::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("ravlo.ini"));
}

QString RavloIni::read(const QString& key, const QString& fallback) const
{
    const QVariant value = m_settings->value(kSection + key);
    if (!value.isValid())
        return fallback;
    return value.toString().left(kMaxValueChars);
}

void RavloIni::createOwnerOnly()
{
    // Create the file owner-only before the first byte of personal data goes into it.
    if (!QFileInfo::exists(m_path)) {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly))
            file.setPermissions(kOwnerOnly);
    }
}

void RavloIni::write(const QString& key, const QString& value)
{
    createOwnerOnly();
    m_settings->setValue(kSection + key, value);
    m_settings->sync();
    restrictPermissions();
}

bool RavloIni::writeAll(const std::vector<std::pair<QString, QString>>& values, std::string& error)
{
    createOwnerOnly();
    for (const auto& [key, value] : values)
        m_settings->setValue(kSection + key, value);
    m_settings->sync(); // one write of the whole file, through a temporary file beside it
    restrictPermissions();
    if (m_settings->status() == QSettings::NoError)
        return true;
    error = "Opplysningene om testpersonen kunne ikke lagres i " + m_path.toStdString() +
            " (filen kan ikke skrives). De kan ikke hentes fram igjen med Alt+S.";
    return false;
}

void RavloIni::restrictPermissions()
{
    QFile file(m_path);
    if (file.exists() && file.permissions() != kOwnerOnly)
        file.setPermissions(kOwnerOnly);
}

bool RavloIni::forgetPerson(const QString& name, std::string& error)
{
    if (name.isEmpty() || read(ravlo::Namn, QString()) != name)
        return true;
    std::vector<std::pair<QString, QString>> cleared;
    for (const QString* key : {&ravlo::Namn, &ravlo::Adress, &ravlo::Telefon, &ravlo::Nationalitet, &ravlo::HomeLanguage,
                               &ravlo::Utbildning, &ravlo::Other, &ravlo::BornDate, &ravlo::Sex, &ravlo::Handedness})
        cleared.emplace_back(*key, QString());
    return writeAll(cleared, error);
}

} // namespace vendrox
