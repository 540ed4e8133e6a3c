#include "records/mdb_import.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>

#include "records/export_columns.h"
#include "records/mdb_reader.h"
#include "scoring/test_record.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/users.h"
#include "support/safe_file.h"
#include "support/terminal_text.h"

namespace vendrox {

namespace {

// How a column of the old file becomes a column of the new database.
enum class Kind
{
    Key,          // whole number, present, each value once in the table
    Whole,        // whole number, present
    WholeOrZero,  // whole number; an empty one is 0 ("not given")
    RawScore,     // -99 or inside the raw score field's range; an empty one is -99 (not given)
    Real,         // number, present
    Text,         // text; an empty one is the empty text
    RequiredText, // text, present
    KeyText,      // text, present, each value once in the table
    Date,         // date; an empty one stays empty
    Password,     // a user's password: stored hashed; an empty one stays empty and never lets anyone in
};

struct ColumnSpec
{
    std::string name;
    Kind kind;
    int32_t min = std::numeric_limits<int32_t>::min();
    int32_t max = std::numeric_limits<int32_t>::max();
    int maxChars = 50; // the new column's width
    int rawField = -1; // RawScore: the field's record position
    int minChars = 0;  // a user name: what the logon dialog takes, from minChars to maxChars
};

struct TableSpec
{
    std::string name;
    std::vector<ColumnSpec> columns;
    std::vector<size_t> keyColumns; // what names a row in a message
    bool norms = false;
};

ColumnSpec whole(std::string name, int32_t min = std::numeric_limits<int32_t>::min(),
                 int32_t max = std::numeric_limits<int32_t>::max())
{
    return {std::move(name), Kind::Whole, min, max};
}

// The tables in the order they are read and reported: norms, stored tests, users.
std::vector<TableSpec> tableSpecs()
{
    std::vector<TableSpec> specs;

    TableSpec normer{"NORMER", {}, {1, 2}, true};
    normer.columns = {
        {"NORMGRUPP", Kind::RequiredText}, {"DELSKALA", Kind::RequiredText}, {"DELGRUPP", Kind::RequiredText}};
    for (int i = 1; i <= 19; ++i)
        normer.columns.push_back(whole("S" + std::to_string(i)));
    specs.push_back(normer);

    TableSpec index{"INDEX_NORMER", {}, {1, 2}, true};
    index.columns = {{"NORMGRUPP", Kind::RequiredText},
                     {"INDEX", Kind::RequiredText},
                     whole("SKAL"),
                     whole("IK"),
                     {"PERC", Kind::Real, 0, 100},
                     whole("KONF_LOW90"),
                     whole("KONF_HIGH90"),
                     whole("KONF_LOW95"),
                     whole("KONF_HIGH95")};
    specs.push_back(index);

    const char* predictionKeys[] = {"HIK", "VIK", "PIK"};
    for (int t = 0; t < 3; ++t) {
        TableSpec prediction{"B" + std::to_string(t + 1), {{predictionKeys[t], Kind::Key}}, {0}, true};
        for (const char* column : {"OAM", "OVM", "OM", "FAM", "FVM", "FAI", "GM", "AM"})
            prediction.columns.push_back(whole(column));
        specs.push_back(prediction);
    }

    TableSpec person{"TESTPERSON", {{"ID", Kind::Key, 1}}, {0}, false};
    for (const char* text :
         {"NAMN", "ADRESS", "TELEFON", "NATIONALITET", "HOMELANGUAGE", "UTBILDNING", "TESTAD_VID", "TESTLEDARE"})
        person.columns.push_back({text, Kind::Text, 0, 0, kMaxTextChars});
    person.columns.push_back({"SEX", Kind::WholeOrZero, 0, 2});
    person.columns.push_back({"AGE", Kind::WholeOrZero});
    person.columns.push_back({"TESTDATE", Kind::Date});
    person.columns.push_back({"BORNDATE", Kind::Date});
    person.columns.push_back({"HANDEDNESS", Kind::WholeOrZero, 0, 4});
    person.columns.push_back({"OTHER", Kind::Text, 0, 0, kMaxTextChars});
    specs.push_back(person);

    TableSpec test{"TESTDATA", {{"PERSONALDATA_ID", Kind::Key, 1}, {"TD_TESTDATE", Kind::Date}}, {0}, false};
    for (int field : kRawFieldsInDbOrder) {
        const RawFieldInfo& info = kRawFields[static_cast<size_t>(field)];
        test.columns.push_back({info.column, Kind::RawScore, info.minValid, info.maxValid, 0, field});
    }
    specs.push_back(test);

    specs.push_back({"NAMEID", {{"RECNO", Kind::Key}, whole("IDNOW", 0)}, {0}, false});
    ColumnSpec userId{"USERID", Kind::KeyText, 0, 0, kCredentialMaxChars};
    userId.minChars = kCredentialMinChars;
    specs.push_back({"SEC", {userId, {"PASSWORD", Kind::Password, 0, 0, 255}}, {0}, false});
    return specs;
}

struct Cell
{
    bool null = false;
    int32_t whole = 0;
    double real = 0.0;
    std::string text;
    SQL_DATE_STRUCT date{};
};
using Row = std::vector<Cell>;

// What the import learnt of one table while its rows went by.
struct TableData
{
    bool present = false;
    long oldRows = 0;
    long newRows = 0;
};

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

// A text's line breaks (CR LF, LF or CR) and tabs as one blank each: a field of the program holds one line.
// True when something was changed.
bool flattenLines(std::string& text)
{
    if (text.find_first_of("\r\n\t") == std::string::npos)
        return false;
    std::string flat;
    flat.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        flat.push_back(c == '\r' || c == '\n' || c == '\t' ? ' ' : c);
    }
    text = std::move(flat);
    return true;
}

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// A whole number as mdb-export prints it; a number column of another type may add a fraction of zeros.
bool parseWhole(const std::string& text, int32_t& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [rest, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || rest == begin)
        return false;
    if (rest != end && *rest == '.')
        return std::all_of(rest + 1, end, [](char c) { return c == '0'; });
    return rest == end;
}

bool parseReal(const std::string& text, double& value)
{
    const char* end = text.data() + text.size();
    auto [rest, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && rest == end && !text.empty() && std::isfinite(value);
}

int digits(std::string_view text, size_t pos, size_t count)
{
    int value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// "YYYY-MM-DD", or with a time of day after it (a column not marked as a short date); the time is not kept.
bool parseDate(const std::string& text, SQL_DATE_STRUCT& date)
{
    if (text.size() != 10 && !(text.size() == 19 && text[10] == ' '))
        return false;
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    if (year < 1 || text[4] != '-' || text[7] != '-' || month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[month - 1] || (month == 2 && day == 29 && !leap))
        return false;
    date.year = static_cast<SQLSMALLINT>(year);
    date.month = static_cast<SQLUSMALLINT>(month);
    date.day = static_cast<SQLUSMALLINT>(day);
    return true;
}

// The first character of text that code page 1252 cannot hold, as "U+XXXX" (or a note on broken UTF-8).
std::string firstForeignCharacter(const std::string& text)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t length = 1;
        const auto lead = static_cast<unsigned char>(text[pos]);
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        const std::string one = text.substr(pos, length);
        std::string converted;
        if (toCodePage1252(one, converted) != 0) {
            char32_t c = 0;
            if (length == 1)
                return "et ugyldig tegn";
            c = lead & (0xFF >> (length + 1));
            for (size_t i = 1; i < one.size(); ++i)
                c = (c << 6) | (static_cast<unsigned char>(one[i]) & 0x3F);
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
            return buffer;
        }
        pos += length;
    }
    return "et ugyldig tegn";
}

// Converts one value; false with the reason.
bool convertCell(const ColumnSpec& spec, const MdbValue& value, Cell& cell, bool hashPasswords, bool& flattened,
                 std::string& reason)
{
    flattened = false;
    const std::string& column = spec.name;
    cell = Cell{};
    if (value.null) {
        switch (spec.kind) {
        case Kind::Key:
        case Kind::Whole:
        case Kind::Real:
        case Kind::RequiredText:
        case Kind::KeyText:
            reason = column + " er tom";
            return false;
        case Kind::WholeOrZero:
            return true;
        case Kind::RawScore:
            cell.whole = MissingScore;
            return true;
        case Kind::Date:
            cell.null = true;
            return true;
        case Kind::Text:
        case Kind::Password:
            return true;
        }
    }
    switch (spec.kind) {
    case Kind::Key:
    case Kind::Whole:
    case Kind::WholeOrZero:
    case Kind::RawScore:
        if (!parseWhole(value.text, cell.whole)) {
            reason = column + " har «" + shown(value.text) + "», som ikke er et helt tall";
            return false;
        }
        if (spec.kind == Kind::RawScore ? !rawValueAccepted(spec.rawField, cell.whole)
                                        : (cell.whole < spec.min || cell.whole > spec.max)) {
            reason = column + " har " + shown(value.text) + ", utenfor " + std::to_string(spec.min) + "-" +
                     std::to_string(spec.max) + (spec.kind == Kind::RawScore ? " (eller -99 for ikke gitt)" : "");
            return false;
        }
        return true;
    case Kind::Real:
        if (!parseReal(value.text, cell.real)) {
            reason = column + " har «" + shown(value.text) + "», som ikke er et tall";
            return false;
        }
        if (cell.real < spec.min || cell.real > spec.max) {
            reason = column + " har " + shown(value.text) + ", utenfor " + std::to_string(spec.min) + "-" +
                     std::to_string(spec.max);
            return false;
        }
        return true;
    case Kind::Date:
        if (!parseDate(value.text, cell.date)) {
            // mdbtools prints a date Access cannot place (before 1900, say) as a placeholder such as
            // "1900-01-00 00:00:00": that is not the user's date, so it is not quoted as one.
            reason = column + ": den gamle filen har en dato som ikke kan leses";
            return false;
        }
        return true;
    case Kind::Password:
        // Any characters: the password is never shown, only compared; the hashed form fits the column.
        if (IsHashedPassword(value.text)) {
            cell.text = value.text;
        } else if (!acceptableCredential(value.text)) {
            // The password itself is never shown.
            reason = column + " er ikke et passord innloggingen tar (" + std::to_string(kCredentialMinChars) + " til " +
                     std::to_string(kCredentialMaxChars) + " tegn, ingen kontrolltegn)";
            return false;
        } else if (hashPasswords && !HashPassword(value.text, cell.text)) {
            reason = "passordet kunne ikke gjøres om til lagringsformen (libsodium)";
            return false;
        }
        return true;
    case Kind::Text:
    case Kind::RequiredText:
    case Kind::KeyText: {
        cell.text = value.text;
        flattened = flattenLines(cell.text);
        if (auto control = std::find_if(cell.text.begin(), cell.text.end(),
                                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
            control != cell.text.end()) {
            reason = column + " har et kontrolltegn (" + escapeControls(std::string(1, *control)) + "), som feltene " +
                     "ikke tar";
            return false;
        }
        std::string converted;
        if (toCodePage1252(cell.text, converted) != 0) {
            reason = column + " har " + firstForeignCharacter(cell.text) + ", som tegnsett 1252 ikke har";
            return false;
        }
        if (spec.minChars > 0 &&
            (converted.size() < static_cast<size_t>(spec.minChars) || converted.size() > static_cast<size_t>(spec.maxChars))) {
            reason = column + " har " + std::to_string(converted.size()) + " tegn; innloggingen tar " +
                     std::to_string(spec.minChars) + " til " + std::to_string(spec.maxChars);
            return false;
        }
        if (converted.size() > static_cast<size_t>(spec.maxChars)) {
            reason = column + " har " + std::to_string(converted.size()) + " tegn; høyst " +
                     std::to_string(spec.maxChars) + " får plass";
            return false;
        }
        return true;
    }
    }
    return false;
}

// How a row is named in a message: its key columns ("ID 12"), or its place in the table.
std::string rowName(const TableSpec& spec, const std::vector<int>& sourceColumn, const std::vector<MdbValue>& row,
                    size_t rowNumber)
{
    std::string name;
    for (size_t k : spec.keyColumns) {
        const MdbValue& value = row[static_cast<size_t>(sourceColumn[k])];
        if (value.null)
            continue;
        if (!name.empty())
            name += ", ";
        name += spec.columns[k].name + " " + shown(value.text);
    }
    return name.empty() ? "rad " + std::to_string(rowNumber) : name;
}

// Converts one table's rows as they arrive from mdb-export: the header first, then row by row.
class TableConverter
{
public:
    TableConverter(const TableSpec& spec, TableData& data, bool hashPasswords, std::vector<std::string>& notes)
        : m_spec(spec), m_data(data), m_hashPasswords(hashPasswords), m_notes(notes),
          m_flattened(spec.columns.size(), 0)
    {
    }

    bool header(const std::vector<std::string>& columns, std::string& error)
    {
        m_sourceColumn.clear();
        for (const ColumnSpec& column : m_spec.columns) {
            auto found = std::find_if(columns.begin(), columns.end(),
                                      [&](const std::string& name) { return sameName(name, column.name); });
            if (found == columns.end()) {
                error = "Tabellen " + m_spec.name + " i den gamle filen mangler kolonnen " + column.name + ".";
                return false;
            }
            m_sourceColumn.push_back(static_cast<int>(found - columns.begin()));
        }
        for (const std::string& name : columns) {
            if (std::none_of(m_spec.columns.begin(), m_spec.columns.end(),
                             [&](const ColumnSpec& c) { return sameName(name, c.name); }))
                m_notes.push_back("Kolonnen " + m_spec.name + "." + shown(name) +
                                  " finnes ikke i den nye databasen og ble ikke tatt med.");
        }
        m_data.present = true;
        return true;
    }

    // Converts source into row; false with the message naming table, row and reason.
    bool convert(const std::vector<MdbValue>& source, Row& row, std::string& error)
    {
        ++m_data.oldRows;
        row.assign(m_spec.columns.size(), Cell{});
        for (size_t c = 0; c < m_spec.columns.size(); ++c) {
            const ColumnSpec& column = m_spec.columns[c];
            std::string reason;
            bool flattened = false;
            bool ok = convertCell(column, source[static_cast<size_t>(m_sourceColumn[c])], row[c], m_hashPasswords,
                                  flattened, reason);
            if (ok && column.kind == Kind::Key && !m_wholeKeys.insert(row[c].whole).second) {
                reason = column.name + " finnes mer enn én gang";
                ok = false;
            }
            if (ok && column.kind == Kind::KeyText && !m_textKeys.insert(row[c].text).second) {
                reason = column.name + " finnes mer enn én gang";
                ok = false;
            }
            if (!ok) {
                error = "Tabellen " + m_spec.name + ", " +
                        rowName(m_spec, m_sourceColumn, source, static_cast<size_t>(m_data.oldRows)) + ": " + reason +
                        ".";
                return false;
            }
            m_flattened[c] += flattened ? 1 : 0;
        }
        ++m_data.newRows;
        return true;
    }

    // The texts whose line breaks or tabs became blanks, column by column.
    void noteFlattened() const
    {
        for (size_t c = 0; c < m_spec.columns.size(); ++c)
            if (m_flattened[c] > 0)
                m_notes.push_back(std::to_string(m_flattened[c]) + " tekst(er) i " + m_spec.name + "." +
                                  m_spec.columns[c].name +
                                  " hadde linjeskift eller tabulator; hvert av dem ble ett mellomrom.");
    }

private:
    const TableSpec& m_spec;
    TableData& m_data;
    bool m_hashPasswords;
    std::vector<std::string>& m_notes;
    std::vector<long> m_flattened;
    std::vector<int> m_sourceColumn;
    std::set<int32_t> m_wholeKeys;
    std::set<std::string> m_textKeys;
};

// A prepared INSERT of one table whose parameters are bound once to buffers that each row fills.
class RowWriter
{
public:
    RowWriter(Database& db, const TableSpec& spec) : m_spec(spec), m_stmt(db), m_slots(spec.columns.size())
    {
        std::string sql = "INSERT INTO " + spec.name + " (";
        std::string marks;
        for (size_t c = 0; c < spec.columns.size(); ++c) {
            // Only INDEX, a reserved word, is quoted (and so made in upper case); every other name is left to the
            // database's own case, as the schema made it.
            const std::string& name = spec.columns[c].name;
            sql += (c ? ", " : "") + (name == "INDEX" ? "\"" + name + "\"" : name);
            marks += c ? ", ?" : "?";
        }
        sql += ") VALUES (" + marks + ")";
        m_ok = m_stmt.prepare(sql);
        for (size_t c = 0; m_ok && c < spec.columns.size(); ++c) {
            Slot& slot = m_slots[c];
            const auto number = static_cast<SQLUSMALLINT>(c + 1);
            switch (spec.columns[c].kind) {
            case Kind::Real:
                m_ok = bind(number, SQL_C_DOUBLE, SQL_DOUBLE, 0, &slot.real, 0, &slot.indicator);
                break;
            case Kind::Date:
                m_ok = bind(number, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, &slot.date, sizeof slot.date, &slot.indicator);
                break;
            case Kind::Text:
            case Kind::RequiredText:
            case Kind::KeyText:
            case Kind::Password:
                slot.text.resize(kTextBuffer);
                m_ok = bind(number, SQL_C_CHAR, SQL_VARCHAR, 255, slot.text.data(), kTextBuffer, &slot.indicator);
                break;
            default:
                m_ok = bind(number, SQL_C_SLONG, SQL_INTEGER, 0, &slot.whole, 0, &slot.indicator);
                break;
            }
        }
    }

    bool write(const Row& row)
    {
        if (!m_ok)
            return false;
        for (size_t c = 0; c < row.size(); ++c) {
            Slot& slot = m_slots[c];
            const Cell& cell = row[c];
            slot.indicator = 0;
            switch (m_spec.columns[c].kind) {
            case Kind::Real:
                slot.real = cell.real;
                break;
            case Kind::Date:
                slot.date = cell.date;
                slot.indicator = cell.null ? SQL_NULL_DATA : 0;
                break;
            case Kind::Text:
            case Kind::RequiredText:
            case Kind::KeyText:
            case Kind::Password: {
                // Texts are at most 50 characters and a password's stored form about 100: the buffer holds them.
                const size_t n = std::min(cell.text.size(), kTextBuffer - 1);
                std::memcpy(slot.text.data(), cell.text.data(), n);
                slot.text[n] = '\0';
                slot.indicator = static_cast<SQLLEN>(n);
                break;
            }
            default:
                slot.whole = cell.whole;
                break;
            }
        }
        return m_stmt.execute();
    }

private:
    static constexpr size_t kTextBuffer = 1024;
    struct Slot
    {
        int32_t whole = 0;
        double real = 0.0;
        SQL_DATE_STRUCT date{};
        std::vector<char> text;
        SQLLEN indicator = 0;
    };

    bool bind(SQLUSMALLINT number, SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN size, SQLPOINTER value,
              SQLLEN capacity, SQLLEN* indicator)
    {
        const SQLRETURN rc = SQLBindParameter(m_stmt.handle(), number, SQL_PARAM_INPUT, cType, sqlType, size, 0, value,
                                              capacity, indicator);
        if (SQL_SUCCEEDED(rc))
            return true;
        m_stmt.database().ShowDatabaseError(m_stmt.handle());
        return false;
    }

    const TableSpec& m_spec;
    Statement m_stmt;
    std::vector<Slot> m_slots;
    bool m_ok = false;
};

// Removes the temporary database and what SQLite may have left beside it.
void removeDatabaseFiles(const std::string& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        ::unlink((path + suffix).c_str());
}

std::string systemError(int error)
{
    return std::strerror(error);
}

// The temporary database of an import under way, removed by SIGINT or SIGTERM (Ctrl-C, a shutdown) before the
// process ends as the signal would end it. The handler uses only unlink and the paths laid out in advance.
class SignalCleanup
{
public:
    explicit SignalCleanup(const std::string& path)
    {
        int i = 0;
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
            const std::string full = path + suffix;
            std::snprintf(s_paths[i++], sizeof s_paths[0], "%s", full.c_str());
        }
        s_armed = full(path);
        struct sigaction action
        {
        };
        action.sa_handler = &SignalCleanup::onSignal;
        sigemptyset(&action.sa_mask);
        for (size_t k = 0; k < std::size(kSignals); ++k)
            ::sigaction(kSignals[k], &action, &m_previous[k]);
    }
    ~SignalCleanup()
    {
        for (size_t k = 0; k < std::size(kSignals); ++k)
            ::sigaction(kSignals[k], &m_previous[k], nullptr);
        s_armed = 0;
    }
    SignalCleanup(const SignalCleanup&) = delete;
    SignalCleanup& operator=(const SignalCleanup&) = delete;

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    static bool full(const std::string& path) { return path.size() + 9 < sizeof s_paths[0]; }
    static void onSignal(int signal)
    {
        if (s_armed)
            for (const char* path : s_paths)
                ::unlink(path);
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
    static inline char s_paths[4][4096] = {};
    static inline volatile std::sig_atomic_t s_armed = 0;
    struct sigaction m_previous[std::size(kSignals)] = {};
};

} // namespace

bool ImportMdb(const MdbImportOptions& options, Messenger& messenger, MdbImportReport& report)
{
    report = MdbImportReport{};
    auto fail = [&](const std::string& text) {
        messenger.show(kProgramCaption, text, MessageIcon::Error, MessageButtons::Ok);
        return false;
    };
    const std::string nothing = " Ingenting ble importert.";

    struct stat info
    {
    };
    if (::stat(options.sourcePath.c_str(), &info) != 0)
        return fail("Finner ikke den gamle databasefilen " + options.sourcePath + ": " + systemError(errno) + ".");
    if (!S_ISREG(info.st_mode) || ::access(options.sourcePath.c_str(), R_OK) != 0)
        return fail("Den gamle databasefilen kan ikke leses: " + options.sourcePath + ".");
    const bool intoSettings = options.targetDatabase.has_value();
    if (!intoSettings && !options.dryRun && ::lstat(options.targetPath.c_str(), &info) == 0)
        return fail("Filen finnes fra før og blir ikke endret: " + options.targetPath);
    if (intoSettings) {
        // Refused at once, before the old file is read: the settings' database must be empty of the program's
        // tables (a dry run checks it too).
        Database probe(messenger);
        Database::OpenOptions open;
        open.verifyTables = false;
        if (!probe.OpenDatabase(*options.targetDatabase, open))
            return fail("Databasen " + Database::describeConnection(*options.targetDatabase) +
                        " kunne ikke åpnes." + nothing);
        if (holdsProgramTables(probe))
            return fail("Databasen " + Database::describeConnection(*options.targetDatabase) +
                        " har allerede tabellene til programmet og blir ikke endret." + nothing);
    }

    // An absolute path: a file name beginning with '-' is never read as an option of the tools.
    const MdbReader reader(std::filesystem::absolute(options.sourcePath).string(), options.toolsFolder, options.limits);
    std::string error;
    std::vector<std::string> tables;
    std::string schema;
    if (!reader.toolsAvailable(error) || !reader.listTables(tables, error) || !reader.readSchema(schema, error))
        return fail(error + (error.ends_with('.') ? "" : ".") + nothing);

    const std::vector<TableSpec> specs = tableSpecs();
    if (std::none_of(specs.begin(), specs.end(), [&](const TableSpec& spec) {
            return std::any_of(tables.begin(), tables.end(),
                               [&](const std::string& name) { return sameName(name, spec.name); });
        })) {
        std::string found;
        constexpr size_t kListed = 40;
        for (size_t i = 0; i < tables.size() && i < kListed; ++i)
            found += (i ? ", " : "") + shown(tables[i]);
        if (tables.size() > kListed)
            found += " og " + std::to_string(tables.size() - kListed) + " til";
        std::string expected;
        for (const TableSpec& spec : specs)
            expected += (expected.empty() ? "" : ", ") + spec.name;
        return fail("Filen " + shown(options.sourcePath) +
                    " er ikke databasen til det gamle programmet: den har ingen av tabellene " + expected + ". " +
                    (tables.empty() ? std::string("Den har ingen tabeller.") : "Tabellene i filen: " + found + ".") +
                    nothing);
    }

    // Rows are written as they are read, into a new owner-only file beside the target inside one transaction; the
    // file becomes the target only when every row has been read and checked, and is removed otherwise (also when
    // the import is stopped by Ctrl-C).
    std::string temporary;
    std::optional<SignalCleanup> cleanup;
    std::optional<Database> db;
    std::optional<Transaction> transaction;
    auto abandon = [&](const std::string& text) {
        transaction.reset();
        if (db) {
            db->CloseDatabase();
            db.reset();
        }
        if (!temporary.empty())
            removeDatabaseFiles(temporary);
        return fail(text);
    };
    if (!options.dryRun && intoSettings) {
        // Into the settings' database: the tables are made and filled in one transaction, so that a failed import
        // leaves the database as it was (PostgreSQL and SQLite both undo a CREATE TABLE with the transaction).
        db.emplace(messenger);
        Database::OpenOptions open;
        open.verifyTables = false;
        if (!db->OpenDatabase(*options.targetDatabase, open))
            return abandon("Databasen kunne ikke åpnes." + nothing);
        transaction.emplace(*db);
        if (!transaction->active() || holdsProgramTables(*db) || !CreateSchema(*db))
            return abandon("Tabellene kunne ikke lages i databasen " +
                           Database::describeConnection(*options.targetDatabase) + " (eller den har fått dem i "
                           "mellomtiden)." + nothing);
    } else if (!options.dryRun) {
        temporary = options.targetPath + ".import-XXXXXX";
        const int fd = ::mkstemp(temporary.data());
        if (fd < 0)
            return fail("Den nye databasen kunne ikke opprettes ved " + options.targetPath + ": " +
                        systemError(errno) + "." + nothing);
        cleanup.emplace(temporary);
        ::close(fd);
        db.emplace(messenger);
        ConnectionSettings settings = ConnectionSettings::forSqliteFile(temporary);
        settings.sqliteDriver = options.sqliteDriver;
        Database::OpenOptions open;
        open.verifyTables = false;
        if (!db->OpenDatabase(settings, open) || !CreateSchema(*db))
            return abandon("Den nye databasen kunne ikke skrives." + nothing);
        transaction.emplace(*db);
        if (!transaction->active())
            return abandon("Den nye databasen kunne ikke skrives." + nothing);
    }

    std::vector<TableData> data(specs.size());
    // Person numbers: the counter goes on from the last one given out, and never below a number in use, so that a
    // new person never lands on an old person's (or an old raw score row's) number.
    int32_t idNow = 0;
    int32_t highestId = 0;
    long normRows = 0;
    std::set<int32_t> personIds;
    long orphans = 0;
    for (size_t t = 0; t < specs.size(); ++t) {
        const TableSpec& spec = specs[t];
        auto found = std::find_if(tables.begin(), tables.end(),
                                  [&](const std::string& name) { return sameName(name, spec.name); });
        if (found == tables.end()) {
            report.notes.push_back("Tabellen " + spec.name + " finnes ikke i den gamle filen; den er tom i den nye.");
            continue;
        }
        std::vector<MdbColumn> columns;
        if (!parseMdbSchema(schema, *found, columns, error))
            return abandon("Tabellen " + spec.name + " kunne ikke leses: " + error + "." + nothing);
        for (const ColumnSpec& column : spec.columns) {
            auto described = std::find_if(columns.begin(), columns.end(),
                                          [&](const MdbColumn& c) { return sameName(c.name, column.name); });
            if (described == columns.end())
                continue; // the converter names the missing column
            const MdbTypeKind kind = mdbTypeKind(described->type);
            const bool textual = column.kind == Kind::Text || column.kind == Kind::RequiredText ||
                                 column.kind == Kind::KeyText || column.kind == Kind::Password;
            const MdbTypeKind expected = textual                     ? MdbTypeKind::Text
                                         : column.kind == Kind::Date ? MdbTypeKind::Date
                                                                     : MdbTypeKind::Number;
            if (kind != expected)
                return abandon("Tabellen " + spec.name + ": kolonnen " + column.name + " har typen " +
                               shown(described->type) + " i den gamle filen, som ikke kan gjøres om." + nothing);
        }

        TableConverter converter(spec, data[t], !options.dryRun, report.notes);
        // The counter's row is not written: the new database has its one row already; only IDNOW is set below.
        std::optional<RowWriter> writer;
        if (db && spec.name != "NAMEID")
            writer.emplace(*db, spec);
        std::string rowError; // a row that cannot be converted, as the message shows it whole
        Row row;
        const bool read = reader.exportTable(
            *found, [&](const std::vector<std::string>& header, std::string&) { return converter.header(header, rowError); },
            [&](std::vector<MdbValue>& source, std::string&) {
                if (!converter.convert(source, row, rowError))
                    return false;
                if (spec.name == "TESTPERSON" || spec.name == "TESTDATA")
                    highestId = std::max(highestId, row[0].whole);
                if (spec.name == "TESTPERSON")
                    personIds.insert(row[0].whole);
                if (spec.name == "TESTDATA" && personIds.count(row[0].whole) == 0)
                    ++orphans;
                if (spec.name == "NAMEID" && row[0].whole == 1)
                    idNow = row[1].whole;
                if (writer && !writer->write(row)) {
                    rowError = "Den nye databasen kunne ikke skrives.";
                    return false;
                }
                return true;
            },
            error);
        if (!rowError.empty())
            return abandon(rowError + nothing);
        if (!read)
            return abandon("Tabellen " + spec.name + " kunne ikke leses: " + error + "." + nothing);
        converter.noteFlattened();
        if (spec.norms && (spec.name == "NORMER" || spec.name == "INDEX_NORMER"))
            normRows += data[t].newRows;
    }

    // Raw scores without a person come over as they are (the old program could leave them behind when deleting a
    // person failed halfway); the counter keeps new persons off their numbers.
    if (orphans > 0)
        report.notes.push_back(std::to_string(orphans) +
                               " rad(er) i TESTDATA hører ikke til noen person i TESTPERSON; de "
                               "er tatt med som de er.");
    if (idNow < highestId) {
        report.notes.push_back("Telleren for personnummer (NAMEID.IDNOW) var " + std::to_string(idNow) +
                               ", men nummer " + std::to_string(highestId) + " er i bruk; den står nå på " +
                               std::to_string(highestId) + ".");
        idNow = highestId;
    }
    report.hasNorms = normRows > 0;
    if (!report.hasNorms)
        report.notes.push_back("Den gamle filen har ingen normer: den nye databasen har ingen normer, og testene kan "
                               "ikke skåres før normene er på plass.");
    bool hasUsers = false;
    for (size_t t = 0; t < specs.size(); ++t) {
        MdbTableCount count{specs[t].name, data[t].present, data[t].oldRows, data[t].newRows};
        if (specs[t].name == "NAMEID")
            count.newRows = 1;
        if (specs[t].name == "SEC")
            hasUsers = data[t].newRows > 0;
        report.counts.push_back(count);
    }
    if (!hasUsers)
        report.notes.push_back("Ingen brukere ble importert: legg til en med vendrox-admin user add NAVN.");
    if (options.dryRun)
        return true;

    {
        Statement counter(*db);
        if (!counter.bindInt(1, idNow) || !counter.execDirect("UPDATE NAMEID SET IDNOW = ? WHERE RECNO = 1") ||
            !writeDatabaseInfo(*db, kInfoNormSource, report.hasNorms ? kNormSourceReal : kNormSourceNone) ||
            !transaction->commit())
            return abandon("Den nye databasen kunne ikke skrives." + nothing);
    }
    transaction.reset();
    db->CloseDatabase();
    db.reset();
    if (intoSettings)
        return true;
    // Never over a file, or through a link, that appeared at the target meanwhile.
    if (!renameWithoutReplacing(temporary, options.targetPath)) {
        const int renameError = errno;
        return abandon("Den nye databasen kunne ikke få navnet " + options.targetPath + ": " +
                       systemError(renameError) + "." + nothing);
    }
    return true;
}

} // namespace vendrox
