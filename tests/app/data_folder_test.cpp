// The folder the program works in when none is given: the start folder holding the database, else the data folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "app/data_folder.h"
#include "app/program.h"
#include "store/settings.h"

namespace vendrox {
namespace {

// A home folder of the test's own, with the settings file under it.
class DataFolderTest : public ::testing::Test
{
protected:
    // Each test sees a temporary folder as HOME, so the data folder and the settings path resolve
    // inside it. The old value is read first, because TearDown needs it to put the environment
    // back for later tests in the same process.
    void SetUp() override
    {
        m_savedHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("HOME", m_savedHome); }

    void setSetting(const SettingKey& key, const QString& value)
    {
        const QString path = QString::fromStdString(settingsFilePath());
        // Checked before anything is written: a settings path outside the temporary home stops
        // here. The assertion only leaves this helper; the calling test runs on, marked as failed.
        ASSERT_TRUE(path.startsWith(home.path())) << path.toStdString();
        QDir().mkpath(QFileInfo(path).path());
        QSettings file(path, QSettings::IniFormat);
        // The value reaches the disk at the latest when file is destroyed on return, so a later
        // findWorkingFolder can read it.
        file.setValue(QString::fromUtf8(key.key), value);
    }
    // Opening for writing creates an empty file; the tests rely on its presence alone counting as
    // a database.
    static void touchDatabase(const QString& folder)
    {
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(QStringLiteral("Vendrox.db")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir home;
    QTemporaryDir start;

private:
    QByteArray m_savedHome;
};

TEST_F(DataFolderTest, StartFolderWithTheDatabaseIsKept)
{
    touchDatabase(start.path());
    const WorkingFolder chosen = findWorkingFolder(start.path());
    EXPECT_EQ(chosen.path, start.path());
    EXPECT_TRUE(chosen.databaseFound);
    EXPECT_FALSE(QDir(home.filePath(QStringLiteral("Vendrox"))).exists()); // nothing made when not needed
}

TEST_F(DataFolderTest, OtherwiseTheDataFolderIsMadeOwnerOnly)
{
    const QString data = home.filePath(QStringLiteral("Vendrox"));
    WorkingFolder chosen = findWorkingFolder(start.path());
    EXPECT_EQ(chosen.path, data);
    EXPECT_FALSE(chosen.databaseFound);
    EXPECT_TRUE(chosen.error.empty()) << chosen.error;
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(data).constData(), &info), 0);
    // The mask drops the file type bits, so a directory mode of 040700 compares as 0700.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // The folder now exists from the first call, so only databaseFound changes.
    touchDatabase(data);
    chosen = findWorkingFolder(start.path());
    EXPECT_EQ(chosen.path, data);
    EXPECT_TRUE(chosen.databaseFound);
}

TEST_F(DataFolderTest, SettingsNameAnotherDataFolder)
{
    setSetting(settings::DataFolder, QStringLiteral("~/Praksis/data"));
    // Only the parent is made; the last level, data, is left for findWorkingFolder to create.
    QDir().mkpath(home.filePath(QStringLiteral("Praksis")));
    const WorkingFolder chosen = findWorkingFolder(start.path());
    EXPECT_EQ(chosen.path, home.filePath(QStringLiteral("Praksis/data")));
    EXPECT_TRUE(QDir(chosen.path).exists());
}

// A first start with no database anywhere offers the commands that make one, instead of a failed connection.
TEST_F(DataFolderTest, FirstStartOffersTheCommandsThatCreateADatabase)
{
    const QString savedCurrent = QDir::currentPath();
    // No working folder is set in the options, so the process's current folder stands in as the
    // start folder.
    ASSERT_TRUE(QDir::setCurrent(start.path()));
    RecordingMessenger messenger;
    ProgramOptions options;
    options.lockFolder = start.path();
    options.ravloIniPath = start.filePath(QStringLiteral("ravlo.ini"));
    bool logonRan = false;
    options.logon = [&](Database&, Messenger&, QWidget*) { return logonRan = true; };
    {
        // The inner block destroys the program before the current folder is put back.
        Program program(messenger, options);
        EXPECT_FALSE(program.start());
    }
    QDir::setCurrent(savedCurrent);
    EXPECT_FALSE(logonRan);
    ASSERT_EQ(messenger.messages().size(), 1u) << ::testing::PrintToString(messenger.texts());
    const std::string text = messenger.messages()[0].text;
    // The home folder appears as ~ in the message, not as the temporary path.
    EXPECT_NE(text.find("vendrox-admin import-mdb Vendrox.mdb ~/Vendrox/Vendrox.db"), std::string::npos) << text;
    EXPECT_NE(text.find("vendrox-admin init ~/Vendrox/Vendrox.db"), std::string::npos) << text;
}

} // namespace
} // namespace vendrox
