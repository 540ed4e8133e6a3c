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

void RavloIni::write(const QString& key, const QString& value)
{
    // Create the file owner-only before the first byte of personal data goes into it.
    if (!QFileInfo::exists(m_path)) {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly))
            file.setPermissions(kOwnerOnly);
    }
    m_settings->setValue(kSection + key, value);
    m_settings->sync();
    restrictPermissions();
}

void RavloIni::restrictPermissions()
{
    QFile file(m_path);
    if (file.exists() && file.permissions() != kOwnerOnly)
        file.setPermissions(kOwnerOnly);
}

} // namespace vendrox
