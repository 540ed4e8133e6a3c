#include "store/database.h"

#include <pwd.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "scoring/test_record.h"
#include "store/odbc_driver.h"
#include "store/owner_only_file.h"

namespace vendrox {

namespace {

constexpr size_t kMaxErrorChars = 511;

bool succeeded(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// Cuts a UTF-8 text to at most max bytes without splitting a character.
std::string cutUtf8(std::string text, size_t max)
{
    if (text.size() <= max)
        return text;
    size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

// A value inside a connection string: braced when it holds characters that would end or open an attribute.
std::string connectionValue(const std::string& value)
{
    if (value.find_first_of(";{}= ") == std::string::npos)
        return value;
    std::string braced = "{";
    for (char c : value) {
        braced += c;
        if (c == '}')
            braced += '}';
    }
    braced += '}';
    return braced;
}

bool hasAttribute(const std::string& connection, const char* key)
{
    std::string upper;
    for (char c : connection)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string k = std::string(key) + "=";
    size_t pos = 0;
    while ((pos = upper.find(k, pos)) != std::string::npos) {
        if (pos == 0 || upper[pos - 1] == ';' || upper[pos - 1] == ' ')
            return true;
        ++pos;
    }
    return false;
}

// One attribute of a connection string: its key and where the attribute lies (without the ';' after it).
struct Attribute
{
    std::string key; // upper case, blanks around it removed
    size_t begin = 0;
    size_t valueBegin = 0;
    size_t end = 0;
};

// The attributes of a connection string. A braced value runs to its closing brace ("}}" inside stands for "}"), so
// that a ';' inside it does not end the attribute.
std::vector<Attribute> connectionAttributes(const std::string& connection)
{
    std::vector<Attribute> attributes;
    size_t pos = 0;
    while (pos < connection.size()) {
        Attribute a;
        a.begin = pos;
        const size_t equals = connection.find('=', pos);
        const size_t semicolon = connection.find(';', pos);
        if (equals == std::string::npos || (semicolon != std::string::npos && semicolon < equals)) {
            a.end = a.valueBegin = semicolon == std::string::npos ? connection.size() : semicolon;
        } else {
            for (size_t i = pos; i < equals; ++i) {
                const char c = connection[i];
                if (c != ' ' && c != '\t')
                    a.key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            a.valueBegin = equals + 1;
            size_t i = a.valueBegin;
            while (i < connection.size() && connection[i] == ' ')
                ++i;
            if (i < connection.size() && connection[i] == '{') {
                for (++i; i < connection.size(); ++i) {
                    if (connection[i] == '}') {
                        if (i + 1 < connection.size() && connection[i + 1] == '}') {
                            ++i;
                            continue;
                        }
                        ++i;
                        break;
                    }
                }
            }
            const size_t next = connection.find(';', i);
            a.end = next == std::string::npos ? connection.size() : next;
        }
        attributes.push_back(a);
        pos = a.end + 1;
    }
    return attributes;
}

bool isPasswordKey(const std::string& key)
{
    return key == "PWD" || key == "PASSWORD";
}

// The value of an attribute, its braces removed.
std::string attributeValue(const std::string& connection, const Attribute& a)
{
    std::string value = connection.substr(a.valueBegin, a.end - a.valueBegin);
    const size_t first = value.find_first_not_of(' ');
    const size_t last = value.find_last_not_of(' ');
    value = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
    if (value.size() < 2 || value.front() != '{' || value.back() != '}')
        return value;
    std::string plain;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
        plain += value[i];
        if (value[i] == '}' && value[i + 1] == '}')
            ++i;
    }
    return plain;
}

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// One option of libpq's "key=value key2='value 2'" text (the PostgreSQL driver's pqopt): where it lies, and where
// its value lies, quotes included.
struct LibpqOption
{
    std::string key; // lower case
    size_t begin = 0;
    size_t valueBegin = 0;
    size_t end = 0;
};

// The options of a libpq connection text, read as libpq reads them: blanks around '=' allowed, a value either runs
// to the next blank or is quoted with '...', and a backslash takes the next character as it is.
std::vector<LibpqOption> libpqOptions(const std::string& text)
{
    std::vector<LibpqOption> options;
    size_t i = 0;
    auto blank = [&text](size_t at) { return at < text.size() && std::isspace(static_cast<unsigned char>(text[at])); };
    while (i < text.size()) {
        while (blank(i))
            ++i;
        if (i >= text.size())
            break;
        LibpqOption option;
        option.begin = i;
        while (i < text.size() && text[i] != '=' && !blank(i))
            option.key += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i++])));
        while (blank(i))
            ++i;
        if (i < text.size() && text[i] == '=') {
            ++i;
            while (blank(i))
                ++i;
        }
        option.valueBegin = i;
        if (i < text.size() && text[i] == '\'') {
            for (++i; i < text.size() && text[i] != '\''; ++i)
                if (text[i] == '\\')
                    ++i;
            if (i < text.size())
                ++i;
        } else {
            for (; i < text.size() && !blank(i); ++i)
                if (text[i] == '\\')
                    ++i;
        }
        option.end = std::min(i, text.size());
        options.push_back(option);
    }
    return options;
}

// libpq's options that hold a password: the server account's and the one that unlocks the client key.
bool isLibpqPasswordKey(const std::string& key)
{
    return key == "password" || key == "sslpassword";
}

// What to do with the passwords inside a pqopt value.
enum class PqoptPasswords
{
    Drop,
    Mask,
};

// The pqopt text with its password options dropped or their values masked; set when one was there.
std::string pqoptWithoutPasswords(const std::string& options, PqoptPasswords what, bool& found)
{
    std::string out;
    for (const LibpqOption& option : libpqOptions(options)) {
        if (isLibpqPasswordKey(option.key)) {
            found = true;
            if (what == PqoptPasswords::Drop)
                continue;
            out += options.substr(option.begin, option.valueBegin - option.begin) + "*** ";
            continue;
        }
        out += options.substr(option.begin, option.end - option.begin) + " ";
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

// The connection string with every password dropped or masked: PWD= and PASSWORD= attributes, and password and
// sslpassword inside pqopt (libpq's own options, which the PostgreSQL driver passes on). A pqopt left empty goes.
std::string connectionWithoutPasswords(const std::string& connection, PqoptPasswords what, bool* found = nullptr)
{
    std::string out;
    bool any = false;
    for (const Attribute& a : connectionAttributes(connection)) {
        std::string attribute = connection.substr(a.begin, a.end - a.begin);
        if (isPasswordKey(a.key)) {
            any = true;
            if (what == PqoptPasswords::Drop)
                continue;
            attribute = connection.substr(a.begin, a.valueBegin - a.begin) + "***";
        } else if (a.key == "PQOPT") {
            bool inside = false;
            const std::string options = pqoptWithoutPasswords(attributeValue(connection, a), what, inside);
            if (inside) {
                any = true;
                if (options.empty())
                    continue;
                attribute = connection.substr(a.begin, a.valueBegin - a.begin) + connectionValue(options);
            }
        }
        out += attribute;
        if (a.end < connection.size())
            out += ';';
    }
    if (found)
        *found = any;
    return out;
}

// Whether libpq options ("key=value key2=value2") set key.
bool libpqOptionSet(const std::string& options, const std::string& key)
{
    const std::string lower = lowerCase(options);
    size_t pos = 0;
    while ((pos = lower.find(key, pos)) != std::string::npos) {
        size_t after = pos + key.size();
        while (after < lower.size() && lower[after] == ' ')
            ++after;
        if ((pos == 0 || std::isspace(static_cast<unsigned char>(lower[pos - 1]))) && after < lower.size() &&
            lower[after] == '=')
            return true;
        pos = after;
    }
    return false;
}

} // namespace

bool connectionHasPassword(const std::string& connection)
{
    bool found = false;
    connectionWithoutPasswords(connection, PqoptPasswords::Drop, &found);
    return found;
}

std::string withoutPassword(const std::string& connection)
{
    return connectionWithoutPasswords(connection, PqoptPasswords::Drop);
}

std::string withServerTimeouts(const std::string& connection)
{
    const std::vector<Attribute> attributes = connectionAttributes(connection);
    bool postgres = false;
    bool keepaliveTime = false;
    bool keepaliveInterval = false;
    const Attribute* pqopt = nullptr;
    for (const Attribute& a : attributes) {
        if (a.key == "DRIVER") {
            const std::string driver = lowerCase(attributeValue(connection, a));
            postgres = driver.find("postgres") != std::string::npos || driver.find("psqlodbc") != std::string::npos;
        } else if (a.key == "PQOPT") {
            pqopt = &a;
        } else if (a.key == "KEEPALIVETIME") {
            keepaliveTime = true;
        } else if (a.key == "KEEPALIVEINTERVAL") {
            keepaliveInterval = true;
        }
    }
    if (!postgres)
        return connection;

    // libpq waits for ever by default: for a connection that does not answer, and, after the server's machine or
    // the network went away, until the kernel gives up on the socket (a quarter of an hour). Keepalive probes after
    // 10 s of silence, 3 of them 5 s apart, and a 25 s limit on unacknowledged data end that after 25 s. On a Unix
    // socket a stopped server is noticed at once. The driver refuses a pqopt key that one of its own keys set.
    const std::string own = pqopt ? attributeValue(connection, *pqopt) : std::string();
    const struct
    {
        const char* key;
        std::string value;
        bool setByDriverKey;
    } defaults[] = {
        {"connect_timeout", std::to_string(kServerConnectSeconds), false},
        {"keepalives", "1", false},
        {"keepalives_idle", "10", keepaliveTime},
        {"keepalives_interval", "5", keepaliveInterval},
        {"keepalives_count", "3", false},
        {"tcp_user_timeout", std::to_string(kServerSilenceSeconds * 1000), false},
    };
    std::string options;
    for (const auto& option : defaults)
        if (!option.setByDriverKey && !libpqOptionSet(own, option.key))
            options += std::string(option.key) + "=" + option.value + " ";
    if (options.empty())
        return connection;
    options += own;
    while (!options.empty() && options.back() == ' ')
        options.pop_back();

    std::string out;
    for (const Attribute& a : attributes) {
        if (&a == pqopt)
            continue;
        out += connection.substr(a.begin, a.end - a.begin);
        out += ';';
    }
    return out + "pqopt=" + connectionValue(options) + ";";
}

SQL_DATE_STRUCT toSqlDate(const Date& date)
{
    SQL_DATE_STRUCT d{};
    d.year = date.year;
    d.month = date.month;
    d.day = date.day;
    return d;
}

Date fromSqlDate(const SQL_DATE_STRUCT& date)
{
    return Date{date.year, date.month, date.day};
}

AccessActor AccessActor::ofThisProcess()
{
    AccessActor actor;
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        actor.user = found->pw_name;
    else
        actor.user = "uid " + std::to_string(geteuid());
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        actor.workstation = host;
    return actor;
}

Database::Database(Messenger& messenger) : m_messenger(messenger) {}

Database::~Database()
{
    CloseDatabase();
}

std::string Database::buildConnectionString(const ConnectionSettings& settings, bool createFile, std::string* error)
{
    std::string conn;
    if (settings.connectionString.empty()) {
        // The SQLite driver takes the file name up to the next ';' and knows no braces.
        if (settings.databasePath.find_first_of(";{}") != std::string::npos) {
            if (error)
                *error = "Databasefilens navn kan ikke inneholde tegnene ; { }: " + settings.databasePath;
            return {};
        }
        // The driver's settings for a file that holds health data and that several workstations may open at once,
        // also from a shared network folder:
        // - The journal mode stays SQLite's rollback journal (DELETE), in which every file the program makes is
        //   created: a change is written with a journal beside the file, removed when the change is committed.
        //   Write-ahead logging (WAL) would let readers and a writer work side by side, but it needs memory shared
        //   by every process that opens the file, which a file on a network share does not have (the file can be
        //   corrupted), and until a checkpoint part of the data lives in a second file that a plain copy of the
        //   database file misses. (The driver's JournalMode key is not given: with it, vendrox-admin report ends
        //   in a crash of LeakSanitizer's tracer under the sanitizers; the mode is the default anyway.)
        // - SyncPragma=EXTRA: a commit returns only when the journal, the file and the journal's removal are on
        //   disk, so a test the program reported as stored survives a power cut or a crash of the system, not only
        //   a crash of the program (with FULL a power cut right after the commit can undo it in this journal mode;
        //   NORMAL can corrupt the file on some file systems). It costs a few milliseconds per store.
        // - Timeout=5000: an operation that finds the file locked by another workstation's write waits up to five
        //   seconds for it (a write holds the lock for milliseconds) before it fails with the driver's "database is
        //   locked", which is shown; the failed operation leaves nothing half written.
        conn = "DRIVER=" + connectionValue(settings.sqliteDriver) + ";DATABASE=" + settings.databasePath +
               ";SyncPragma=EXTRA;Timeout=5000;";
        if (!createFile)
            conn += "NoCreat=1;";
    } else {
        conn = settings.connectionString;
        if (!conn.empty() && conn.back() != ';')
            conn += ';';
    }
    if (!settings.user.empty() && !hasAttribute(conn, "UID"))
        conn += "UID=" + connectionValue(settings.user) + ";";
    if (!settings.password.empty() && !hasAttribute(conn, "PWD"))
        conn += "PWD=" + connectionValue(settings.password) + ";";
    return conn;
}

std::string Database::describeConnection(const ConnectionSettings& settings)
{
    ConnectionSettings masked = settings;
    if (!masked.password.empty())
        masked.password = "***";
    std::string error;
    const std::string conn = buildConnectionString(masked, false, &error);
    if (conn.empty())
        return error;
    // A password written into the connection string itself is masked too, a braced one with its ';' included, and
    // so is one among the libpq options.
    return connectionWithoutPasswords(conn, PqoptPasswords::Mask);
}

bool Database::OpenDatabase(const ConnectionSettings& settings, const OpenOptions& options)
{
    CloseDatabase();
    if (!settings.settingsError.empty()) {
        showText(settings.settingsError);
        return false;
    }
    m_settings = settings;
    if (!connect(options)) {
        forgetSettings();
        m_lost = false;
        return false;
    }

    if (options.verifyTables) {
        // A file that is not a database, or one without the program's tables, fails here like a failed connection.
        for (const char* table : kSystemTables) {
            bool readable = false;
            {
                Statement probe(*this);
                readable = probe.valid() && probe.execDirect(std::string("SELECT * FROM ") + table + " WHERE 1=0");
            } // the statement is freed before the connection is closed
            if (!readable) {
                CloseDatabase();
                return false;
            }
        }
    }
    // A database file that other users can read exposes health data: say so once (the work goes on).
    if (settings.connectionString.empty() && m_warnedPath != settings.databasePath) {
        const std::string warning = othersCanReadWarning(settings.databasePath);
        if (!warning.empty()) {
            m_warnedPath = settings.databasePath;
            m_messenger.warn(warning);
        }
    }
    return true;
}

bool Database::connect(const OpenOptions& options)
{
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env))) {
        m_env = SQL_NULL_HENV;
        showText("ODBC-miljøet kunne ikke opprettes.");
        return false;
    }
    SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc))) {
        m_dbc = SQL_NULL_HDBC;
        showText("ODBC-tilkoblingen kunne ikke opprettes.");
        freeHandles();
        return false;
    }

    std::string error;
    // The SQLite driver by its registered name, or by its file where the name is not registered.
    ConnectionSettings resolved = m_settings;
    if (resolved.connectionString.empty())
        resolved.sqliteDriver = resolveSqliteDriver(m_env, resolved.sqliteDriver);
    std::string conn = buildConnectionString(resolved, options.createFile, &error);
    sodium_memzero(resolved.password.data(), resolved.password.size());
    if (!conn.empty() && !resolved.connectionString.empty()) {
        std::string limited = withServerTimeouts(conn);
        sodium_memzero(conn.data(), conn.size());
        conn = std::move(limited);
    }
    if (conn.empty()) {
        showText(error);
        freeHandles();
        return false;
    }

    SQLCHAR completed[2048];
    SQLSMALLINT completedLength = 0;
    SQLRETURN rc =
        SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(conn.data()), static_cast<SQLSMALLINT>(conn.size()),
                         completed, sizeof completed, &completedLength, SQL_DRIVER_NOPROMPT);
    // The completed string may hold the password: wipe it.
    sodium_memzero(completed, sizeof completed);
    sodium_memzero(conn.data(), conn.size());
    if (!succeeded(rc)) {
        ShowDatabaseError();
        // Free the handles but keep nothing open.
        freeHandles();
        return false;
    }
    m_lost = false;
    ++m_connectionNumber;
    return true;
}

bool Database::readyForStatement()
{
    if (!m_lost)
        return isOpen();
    if (m_openTransactions > 0)
        return false;
    // The server went away during an earlier operation: this one connects again, and reports it when it cannot.
    freeHandles();
    OpenOptions options;
    options.verifyTables = false;
    return connect(options);
}

void Database::freeHandles()
{
    if (m_dbc != SQL_NULL_HDBC) {
        SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        m_dbc = SQL_NULL_HDBC;
    }
    if (m_env != SQL_NULL_HENV) {
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
        m_env = SQL_NULL_HENV;
    }
}

void Database::forgetSettings()
{
    sodium_memzero(m_settings.password.data(), m_settings.password.size());
    sodium_memzero(m_settings.connectionString.data(), m_settings.connectionString.size());
    m_settings = ConnectionSettings{};
}

void Database::CloseDatabase()
{
    freeHandles();
    forgetSettings();
    m_lost = false;
}

Database::Diagnostic Database::diagnostic(SQLHSTMT stmt) const
{
    SQLSMALLINT type = stmt != SQL_NULL_HSTMT ? SQL_HANDLE_STMT : SQL_HANDLE_DBC;
    SQLHANDLE handle = stmt != SQL_NULL_HSTMT ? static_cast<SQLHANDLE>(stmt) : static_cast<SQLHANDLE>(m_dbc);
    if (handle == SQL_NULL_HANDLE)
        return {};
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR text[2048] = {};
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length);
    if (!succeeded(rc))
        return {};
    return {reinterpret_cast<const char*>(state), cutUtf8(reinterpret_cast<const char*>(text), kMaxErrorChars)};
}

std::string Database::diagnosticText(SQLHSTMT stmt) const
{
    return diagnostic(stmt).text;
}

void Database::noteFailure(const std::string& state)
{
    if (m_dbc == SQL_NULL_HDBC || m_lost)
        return;
    // Class 08 is the connection's own: the server went away, or could not be reached. The server's own farewells
    // (shut down by its administrator, crashed, or the session ended as idle) end the connection too.
    if (state.starts_with("08") || state == "57P01" || state == "57P02" || state == "57P05") {
        m_lost = true;
        return;
    }
    // Some drivers report a broken connection under a general state; they still know the connection is dead. A file
    // database is never lost this way.
    if (m_settings.connectionString.empty())
        return;
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (succeeded(SQLGetConnectAttr(m_dbc, SQL_ATTR_CONNECTION_DEAD, &dead, SQL_IS_UINTEGER, nullptr)) &&
        dead == SQL_CD_TRUE)
        m_lost = true;
}

int Database::ShowDatabaseError(SQLHSTMT stmt)
{
    // Read before anything else is asked of the connection, which would clear its diagnostics.
    const Diagnostic failure = diagnostic(stmt);
    noteFailure(failure.state);
    showText(failure.text);
    return 0;
}

void Database::showText(const std::string& text)
{
    m_messenger.show(kProgramCaption, cutUtf8(text, kMaxErrorChars), MessageIcon::None, MessageButtons::Ok);
}

bool Database::commit()
{
    if (m_dbc == SQL_NULL_HDBC)
        return false;
    if (!succeeded(SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT))) {
        ShowDatabaseError();
        return false;
    }
    return true;
}

bool Database::rollback()
{
    if (m_dbc == SQL_NULL_HDBC)
        return false;
    return succeeded(SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK));
}

// ---------------------------------------------------------------------------------------------------------------

Transaction::Transaction(Database& db) : m_db(db)
{
    if (!db.readyForStatement())
        return;
    SQLULEN autoCommit = SQL_AUTOCOMMIT_ON;
    if (succeeded(SQLGetConnectAttr(db.connection(), SQL_ATTR_AUTOCOMMIT, &autoCommit, SQL_IS_UINTEGER, nullptr)) &&
        autoCommit == SQL_AUTOCOMMIT_OFF) {
        m_active = m_joined = true;
        return;
    }
    SQLRETURN rc = SQLSetConnectAttr(db.connection(), SQL_ATTR_AUTOCOMMIT,
                                     reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER);
    if (succeeded(rc)) {
        m_active = true;
        ++m_db.m_openTransactions;
    } else {
        db.ShowDatabaseError();
    }
}

Transaction::~Transaction()
{
    if (m_active && !m_done)
        rollback();
}

bool Transaction::commit()
{
    if (!m_active || m_done)
        return false;
    if (m_joined) {
        m_done = true;
        return true;
    }
    bool ok = m_db.commit();
    if (!ok)
        m_db.rollback();
    m_done = true;
    restoreAutoCommit();
    return ok;
}

void Transaction::rollback()
{
    if (!m_active || m_done)
        return;
    m_done = true;
    if (m_joined)
        return; // the enclosing transaction, told of the failure by its caller, rolls back
    m_db.rollback();
    restoreAutoCommit();
}

void Transaction::restoreAutoCommit()
{
    --m_db.m_openTransactions;
    // A lost connection is given up as it is: the server rolled back what it had not committed.
    if (m_db.connectionLost())
        return;
    SQLSetConnectAttr(m_db.connection(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                      SQL_IS_UINTEGER);
}

// ---------------------------------------------------------------------------------------------------------------

Statement::Statement(Database& db) : m_db(db)
{
    if (!db.readyForStatement())
        return;
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_STMT, db.connection(), &m_stmt))) {
        m_stmt = SQL_NULL_HSTMT;
        db.ShowDatabaseError();
    }
}

Statement::~Statement()
{
    if (m_stmt != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
    // Bound copies may be passwords (the older plain entries) or person data: leave nothing behind.
    for (std::string& text : m_texts)
        sodium_memzero(text.data(), text.size());
}

bool Statement::check(SQLRETURN rc)
{
    if (succeeded(rc))
        return true;
    if (!m_quiet)
        m_db.ShowDatabaseError(m_stmt);
    else
        m_db.noteFailure(m_db.diagnostic(m_stmt).state);
    return false;
}

bool Statement::prepare(std::string_view sql)
{
    if (!valid())
        return false;
    return check(SQLPrepare(m_stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.data())),
                            static_cast<SQLINTEGER>(sql.size())));
}

bool Statement::execute()
{
    if (!valid())
        return false;
    SQLRETURN rc = SQLExecute(m_stmt);
    return rc == SQL_NO_DATA || check(rc);
}

bool Statement::execDirect(std::string_view sql)
{
    if (!valid())
        return false;
    SQLRETURN rc = SQLExecDirect(m_stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.data())),
                                 static_cast<SQLINTEGER>(sql.size()));
    // An UPDATE or DELETE that touches no row returns SQL_NO_DATA: not an error.
    return rc == SQL_NO_DATA || check(rc);
}

bool Statement::bindInt(SQLUSMALLINT number, int32_t value)
{
    if (!valid())
        return false;
    int32_t& stored = m_ints.emplace_back(value);
    return check(
        SQLBindParameter(m_stmt, number, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &stored, 0, nullptr));
}

bool Statement::bindText(SQLUSMALLINT number, std::string_view value, SQLULEN columnSize)
{
    if (!valid())
        return false;
    std::string& stored = m_texts.emplace_back(value);
    SQLLEN& length = m_lengths.emplace_back(static_cast<SQLLEN>(stored.size()));
    SQLULEN size = std::max<SQLULEN>(columnSize, stored.size());
    return check(SQLBindParameter(m_stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, size, 0, stored.data(),
                                  static_cast<SQLLEN>(stored.size() + 1), &length));
}

bool Statement::bindDate(SQLUSMALLINT number, const Date& value)
{
    if (!valid())
        return false;
    SQL_DATE_STRUCT& stored = m_dates.emplace_back(toSqlDate(value));
    return check(SQLBindParameter(m_stmt, number, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, &stored,
                                  sizeof stored, nullptr));
}

bool Statement::bindNull(SQLUSMALLINT number, SQLSMALLINT sqlType)
{
    if (!valid())
        return false;
    SQLLEN& length = m_lengths.emplace_back(SQL_NULL_DATA);
    return check(SQLBindParameter(m_stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, sqlType, 1, 0, nullptr, 0, &length));
}

bool Statement::bindColInt(SQLUSMALLINT number, int32_t* target, SQLLEN* indicator)
{
    return valid() && check(SQLBindCol(m_stmt, number, SQL_C_SLONG, target, sizeof *target, indicator));
}

bool Statement::bindColFloat(SQLUSMALLINT number, float* target, SQLLEN* indicator)
{
    return valid() && check(SQLBindCol(m_stmt, number, SQL_C_FLOAT, target, sizeof *target, indicator));
}

bool Statement::bindColDouble(SQLUSMALLINT number, double* target, SQLLEN* indicator)
{
    return valid() && check(SQLBindCol(m_stmt, number, SQL_C_DOUBLE, target, sizeof *target, indicator));
}

bool Statement::bindColDate(SQLUSMALLINT number, SQL_DATE_STRUCT* target, SQLLEN* indicator)
{
    return valid() && check(SQLBindCol(m_stmt, number, SQL_C_TYPE_DATE, target, sizeof *target, indicator));
}

FetchResult Statement::fetch()
{
    if (!valid())
        return FetchResult::Error;
    SQLRETURN rc = SQLFetch(m_stmt);
    if (succeeded(rc))
        return FetchResult::Row;
    if (rc == SQL_NO_DATA)
        return FetchResult::NoRow;
    check(rc);
    return FetchResult::Error;
}

bool Statement::getText(SQLUSMALLINT number, std::string& out)
{
    out.clear();
    if (!valid())
        return false;
    char buffer[256];
    for (;;) {
        SQLLEN indicator = 0;
        SQLRETURN rc = SQLGetData(m_stmt, number, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA)
            return true;
        if (!succeeded(rc))
            return check(rc);
        if (indicator == SQL_NULL_DATA)
            return true;
        size_t chunk = (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof buffer))
                           ? sizeof buffer - 1
                           : static_cast<size_t>(indicator);
        out.append(buffer, chunk);
        if (rc == SQL_SUCCESS)
            return true;
    }
}

bool Statement::getInt(SQLUSMALLINT number, int32_t& out, int32_t nullValue)
{
    if (!valid())
        return false;
    // Read as a double, which holds any number whole enough to judge it: a driver asked for 32 bits cuts a larger
    // value (SQLite's integers have 64) into another number, and one asked for 64 reads a real such as 1e300 as 1.
    double value = 0;
    SQLLEN indicator = 0;
    if (!check(SQLGetData(m_stmt, number, SQL_C_DOUBLE, &value, sizeof value, &indicator)))
        return false;
    if (indicator == SQL_NULL_DATA) {
        out = nullValue;
        return true;
    }
    const double whole = std::trunc(value); // a fraction is dropped, as a driver reads a real into an integer
    if (!(whole >= INT32_MIN && whole <= INT32_MAX)) {
        if (!m_quiet) {
            // A whole number written out in full (3000000000, not 3e+09); any other in its shortest exact text.
            char text[64];
            if (std::fabs(value) < 1e17 && value == whole)
                std::snprintf(text, sizeof text, "%.0f", value);
            else
                *std::to_chars(text, text + sizeof text - 1, value).ptr = '\0';
            m_db.messenger().show(kProgramCaption,
                                  std::string("Databasen har verdien ") + text + " i kolonne " +
                                      std::to_string(number) +
                                      " av svaret, utenfor området programmet kan lese (høyst 2147483647).",
                                  MessageIcon::None, MessageButtons::Ok);
        }
        return false;
    }
    out = static_cast<int32_t>(whole);
    return true;
}

bool Statement::getDate(SQLUSMALLINT number, Date& out)
{
    if (!valid())
        return false;
    SQL_DATE_STRUCT value{};
    SQLLEN indicator = 0;
    if (!check(SQLGetData(m_stmt, number, SQL_C_TYPE_DATE, &value, sizeof value, &indicator)))
        return false;
    out = indicator == SQL_NULL_DATA ? Date{} : fromSqlDate(value);
    return true;
}

SQLLEN Statement::rowCount()
{
    SQLLEN count = -1;
    if (!valid() || !succeeded(SQLRowCount(m_stmt, &count)))
        return -1;
    return count;
}

void Statement::closeCursor()
{
    if (valid())
        SQLFreeStmt(m_stmt, SQL_CLOSE);
}

} // namespace vendrox
