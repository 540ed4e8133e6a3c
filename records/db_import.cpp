#include "records/db_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>

#include "records/data_export.h"
#include "records/import_temporary_file.h"
#include "scoring/test_record.h"
#include "store/access_log.h"
#include "store/schema.h"
#include "support/clock.h"
#include "support/safe_file.h"
#include "support/terminal_text.h"

namespace vendrox {

namespace {

const std::string kNothing = " Ingenting ble importert.";

// A column of the program's schema.
struct ColumnSchema
{
    enum class Type
    {
        Integer,
        Real,
        Text,
        Date
    };
    std::string name;    // as messages show it
    std::string sqlName; // as statements write it (a reserved word is quoted in the schema and here)
    Type type = Type::Integer;
    size_t chars = 0; // Text: the most characters the column takes
};

struct TableSchema
{
    std::string name;
    std::vector<ColumnSchema> columns;
};

// The tables and columns as the program's own CREATE TABLE statements make them, in their order: the import takes
// every name from here, never from the file it reads.
std::vector<TableSchema> programTables()
{
    std::vector<TableSchema> tables;
    for (const std::string& sql : schemaStatements()) {
        const std::string create = "CREATE TABLE ";
        if (sql.rfind(create, 0) != 0)
            continue;
        const size_t open = sql.find('(');
        const size_t close = sql.rfind(')');
        TableSchema table;
        table.name = sql.substr(create.size(), open - create.size());
        while (!table.name.empty() && table.name.back() == ' ')
            table.name.pop_back();
        // Column definitions are separated by commas outside parentheses ("VARCHAR(50)" holds none).
        std::vector<std::string> definitions(1);
        int depth = 0;
        for (size_t i = open + 1; i < close; ++i) {
            const char c = sql[i];
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
            if (c == ',' && depth == 0)
                definitions.emplace_back();
            else
                definitions.back().push_back(c);
        }
        for (std::string definition : definitions) {
            definition.erase(0, definition.find_first_not_of(' '));
            const size_t blank = definition.find(' ');
            ColumnSchema column;
            column.sqlName = definition.substr(0, blank);
            column.name = column.sqlName;
            std::erase(column.name, '"');
            const std::string type = definition.substr(blank + 1);
            if (type.rfind("INTEGER", 0) == 0) {
                column.type = ColumnSchema::Type::Integer;
            } else if (type.rfind("REAL", 0) == 0) {
                column.type = ColumnSchema::Type::Real;
            } else if (type.rfind("DATE", 0) == 0) {
                column.type = ColumnSchema::Type::Date;
            } else if (type.rfind("VARCHAR(", 0) == 0) {
                column.type = ColumnSchema::Type::Text;
                column.chars = static_cast<size_t>(std::stoul(type.substr(8)));
            } else {
                continue; // a table constraint, not a column
            }
            table.columns.push_back(column);
        }
        tables.push_back(std::move(table));
    }
    return tables;
}

bool tableReadable(Database& db, const std::string& table)
{
    Statement probe(db);
    probe.setQuiet(true); // a missing table is the answer, not an error
    return probe.execDirect("SELECT * FROM " + table + " WHERE 1=0");
}

// The number of UTF-8 characters of text, or nothing when it is not valid UTF-8 or holds a NUL.
std::optional<size_t> utf8Characters(std::string_view text)
{
    size_t chars = 0;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (c == 0 || length == 0 || i + length > text.size() || (length == 2 && c < 0xC2))
            return std::nullopt;
        uint32_t code = length == 1 ? c : c & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            code = (code << 6) | (next & 0x3F);
        }
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return std::nullopt;
        i += length;
        ++chars;
    }
    return chars;
}

// A value from the file as a message may quote it: control characters escaped, a long one cut.
std::string shown(std::string_view text)
{
    constexpr size_t kShownBytes = 60;
    if (text.size() <= kShownBytes)
        return escapeControls(text);
    size_t cut = kShownBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return escapeControls(text.substr(0, cut)) + "…";
}

// One value of a row, read from the source and written to the target.
struct Slot
{
    std::vector<char> text; // every column is read as text but REAL
    SQLLEN readIndicator = 0;
    double real = 0.0;
    char storage[16] = {}; // REAL: SQLite's typeof(), to tell a number from a text the column's affinity kept
    SQLLEN storageIndicator = 0;
    int32_t whole = 0;
    SQL_DATE_STRUCT date{};
    SQLLEN writeIndicator = 0;
};

// Writes the rows of one table into the target in batches: one INSERT of many rows per statement, so that a server
// is not asked once per row. The parameters are bound once to buffers that each batch fills.
class BatchWriter
{
public:
    BatchWriter(Database& db, const TableSchema& table)
        : m_db(db), m_table(table), m_batch(std::clamp<size_t>(kParameters / table.columns.size(), 1, kMostRows))
    {
        m_values.resize(m_batch * table.columns.size());
        for (size_t i = 0; i < m_values.size(); ++i) {
            const ColumnSchema& column = table.columns[i % table.columns.size()];
            if (column.type == ColumnSchema::Type::Text)
                m_values[i].text.resize(column.chars * 4 + 1); // a checked text has at most chars characters
        }
    }

    // Takes one checked row; writes a batch when it is full. False with the reason in error.
    bool add(const std::vector<Slot>& row, long rowNumber, std::string& error)
    {
        if (m_pending == 0)
            m_firstRow = rowNumber;
        const size_t columns = m_table.columns.size();
        for (size_t c = 0; c < columns; ++c) {
            const Slot& from = row[c];
            Value& to = m_values[m_pending * columns + c];
            to.indicator = from.writeIndicator;
            switch (m_table.columns[c].type) {
            case ColumnSchema::Type::Integer:
                to.whole = from.whole;
                break;
            case ColumnSchema::Type::Real:
                to.real = from.real;
                break;
            case ColumnSchema::Type::Date:
                to.date = from.date;
                break;
            case ColumnSchema::Type::Text:
                if (to.indicator > 0)
                    std::memcpy(to.text.data(), from.text.data(), static_cast<size_t>(to.indicator));
                break;
            }
        }
        return ++m_pending < m_batch || flush(error);
    }

    // Writes the rows waiting in the batch. False with the reason in error.
    bool flush(std::string& error)
    {
        if (m_pending == 0)
            return true;
        std::optional<Statement> partial;
        Statement* stmt = nullptr;
        if (m_pending == m_batch) {
            if (!m_full) {
                m_full.emplace(m_db);
                if (!prepare(*m_full, m_batch, error))
                    return false;
            }
            stmt = &*m_full;
        } else {
            partial.emplace(m_db);
            if (!prepare(*partial, m_pending, error))
                return false;
            stmt = &*partial;
        }
        if (!stmt->execute()) {
            error = "Tabellen " + m_table.name + ", rad " + std::to_string(m_firstRow) + " til " +
                    std::to_string(m_firstRow + static_cast<long>(m_pending) - 1) +
                    " kunne ikke skrives: " + m_db.diagnosticText(stmt->handle());
            return false;
        }
        m_pending = 0;
        return true;
    }

private:
    // Older SQLite versions take at most 999 parameters in a statement; a server far more.
    static constexpr size_t kParameters = 900;
    static constexpr size_t kMostRows = 200;

    struct Value
    {
        int32_t whole = 0;
        double real = 0.0;
        SQL_DATE_STRUCT date{};
        std::vector<char> text;
        SQLLEN indicator = 0;
    };

    // "INSERT INTO T (columns) VALUES (?, ...), (?, ...)" for rows rows, bound to the first rows of the buffers.
    bool prepare(Statement& stmt, size_t rows, std::string& error)
    {
        std::string sql = "INSERT INTO " + m_table.name + " (";
        std::string marks = "(";
        for (size_t c = 0; c < m_table.columns.size(); ++c) {
            sql += (c ? ", " : "") + m_table.columns[c].sqlName;
            marks += c ? ", ?" : "?";
        }
        marks += ")";
        sql += ") VALUES " + marks;
        for (size_t r = 1; r < rows; ++r)
            sql += ", " + marks;
        stmt.setQuiet(true);
        if (!stmt.prepare(sql)) {
            error = m_db.diagnosticText(stmt.handle());
            return false;
        }
        const size_t columns = m_table.columns.size();
        for (size_t i = 0; i < rows * columns; ++i) {
            const ColumnSchema& column = m_table.columns[i % columns];
            Value& value = m_values[i];
            const auto number = static_cast<SQLUSMALLINT>(i + 1);
            SQLRETURN rc = SQL_SUCCESS;
            switch (column.type) {
            case ColumnSchema::Type::Integer:
                rc = SQLBindParameter(stmt.handle(), number, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                      &value.whole, 0, &value.indicator);
                break;
            case ColumnSchema::Type::Real:
                rc = SQLBindParameter(stmt.handle(), number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                                      &value.real, 0, &value.indicator);
                break;
            case ColumnSchema::Type::Date:
                rc = SQLBindParameter(stmt.handle(), number, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0,
                                      &value.date, sizeof value.date, &value.indicator);
                break;
            case ColumnSchema::Type::Text:
                rc = SQLBindParameter(stmt.handle(), number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, column.chars, 0,
                                      value.text.data(), static_cast<SQLLEN>(value.text.size()), &value.indicator);
                break;
            }
            if (!SQL_SUCCEEDED(rc)) {
                error = m_db.diagnosticText(stmt.handle());
                return false;
            }
        }
        return true;
    }

    Database& m_db;
    const TableSchema& m_table;
    const size_t m_batch;
    std::vector<Value> m_values;
    std::optional<Statement> m_full;
    size_t m_pending = 0;
    long m_firstRow = 0;
};

// Reads one table of the source, checks every value and hands each row to the target's writer.
class TableCopy
{
public:
    TableCopy(const TableSchema& table, Database& source, Database* target)
        : m_table(table), m_read(source), m_slots(table.columns.size())
    {
        if (target)
            m_write.emplace(*target, table);
    }

    // Runs the query on the source; false with the reason in error.
    bool begin(std::string& error)
    {
        std::string select = "SELECT ";
        for (size_t c = 0; c < m_table.columns.size(); ++c) {
            const ColumnSchema& column = m_table.columns[c];
            select += (c ? ", " : "") + column.sqlName;
            if (column.type == ColumnSchema::Type::Real)
                select += ", typeof(" + column.sqlName + ")";
        }
        select += " FROM " + m_table.name;

        m_read.setQuiet(true);
        if (!m_read.execDirect(select)) {
            error = m_read.database().diagnosticText(m_read.handle());
            return false;
        }
        SQLUSMALLINT number = 1;
        for (size_t c = 0; c < m_table.columns.size(); ++c) {
            const ColumnSchema& column = m_table.columns[c];
            Slot& slot = m_slots[c];
            SQLRETURN rc = SQL_SUCCESS;
            if (column.type == ColumnSchema::Type::Real) {
                rc = SQLBindCol(m_read.handle(), number++, SQL_C_DOUBLE, &slot.real, 0, &slot.readIndicator);
                if (SQL_SUCCEEDED(rc))
                    rc = SQLBindCol(m_read.handle(), number++, SQL_C_CHAR, slot.storage, sizeof slot.storage,
                                    &slot.storageIndicator);
            } else {
                // Room for one character more than the column takes (four bytes each), so that a longer text is
                // seen as such rather than cut.
                slot.text.resize(column.type == ColumnSchema::Type::Text ? (column.chars + 1) * 4 + 1 : 64);
                rc = SQLBindCol(m_read.handle(), number++, SQL_C_CHAR, slot.text.data(),
                                static_cast<SQLLEN>(slot.text.size()), &slot.readIndicator);
            }
            if (!SQL_SUCCEEDED(rc)) {
                error = m_read.database().diagnosticText(m_read.handle());
                return false;
            }
        }
        return true;
    }

    // Reads the next row, checks every value and writes it. Answers Row, NoRow, or Error with the reason.
    FetchResult next(std::string& error)
    {
        const SQLRETURN rc = SQLFetch(m_read.handle());
        if (rc == SQL_NO_DATA)
            return FetchResult::NoRow;
        if (!SQL_SUCCEEDED(rc)) {
            error = m_read.database().diagnosticText(m_read.handle());
            return FetchResult::Error;
        }
        ++m_rows;
        for (size_t c = 0; c < m_table.columns.size(); ++c) {
            std::string reason;
            if (!check(m_table.columns[c], m_slots[c], reason)) {
                error = "Tabellen " + m_table.name + ", rad " + std::to_string(m_rows) + rowKey() + ": kolonnen " +
                        m_table.columns[c].name + " " + reason + ".";
                return FetchResult::Error;
            }
        }
        if (m_write && !m_write->add(m_slots, m_rows, error))
            return FetchResult::Error;
        return FetchResult::Row;
    }

    // Writes the rows still waiting in the last batch.
    bool finish(std::string& error) { return !m_write || m_write->flush(error); }

    long rows() const { return m_rows; }
    // The first column's value of the current row (a person number, a user name, a norm group).
    int32_t firstWhole() const { return m_slots[0].whole; }

private:
    // Checks the value read into slot against its column and makes it ready to be written.
    static bool check(const ColumnSchema& column, Slot& slot, std::string& reason)
    {
        const bool null = slot.readIndicator == SQL_NULL_DATA;
        slot.writeIndicator = null ? SQL_NULL_DATA : 0;
        if (null)
            return true;
        if (column.type == ColumnSchema::Type::Real) {
            const std::string_view storage(slot.storage, std::strlen(slot.storage));
            if ((storage != "real" && storage != "integer") || !std::isfinite(slot.real)) {
                reason = "har en verdi som ikke er et tall";
                return false;
            }
            return true;
        }
        if (slot.readIndicator < 0 || static_cast<size_t>(slot.readIndicator) >= slot.text.size()) {
            reason = column.type == ColumnSchema::Type::Text
                         ? "har en tekst som er lengre enn " + std::to_string(column.chars) + " tegn"
                         : "har en verdi som ikke passer i kolonnen";
            return false;
        }
        const std::string_view text(slot.text.data(), static_cast<size_t>(slot.readIndicator));
        switch (column.type) {
        case ColumnSchema::Type::Integer: {
            const auto [rest, ec] = std::from_chars(text.data(), text.data() + text.size(), slot.whole);
            if (ec != std::errc() || rest != text.data() + text.size() || text.empty()) {
                reason = "har verdien «" + shown(text) + "», som ikke er et helt tall (32 bit)";
                return false;
            }
            return true;
        }
        case ColumnSchema::Type::Date: {
            // The program stores a date as YYYY-MM-DD.
            Date date;
            int parts[3] = {};
            const bool shaped = text.size() == 10 && text[4] == '-' && text[7] == '-';
            for (int p = 0, at = 0; shaped && p < 3; ++p) {
                const int length = p == 0 ? 4 : 2;
                const auto [rest, ec] = std::from_chars(text.data() + at, text.data() + at + length, parts[p]);
                if (ec != std::errc() || rest != text.data() + at + length)
                    parts[0] = 0;
                at += length + 1;
            }
            date.year = parts[0];
            date.month = parts[1];
            date.day = parts[2];
            if (!shaped || !isValidDate(date)) {
                reason = "har datoen «" + shown(text) + "», som ikke kan leses";
                return false;
            }
            slot.date = toSqlDate(date);
            return true;
        }
        case ColumnSchema::Type::Text: {
            const std::optional<size_t> chars = utf8Characters(text);
            if (!chars) {
                reason = "har en tekst som ikke er gyldig UTF-8 (eller har tegnet NUL)";
                return false;
            }
            if (*chars > column.chars) {
                reason = "har en tekst som er lengre enn " + std::to_string(column.chars) + " tegn";
                return false;
            }
            slot.writeIndicator = slot.readIndicator;
            return true;
        }
        case ColumnSchema::Type::Real:
            break;
        }
        return true;
    }

    // " (ID 17)": the row's first column, which names it in a message.
    std::string rowKey() const
    {
        const Slot& first = m_slots[0];
        if (m_table.columns[0].type == ColumnSchema::Type::Real || first.readIndicator == SQL_NULL_DATA ||
            first.readIndicator < 0)
            return {};
        const size_t length = std::min(static_cast<size_t>(first.readIndicator), first.text.size() - 1);
        return " (" + m_table.columns[0].name + " " + shown(std::string_view(first.text.data(), length)) + ")";
    }

    const TableSchema& m_table;
    Statement m_read;
    std::optional<BatchWriter> m_write;
    std::vector<Slot> m_slots;
    long m_rows = 0;
};

long countRows(Database& db, const std::string& table, bool& ok)
{
    Statement stmt(db);
    int32_t count = 0;
    ok = stmt.execDirect("SELECT COUNT(*) FROM " + table) && stmt.fetch() == FetchResult::Row && stmt.getInt(1, count);
    return count;
}

// The export lines of one database, one hash per test in ascending person number.
struct LineHash
{
    int32_t person = 0;
    size_t hash = 0;
};

const ExportSelection kEveryEntry = allExportEntries();

bool hashLines(Database& db, std::vector<LineHash>& hashes)
{
    std::vector<ScoringNote> notes;
    return ForEachExportLine(db, kEveryEntry, notes, [&](const TestRecord& record, const std::string& fields) {
        hashes.push_back({record.personal.ID, std::hash<std::string>{}(fields)});
        return true;
    });
}

// The export line of one person, or empty.
std::string lineOf(Database& db, int32_t person)
{
    std::string line;
    std::vector<ScoringNote> notes;
    ForEachExportLine(db, kEveryEntry, notes, [&](const TestRecord& record, const std::string& fields) {
        if (record.personal.ID != person)
            return true;
        line = fields;
        return false;
    });
    return line;
}

std::vector<std::string> fieldsOf(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    return fields;
}

// Where the two databases score a test differently, as a message; empty when every line agrees. compared counts the
// tests whose lines agree.
std::string compareScoring(Database& source, Database& target, int& compared, bool& ok)
{
    std::vector<LineHash> before;
    std::vector<LineHash> after;
    ok = hashLines(source, before) && hashLines(target, after);
    if (!ok)
        return {};
    compared = 0;
    for (size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
        if (i >= before.size() || i >= after.size() || before[i].person != after[i].person) {
            const int32_t person = i < before.size() ? before[i].person : after[i].person;
            return "Test nummer " + std::to_string(person) + " finnes bare i den ene databasen.";
        }
        if (before[i].hash != after[i].hash) {
            const int32_t person = before[i].person;
            const std::vector<std::string> a = fieldsOf(lineOf(source, person));
            const std::vector<std::string> b = fieldsOf(lineOf(target, person));
            const std::vector<std::string> names = exportColumnNames(kEveryEntry);
            std::string column = "?";
            for (size_t f = 0; f < std::min({a.size(), b.size(), names.size()}); ++f) {
                if (a[f] != b[f]) {
                    column = names[f] + " (" + shown(a[f]) + " / " + shown(b[f]) + ")";
                    break;
                }
            }
            return "Test nummer " + std::to_string(person) +
                   " gir ikke samme eksportlinje i de to databasene: " + column + ".";
        }
        ++compared;
    }
    return {};
}

bool isSqliteFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char start[16] = {};
    in.read(start, sizeof start);
    return in.gcount() == sizeof start && std::memcmp(start, "SQLite format 3\0", 16) == 0;
}

} // namespace

ConnectionSettings readOnlySqliteSettings(const std::string& path, const std::string& sqliteDriver)
{
    // SQLite's URI form: every byte but the unreserved ones percent-encoded, so that a name holding '?', '#', '%' or
    // ';' stays one path.
    const std::string absolute = std::filesystem::absolute(path).string();
    std::string uri = "file:";
    for (const char c : absolute) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri.push_back(c);
        } else {
            constexpr char kHex[] = "0123456789ABCDEF";
            uri += {'%', kHex[byte >> 4], kHex[byte & 0xF]};
        }
    }
    ConnectionSettings settings = ConnectionSettings::forSqliteFile(uri + "?mode=ro");
    settings.sqliteDriver = sqliteDriver;
    return settings;
}

bool ImportDb(const DbImportOptions& options, Messenger& messenger, DbImportReport& report)
{
    report = DbImportReport{};
    auto fail = [&](const std::string& text) {
        messenger.show(kProgramCaption, text, MessageIcon::Error, MessageButtons::Ok);
        return false;
    };
    const std::string source = shown(options.sourcePath);

    // The source: an existing SQLite file with the program's tables, opened read-only.
    struct stat info
    {
    };
    if (::stat(options.sourcePath.c_str(), &info) != 0)
        return fail("Finner ikke databasefilen " + source + ": " + std::strerror(errno) + "." + kNothing);
    if (!S_ISREG(info.st_mode) || ::access(options.sourcePath.c_str(), R_OK) != 0)
        return fail("Databasefilen " + source + " kan ikke leses." + kNothing);
    if (!isSqliteFile(options.sourcePath))
        return fail("Filen " + source + " er ikke en Vendrox-database (ikke en SQLite-fil)." + kNothing);
    const bool targetIsFile = options.target.connectionString.empty();
    struct stat targetInfo
    {
    };
    const bool targetExists = !targetIsFile || ::stat(options.target.databasePath.c_str(), &targetInfo) == 0;
    if (targetIsFile && targetExists && targetInfo.st_dev == info.st_dev && targetInfo.st_ino == info.st_ino)
        return fail("Kilden og målet er samme fil: " + source + "." + kNothing);

    Database from(messenger);
    Database::OpenOptions open;
    open.verifyTables = false;
    if (!from.OpenDatabase(readOnlySqliteSettings(options.sourcePath, options.target.sqliteDriver), open))
        return fail("Databasefilen " + source + " kunne ikke åpnes." + kNothing);
    // One snapshot of the source for the whole import (a program writing to it meanwhile waits).
    Transaction snapshot(from);
    if (!snapshot.active())
        return fail("Databasefilen " + source + " kunne ikke leses." + kNothing);

    const std::vector<TableSchema> tables = programTables();
    std::vector<bool> inSource(tables.size());
    std::string missing;
    bool hasLog = false;
    for (size_t t = 0; t < tables.size(); ++t) {
        inSource[t] = tableReadable(from, tables[t].name);
        const std::string& name = tables[t].name;
        if (name == kAccessLogTable)
            hasLog = inSource[t];
        else if (!inSource[t] &&
                 std::find(std::begin(kSystemTables), std::end(kSystemTables), name) != std::end(kSystemTables))
            missing += (missing.empty() ? "" : ", ") + name;
    }
    if (!missing.empty())
        return fail("Filen " + source + " er ikke en Vendrox-database: den mangler tabellene " + missing + "." +
                    kNothing);
    const std::string logMade = readDatabaseInfo(from, kInfoAccessLogMade);
    if (!hasLog && !logMade.empty())
        return fail("Tilgangsloggen (tabellen ACCESS_LOG) mangler i " + source + ", men databasen har hatt en siden " +
                    shown(logMade) +
                    ": den kan ha blitt fjernet. Databasen blir ikke importert før loggen er "
                    "gjenopprettet." +
                    kNothing);

    // The target: it must hold none of the program's tables. A SQLite file that does not exist is made beside its
    // name and gets it only when everything is in.
    const std::string targetName = Database::describeConnection(options.target);
    std::optional<Database> to;
    if (targetExists) {
        to.emplace(messenger);
        if (!to->OpenDatabase(options.target, open))
            return fail("Databasen " + targetName + " kunne ikke åpnes." + kNothing);
        if (holdsProgramTables(*to))
            return fail("Databasen " + targetName + " har allerede tabellene til programmet og blir ikke endret." +
                        kNothing);
        if (options.dryRun)
            to.reset();
    }
    std::string temporary;
    std::optional<mdbimport::SignalCleanup> onSignal;
    auto removeTemporary = [&]() {
        if (temporary.empty())
            return;
        mdbimport::removeDatabaseFiles(temporary);
        temporary.clear();
    };
    if (!targetExists && !options.dryRun) {
        temporary = options.target.databasePath + ".import-XXXXXX";
        const int fd = ::mkstemp(temporary.data()); // readable by its owner alone
        if (fd < 0) {
            const std::string reason = std::strerror(errno);
            temporary.clear();
            return fail("Den nye databasen kunne ikke opprettes ved " + shown(options.target.databasePath) + ": " +
                        reason + "." + kNothing);
        }
        ::close(fd);
        onSignal.emplace(temporary);
        ConnectionSettings settings = ConnectionSettings::forSqliteFile(temporary);
        settings.sqliteDriver = options.target.sqliteDriver;
        to.emplace(messenger);
        if (!to->OpenDatabase(settings, open)) {
            to.reset();
            removeTemporary();
            return fail("Den nye databasen kunne ikke opprettes ved " + shown(options.target.databasePath) + "." +
                        kNothing);
        }
    }

    std::optional<Transaction> transaction;
    auto abandon = [&](const std::string& text) {
        transaction.reset(); // rolled back: the tables go with it
        if (to) {
            to->CloseDatabase();
            to.reset();
        }
        removeTemporary();
        return fail(text);
    };
    if (to) {
        transaction.emplace(*to);
        if (!transaction->active() || !CreateSchema(*to))
            return abandon("Tabellene kunne ikke lages i databasen " + targetName + "." + kNothing);
        // The new schema's own rows make way for the source's.
        for (const char* table : {"NAMEID", "VENDROX_INFO"}) {
            Statement clear(*to);
            if (!clear.execDirect(std::string("DELETE FROM ") + table))
                return abandon("Databasen " + targetName + " kunne ikke skrives." + kNothing);
        }
    }

    // Every table, row by row: checked against the schema, written as it is.
    int32_t highestId = 0;
    int32_t idNow = 0;
    for (size_t t = 0; t < tables.size(); ++t) {
        DbTableCount count{tables[t].name, inSource[t], 0, 0};
        if (inSource[t]) {
            TableCopy copy(tables[t], from, to ? &*to : nullptr);
            std::string error;
            if (!copy.begin(error))
                return abandon("Tabellen " + tables[t].name + " i " + source + " kunne ikke leses: " + error +
                               kNothing);
            const bool persons = tables[t].name == "TESTPERSON" || tables[t].name == "TESTDATA";
            for (;;) {
                const FetchResult fetched = copy.next(error);
                if (fetched == FetchResult::NoRow) {
                    if (!copy.finish(error))
                        return abandon(error + kNothing);
                    break;
                }
                if (fetched == FetchResult::Error)
                    return abandon(error + kNothing);
                if (persons)
                    highestId = std::max(highestId, copy.firstWhole());
            }
            count.sourceRows = copy.rows();
            count.targetRows = copy.rows();
        } else {
            report.notes.push_back("Tabellen " + tables[t].name + " finnes ikke i " + source + "; den er tom i målet.");
        }
        report.counts.push_back(count);
    }
    {
        Statement counter(from);
        int32_t value = 0;
        if (counter.execDirect("SELECT IDNOW FROM NAMEID WHERE RECNO = 1") && counter.fetch() == FetchResult::Row &&
            counter.getInt(1, value))
            idNow = value;
    }
    if (!inSource[std::distance(tables.begin(), std::find_if(tables.begin(), tables.end(), [](const TableSchema& t) {
                                    return t.name == "VENDROX_INFO";
                                }))])
        report.notes.push_back("Kilden er fra før VENDROX_INFO fantes; målet får tabellen.");

    auto countOf = [&](const std::string& name) -> DbTableCount& {
        return *std::find_if(report.counts.begin(), report.counts.end(),
                             [&](const DbTableCount& c) { return c.table == name; });
    };
    if (to) {
        // The person counter never below a number in use, so that a new person never lands on an old one's number.
        std::string writeError;
        if (countOf("NAMEID").sourceRows == 0 || idNow < highestId) {
            Statement counter(*to);
            counter.setQuiet(true);
            const bool raised = countOf("NAMEID").sourceRows == 0
                                    ? counter.bindInt(1, highestId) &&
                                          counter.execDirect("INSERT INTO NAMEID (RECNO, IDNOW) VALUES (1, ?)")
                                    : counter.bindInt(1, highestId) &&
                                          counter.execDirect("UPDATE NAMEID SET IDNOW = ? WHERE RECNO = 1");
            if (!raised)
                return abandon("Telleren for personnummer kunne ikke skrives: " + to->diagnosticText(counter.handle()) +
                               kNothing);
        }
        // From now on the target has a log: a database that never recorded when its log was made records it now.
        if (readDatabaseInfo(*to, kInfoAccessLogMade).empty() &&
            !writeDatabaseInfo(*to, kInfoAccessLogMade, Clock::utcNow()))
            return abandon("Databasen " + targetName + " kunne ikke skrives." + kNothing);

        // The counts as the target itself gives them, before anything is committed.
        for (DbTableCount& count : report.counts) {
            bool ok = false;
            count.targetRows = countRows(*to, count.table, ok);
            if (!ok)
                return abandon("Radene i " + count.table + " kunne ikke telles i målet." + kNothing);
        }
    }
    if (idNow < highestId)
        report.notes.push_back("Telleren for personnummer (NAMEID.IDNOW) var " + std::to_string(idNow) +
                               ", men nummer " + std::to_string(highestId) + " er i bruk; den står nå på " +
                               std::to_string(highestId) + ".");
    if (countOf("SEC").sourceRows == 0)
        report.notes.push_back("Kilden har ingen brukere: legg til en med vendrox-admin user add NAVN.");
    if (!targetIsFile)
        report.notes.push_back("Gi rollen arbeidsstasjonene kobler seg til som det programmet trenger: vendrox-admin "
                               "grant ROLLE (se README).");
    if (!hasLog)
        report.notes.push_back("Kilden har ingen tilgangslogg (den er eldre enn loggen); målet får en tom logg.");

    if (!to) {
        // A dry run: every stored test of the source is scored as the export scores it.
        std::vector<LineHash> lines;
        if (!hashLines(from, lines))
            return fail("Testene i " + source + " kunne ikke leses." + kNothing);
        report.testsScored = static_cast<int>(lines.size());
        return true;
    }

    for (const DbTableCount& count : report.counts) {
        const bool counterRaised = count.table == "NAMEID" && count.sourceRows == 0;
        const bool infoGrown = count.table == "VENDROX_INFO" && count.targetRows >= count.sourceRows;
        if (count.sourceRows != count.targetRows && !counterRaised && !infoGrown)
            return abandon("Målet har " + std::to_string(count.targetRows) + " rader i " + count.table + ", kilden " +
                           std::to_string(count.sourceRows) + "." + kNothing);
    }
    bool scored = false;
    const std::string mismatch = compareScoring(from, *to, report.testsCompared, scored);
    if (!scored)
        return abandon("Testene kunne ikke leses og skåres for sammenligningen." + kNothing);
    if (!mismatch.empty())
        return abandon(mismatch + kNothing);
    if (!transaction->commit())
        return abandon("Databasen " + targetName + " kunne ikke skrives." + kNothing);
    transaction.reset();
    to->CloseDatabase();
    to.reset();
    if (!temporary.empty()) {
        // Never over a file, or through a link, that appeared at the target meanwhile.
        if (!renameWithoutReplacing(temporary, options.target.databasePath)) {
            const std::string reason = std::strerror(errno);
            removeTemporary();
            return fail("Den nye databasen kunne ikke få navnet " + shown(options.target.databasePath) + ": " + reason +
                        "." + kNothing);
        }
        temporary.clear();
    }
    return true;
}

} // namespace vendrox
