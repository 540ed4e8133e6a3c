#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "store/settings.h"
#include "support/messenger.h"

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

TEST_F(SettingsTest, EachValueIsTheWholeLineAfterTheEqualsSign)
{
    struct Case
    {
        const char* line;
        const char* connection;
    };
    const Case cases[] = {
        {"ConnectionString=DSN=clinic;UID=a", "DSN=clinic;UID=a"},
        {"ConnectionString=DSN=a,b", "DSN=a,b"},
        {"ConnectionString = DSN=clinic;Database=x ", "DSN=clinic;Database=x"},
        {"ConnectionString=\"DSN=clinic;UID=a\"", "DSN=clinic;UID=a"},
        {"ConnectionString=\"DSN=a;Opt=\\\"q\\\"\"", "DSN=a;Opt=\"q\""},
        {"ConnectionString=Driver={PostgreSQL Unicode};Server=db,5432;Database=vendrox",
         "Driver={PostgreSQL Unicode};Server=db,5432;Database=vendrox"},
        {"ConnectionString=", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        writeSettings(QByteArray("; the clinic's database\n[Database]\n# the server\n") + c.line +
                          "\nDatabaseUser=a,b;c\nDatabasePassword=p,w;d\n",
                      QFile::ReadOwner | QFile::WriteOwner);
        std::string warning;
        const ConnectionSettings s = readConnectionSettings("/srv/clinic", &warning);
        EXPECT_EQ(s.connectionString, c.connection);
        EXPECT_EQ(s.user, "a,b;c");
        EXPECT_EQ(s.password, "p,w;d");
        EXPECT_TRUE(s.settingsError.empty()) << s.settingsError;
        EXPECT_TRUE(warning.empty()) << warning;
    }
}

TEST_F(SettingsTest, AFileThatCannotBeReadNeverFallsBackToTheLocalDatabase)
{
    // A line that is no setting, and a folder where the file should be.
    for (const QByteArray& text : {QByteArray("[Database]\nConnectionString DSN=clinic\n"),
                                   QByteArray("[Database]\nDatabaseUser=a\nConnectionString\n"), QByteArray()}) {
        SCOPED_TRACE(text.toStdString());
        if (text.isEmpty()) {
            QFile::remove(QString::fromStdString(settingsFilePath()));
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(settingsFilePath())));
        } else {
            writeSettings(text, QFile::ReadOwner | QFile::WriteOwner);
        }
        const ConnectionSettings s = readConnectionSettings("/srv/clinic");
        EXPECT_NE(s.settingsError.find(settingsFilePath()), std::string::npos) << s.settingsError;
        RecordingMessenger messenger;
        Database db(messenger);
        EXPECT_FALSE(db.OpenDatabase(s));
        EXPECT_EQ(messenger.texts(), std::vector<std::string>{s.settingsError});
    }
}

TEST_F(SettingsTest, PasswordInTheConnectionStringFollowsTheOwnerOnlyRule)
{
    struct Case
    {
        const char* connection;
        const char* withoutPassword;
    };
    const Case cases[] = {
        {"DSN=clinic;PWD=s3cret;UID=a", "DSN=clinic;UID=a"},
        {"DSN=clinic;UID=a;pwd={s3;cret}", "DSN=clinic;UID=a;"},
        {"DSN=clinic;Password=s3cret", "DSN=clinic;"},
        {"PWD={s3}}cret;x};DSN=clinic", "DSN=clinic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connection);
        writeSettings(QByteArray("[Database]\nConnectionString=") + c.connection + "\n",
                      QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(readConnectionSettings("/srv/clinic").connectionString, c.connection);

        writeSettings(QByteArray("[Database]\nConnectionString=") + c.connection + "\n",
                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        std::string warning;
        const ConnectionSettings s = readConnectionSettings("/srv/clinic", &warning);
        EXPECT_EQ(s.connectionString, c.withoutPassword);
        EXPECT_NE(warning.find("chmod 600"), std::string::npos) << warning;
        EXPECT_EQ(warning.find("s3"), std::string::npos);
    }
}

} // namespace
} // namespace vendrox
