// Temporary databases for tests: a real SQLite file reached through the real ODBC driver.
#pragma once

#include <memory>
#include <string>

#include <QTemporaryDir>

#include "store/database.h"
#include "support/messenger.h"

namespace vendrox::testing {

// A fresh database file with the empty schema in a temporary folder, open on a recording messenger.
class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();

    Database& db() { return *m_db; }
    RecordingMessenger& messenger() { return m_messenger; }
    const std::string& path() const { return m_path; }
    std::string folder() const { return m_dir.path().toStdString(); }
    // Runs SQL text on the test's connection (fixture set-up only); fails the test on error.
    void exec(const std::string& sql);

private:
    QTemporaryDir m_dir;
    std::string m_path;
    RecordingMessenger m_messenger;
    std::unique_ptr<Database> m_db;
};

} // namespace vendrox::testing
