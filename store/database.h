// The one database connection, statements on it, and the one way a database error is shown.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "support/messenger.h"

namespace vendrox {

struct Date;

// How to reach the database. An empty connectionString means the SQLite ODBC driver on databasePath.
struct ConnectionSettings
{
    std::string databasePath; // the SQLite file
    std::string sqliteDriver = "SQLite3";
    std::string connectionString; // any other ODBC connection string (for example a PostgreSQL data source)
    std::string user;             // DatabaseUser
    std::string password;         // DatabasePassword; never printed, logged or shown
    std::string settingsError;    // why the settings could not be read; opening then fails with this message

    static ConnectionSettings forSqliteFile(const std::string& path)
    {
        ConnectionSettings s;
        s.databasePath = path;
        return s;
    }
};

// Whether an ODBC connection string holds a password: a PWD= or PASSWORD= attribute, braced or not, or password= or
// sslpassword= among the libpq options of pqopt={...}.
bool connectionHasPassword(const std::string& connection);
// The connection string without those passwords (a pqopt left without options goes too).
std::string withoutPassword(const std::string& connection);

// A PostgreSQL connection string (one that names the PostgreSQL driver) with the program's timeouts added to the
// libpq options (pqopt) for every one the string does not set itself: a connection attempt gives up after
// kServerConnectSeconds; a server that stops answering (machine off, network gone) is given up after about
// kServerSilenceSeconds. Any other connection string comes back unchanged.
inline constexpr int kServerConnectSeconds = 10;
inline constexpr int kServerSilenceSeconds = 25;
std::string withServerTimeouts(const std::string& connection);

// The file name looked for in the working folder.
inline constexpr const char* kDatabaseFileName = "Vendrox.db";

// Every table the program reads or writes.
inline constexpr const char* kSystemTables[] = {"TESTPERSON", "TESTDATA", "NAMEID", "NORMER", "INDEX_NORMER",
                                                "B1",         "B2",       "B3",     "SEC"};

// Who works through a connection, as the access log names them.
struct AccessActor
{
    std::string user;        // the user logged on to the program; the system account until then (and in the tools)
    std::string workstation; // this machine's host name

    // The system account running this process and the machine's host name.
    static AccessActor ofThisProcess();
};

class Database
{
public:
    explicit Database(Messenger& messenger);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    struct OpenOptions
    {
        bool verifyTables = true; // check that every system table can be read
        bool createFile = false;  // allow the SQLite driver to create a missing file (database creation only)
    };

    // Connects; on failure shows the driver's message and returns false. A missing SQLite file is never created
    // unless options.createFile is set. A SQLite file that group or others can read is reported once by a warning.
    bool OpenDatabase(const ConnectionSettings& settings, const OpenOptions& options);
    bool OpenDatabase(const ConnectionSettings& settings) { return OpenDatabase(settings, OpenOptions{}); }
    void CloseDatabase();
    bool isOpen() const { return m_dbc != SQL_NULL_HDBC; }

    // Whether a failed call found the connection gone (the server stopped or cannot be reached). The next statement
    // or transaction begun outside a transaction connects again first; nothing is retried on its own.
    bool connectionLost() const { return m_lost; }
    // Counts the connections made by this object, reconnections included: what was read over an earlier connection
    // (the norm cache) is read again when the number has changed.
    uint64_t connectionNumber() const { return m_connectionNumber; }

    // Shows the first diagnostic of the statement (or of the connection when stmt is null), text only, cut to
    // 511 characters, captioned "Vendrox", OK only, no icon. Returns 0.
    int ShowDatabaseError(SQLHSTMT stmt = SQL_NULL_HSTMT);
    // The text ShowDatabaseError would show.
    std::string diagnosticText(SQLHSTMT stmt = SQL_NULL_HSTMT) const;

    // Commit or roll back the work since the last one (no-op in auto-commit mode).
    bool commit();
    bool rollback();

    SQLHDBC connection() const { return m_dbc; }
    SQLHENV environment() const { return m_env; }
    Messenger& messenger() const { return m_messenger; }

    // Who the access log names for the work done on this connection.
    const AccessActor& accessActor() const { return m_actor; }
    // After a logon: the user name the program accepted.
    void setAccessUser(const std::string& user) { m_actor.user = user; }

    // The connection string that OpenDatabase would use, with the password masked as "***".
    static std::string describeConnection(const ConnectionSettings& settings);

private:
    friend class Statement;
    friend class Transaction;

    struct Diagnostic
    {
        std::string state;
        std::string text;
    };
    Diagnostic diagnostic(SQLHSTMT stmt) const;
    // Remembers a lost connection when a failed call's state says so (class 08) or the driver finds it dead.
    void noteFailure(const std::string& state);
    // Whether a statement may be allocated now: reconnects first after a lost connection, unless a transaction is
    // open (its work is gone with the connection; it must fail as a whole).
    bool readyForStatement();
    bool connect(const OpenOptions& options);
    void freeHandles();
    void forgetSettings();
    void showText(const std::string& text);
    static std::string buildConnectionString(const ConnectionSettings& settings, bool createFile, std::string* error);

    Messenger& m_messenger;
    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    std::string m_warnedPath;      // the file whose exposure was already reported
    ConnectionSettings m_settings; // what the open connection was made with, for a reconnection
    bool m_lost = false;
    int m_openTransactions = 0;
    uint64_t m_connectionNumber = 0;
    AccessActor m_actor = AccessActor::ofThisProcess();
};

// Puts the connection into manual commit for its lifetime; rolls back unless commit() was called. Begun while
// another Transaction is open, it joins that one: its commit and rollback are left to the enclosing transaction,
// which commits or rolls back the work of both.
class Transaction
{
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool active() const { return m_active; }
    bool commit(); // shows the driver's message on failure
    void rollback();

private:
    void restoreAutoCommit();
    Database& m_db;
    bool m_active = false;
    bool m_joined = false;
    bool m_done = false;
};

enum class FetchResult
{
    Row,
    NoRow,
    Error
};

// One statement on the connection, freed when it goes out of scope. Every failing call shows the driver's
// message through Database::ShowDatabaseError and returns false.
class Statement
{
public:
    explicit Statement(Database& db);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool valid() const { return m_stmt != SQL_NULL_HSTMT; }
    SQLHSTMT handle() const { return m_stmt; }
    Database& database() const { return m_db; }

    bool prepare(std::string_view sql);
    bool execute();
    bool execDirect(std::string_view sql);

    // Input parameters, numbered from 1. The statement keeps copies of the values until it is freed.
    bool bindInt(SQLUSMALLINT number, int32_t value);
    bool bindText(SQLUSMALLINT number, std::string_view value, SQLULEN columnSize = 50);
    bool bindDate(SQLUSMALLINT number, const Date& value);
    bool bindNull(SQLUSMALLINT number, SQLSMALLINT sqlType);

    // Result columns, numbered from 1; the targets must outlive the fetches.
    bool bindColInt(SQLUSMALLINT number, int32_t* target, SQLLEN* indicator = nullptr);
    bool bindColFloat(SQLUSMALLINT number, float* target, SQLLEN* indicator = nullptr);
    // Any number column read whole: a driver asked for a 32-bit integer cuts a larger value into another number.
    bool bindColDouble(SQLUSMALLINT number, double* target, SQLLEN* indicator = nullptr);
    bool bindColDate(SQLUSMALLINT number, SQL_DATE_STRUCT* target, SQLLEN* indicator = nullptr);

    // Fetches the next row. A driver error is shown and reported as Error.
    FetchResult fetch();
    // Reads a text column of the current row (any length); NULL reads as empty.
    bool getText(SQLUSMALLINT number, std::string& out);
    // Reads an integer column of the current row; NULL reads as nullValue. A value outside 32 bits is an error
    // (shown unless quiet), never a wrapped number.
    bool getInt(SQLUSMALLINT number, int32_t& out, int32_t nullValue = 0);
    // Reads a date column of the current row; NULL reads as 0-0-0.
    bool getDate(SQLUSMALLINT number, Date& out);
    // Rows changed by the last UPDATE, INSERT or DELETE, or -1.
    SQLLEN rowCount();
    // Closes the cursor so that the statement can be executed again.
    void closeCursor();
    // With quiet set, failing calls are not shown (the caller reports them itself).
    void setQuiet(bool quiet) { m_quiet = quiet; }

private:
    bool check(SQLRETURN rc);

    Database& m_db;
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
    bool m_quiet = false;
    // Stable storage for bound parameter values and their length indicators.
    std::deque<std::string> m_texts;
    std::deque<int32_t> m_ints;
    std::deque<SQL_DATE_STRUCT> m_dates;
    std::deque<SQLLEN> m_lengths;
};

// Converts between the record's dates and ODBC's.
SQL_DATE_STRUCT toSqlDate(const Date& date);
Date fromSqlDate(const SQL_DATE_STRUCT& date);

} // namespace vendrox
