#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "store/settings.h"

namespace vendrox {
namespace {

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }

    void writeSettings(const QByteArray& text, QFile::Permissions permissions)
    {
        const QString path = QString::fromStdString(settingsFilePath());
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        ASSERT_TRUE(file.setPermissions(permissions));
    }

    QTemporaryDir config;
};

TEST_F(SettingsTest, WithoutASettingsFileTheSqliteFileOfTheWorkingFolderIsUsed)
{
    EXPECT_EQ(settingsFilePath(), config.path().toStdString() + "/vendrox/vendrox.conf");
    ConnectionSettings s = readConnectionSettings("/srv/clinic");
    EXPECT_EQ(s.databasePath, "/srv/clinic/Vendrox.db");
    EXPECT_TRUE(s.connectionString.empty());
    EXPECT_TRUE(s.user.empty());
    EXPECT_TRUE(s.password.empty());
}

TEST_F(SettingsTest, ConnectionAndAccountComeFromTheFile)
{
    writeSettings("[Database]\nConnectionString=DSN=clinic\nDatabaseUser=vendrox\nDatabasePassword=s3cret\n",
                  QFile::ReadOwner | QFile::WriteOwner);
    std::string warning;
    ConnectionSettings s = readConnectionSettings("/srv/clinic", &warning);
    EXPECT_EQ(s.connectionString, "DSN=clinic");
    EXPECT_EQ(s.user, "vendrox");
    EXPECT_EQ(s.password, "s3cret");
    EXPECT_TRUE(warning.empty());
}

TEST_F(SettingsTest, PasswordInAFileOthersCanReadIsNotUsedAndNotShown)
{
    writeSettings("[Database]\nDatabaseUser=vendrox\nDatabasePassword=s3cret\n",
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    std::string warning;
    ConnectionSettings s = readConnectionSettings("/srv/clinic", &warning);
    EXPECT_TRUE(s.password.empty());
    EXPECT_EQ(s.user, "vendrox");
    EXPECT_FALSE(warning.empty());
    EXPECT_EQ(warning.find("s3cret"), std::string::npos);
}

} // namespace
} // namespace vendrox
