// Temporary databases for tests: a real SQLite file reached through the real ODBC driver, or, when the test runs
// against the test cluster (VENDROX_TEST_PG_SOCKET names its socket folder), a fresh
// PostgreSQL schema of its own reached through psqlODBC.
#pragma once

#include <memory>
#include <string>

#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include "store/database.h"
#include "store/users.h"
#include "support/messenger.h"

namespace vendrox::testing {

// Argon2id's lowest limits (one pass over 8 KiB), for the users a test adds in-process to check something other than
// the key derivation. A stored hash records its cost, so checking such a user's password is as cheap, also for the
// programs the test starts; what the programs themselves hash is never made cheaper.
inline constexpr PasswordCost kCheapPasswordCost{1, 8192};

enum class TestBackend
{
    Sqlite,
    Postgres
};

// The database this test run is for.
TestBackend testBackend();
inline bool onPostgres()
{
    return testBackend() == TestBackend::Postgres;
}

// A fresh database with the empty schema, open on a recording messenger.
class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();

    Database& db() { return *m_db; }
    RecordingMessenger& messenger() { return m_messenger; }
    // The SQLite file (empty on PostgreSQL).
    const std::string& path() const { return m_path; }
    std::string folder() const { return m_dir.path().toStdString(); }
    // How another connection (or another process of the same test) reaches this database.
    const ConnectionSettings& settings() const { return m_settings; }
    // Arguments and environment that make the command-line tools use this database: "--db FILE" for a SQLite
    // file, a settings file naming the server connection otherwise.
    QStringList toolArguments() const;
    QProcessEnvironment toolEnvironment() const;
    // What a tool (named as it prefixes its messages, "vendrox-score") writes to standard error on every run on this
    // database: on the test cluster, whose role owns the tables, the warning that the access log is not protected.
    static std::string toolWarnings(const std::string& tool);
    // Runs SQL text on the test's connection (fixture set-up only); fails the test on error.
    void exec(const std::string& sql);
    // A trigger named name that makes every event ("INSERT", "UPDATE", "DELETE") on table fail with the message
    // "refused", and its removal.
    void refuse(const std::string& name, const std::string& event, const std::string& table);
    void dropRefusal(const std::string& name, const std::string& table);

private:
    QTemporaryDir m_dir;
    std::string m_path;
    std::string m_schema; // PostgreSQL: the schema that holds this database's tables
    ConnectionSettings m_settings;
    RecordingMessenger m_messenger;
    std::unique_ptr<Database> m_db;
};

} // namespace vendrox::testing
