#include "store/database.h"

#include <sodium.h>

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

} // namespace

bool connectionHasPassword(const std::string& connection)
{
    for (const Attribute& a : connectionAttributes(connection))
        if (isPasswordKey(a.key))
            return true;
    return false;
}

std::string withoutPassword(const std::string& connection)
{
    std::string out;
    for (const Attribute& a : connectionAttributes(connection)) {
        if (isPasswordKey(a.key))
            continue;
        out += connection.substr(a.begin, a.end - a.begin);
        if (a.end < connection.size())
            out += ';';
    }
    return out;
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
    // A password written into the connection string itself is masked too, a braced one with its ';' included.
    std::string out;
    size_t copied = 0;
    for (const Attribute& a : connectionAttributes(conn)) {
        if (!isPasswordKey(a.key))
            continue;
        out += conn.substr(copied, a.valueBegin - copied) + "***";
        copied = a.end;
    }
    return out + conn.substr(copied);
}

bool Database::OpenDatabase(const ConnectionSettings& settings, const OpenOptions& options)
{
    CloseDatabase();
    if (!settings.settingsError.empty()) {
        showText(settings.settingsError);
        return false;
    }
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env))) {
        m_env = SQL_NULL_HENV;
        showText("ODBC-miljøet kunne ikke opprettes.");
        return false;
    }
    SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc))) {
        m_dbc = SQL_NULL_HDBC;
        showText("ODBC-tilkoblingen kunne ikke opprettes.");
        CloseDatabase();
        return false;
    }

    std::string error;
    // The SQLite driver by its registered name, or by its file where the name is not registered.
    ConnectionSettings resolved = settings;
    if (resolved.connectionString.empty())
        resolved.sqliteDriver = resolveSqliteDriver(m_env, resolved.sqliteDriver);
    std::string conn = buildConnectionString(resolved, options.createFile, &error);
    std::fill(resolved.password.begin(), resolved.password.end(), '\0');
    if (conn.empty()) {
        showText(error);
        CloseDatabase();
        return false;
    }

    SQLCHAR completed[2048];
    SQLSMALLINT completedLength = 0;
    SQLRETURN rc =
        SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(conn.data()), static_cast<SQLSMALLINT>(conn.size()),
                         completed, sizeof completed, &completedLength, SQL_DRIVER_NOPROMPT);
    // The completed string may hold the password: wipe it.
    std::memset(completed, 0, sizeof completed);
    std::fill(conn.begin(), conn.end(), '\0');
    if (!succeeded(rc)) {
        ShowDatabaseError();
        // Free the handles but keep nothing open.
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        m_dbc = SQL_NULL_HDBC;
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
        m_env = SQL_NULL_HENV;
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

void Database::CloseDatabase()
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

std::string Database::diagnosticText(SQLHSTMT stmt) const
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
    return cutUtf8(reinterpret_cast<const char*>(text), kMaxErrorChars);
}

int Database::ShowDatabaseError(SQLHSTMT stmt)
{
    showText(diagnosticText(stmt));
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
    if (!db.isOpen())
        return;
    SQLULEN autoCommit = SQL_AUTOCOMMIT_ON;
    if (succeeded(SQLGetConnectAttr(db.connection(), SQL_ATTR_AUTOCOMMIT, &autoCommit, SQL_IS_UINTEGER, nullptr)) &&
        autoCommit == SQL_AUTOCOMMIT_OFF) {
        m_active = m_joined = true;
        return;
    }
    SQLRETURN rc = SQLSetConnectAttr(db.connection(), SQL_ATTR_AUTOCOMMIT,
                                     reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER);
    if (succeeded(rc))
        m_active = true;
    else
        db.ShowDatabaseError();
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
    SQLSetConnectAttr(m_db.connection(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                      SQL_IS_UINTEGER);
}

// ---------------------------------------------------------------------------------------------------------------

Statement::Statement(Database& db) : m_db(db)
{
    if (!db.isOpen())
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
