// Reading the tables of the Win32 program's Access database file through the mdbtools commands (mdb-tables,
// mdb-schema, mdb-export). Plain text in, plain values out; no database of ours is touched here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vendrox {

// One value of an exported row. A NULL and an empty text look the same in mdb-export's output (it prints both as
// its NULL marker), so a text column reads either as null.
struct MdbValue
{
    bool null = false;
    std::string text; // UTF-8; numbers with a decimal point, dates as "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS"
};

struct MdbTable
{
    std::vector<std::string> columns;        // from mdb-export's header line
    std::vector<std::vector<MdbValue>> rows; // every row has as many values as there are columns
};

// A column as mdb-schema names it: its name and its Access type ("Long Integer", "Text (50)", "DateTime", ...).
struct MdbColumn
{
    std::string name;
    std::string type;
};

// The kind of value an Access column type holds.
enum class MdbTypeKind
{
    Number,
    Text,
    Date,
    Other
};
MdbTypeKind mdbTypeKind(std::string_view accessType);

// The NULL marker asked of mdb-export; never quoted, while every non-empty text and every date is.
inline constexpr std::string_view kMdbNullMarker = "NULL";

// Parses mdb-export's CSV (header line, comma, texts and dates in double quotes with quotes doubled, newlines kept
// inside quotes, the NULL marker unquoted). False with error on text that is not in that form.
bool parseMdbExport(std::string_view csv, MdbTable& table, std::string& error);
// The columns of table from mdb-schema's output for the Access dialect. False with error when the table's
// CREATE TABLE is not there.
bool parseMdbSchema(std::string_view schema, const std::string& table, std::vector<MdbColumn>& columns,
                    std::string& error);

// Runs the mdbtools commands on one file. Texts come out as UTF-8 (older files' code page 1252 converted), dates
// in ISO form, numbers with a decimal point, binary columns left out.
class MdbReader
{
public:
    // toolsFolder: where mdb-tables, mdb-schema and mdb-export are; empty: found on the PATH.
    MdbReader(std::string mdbPath, std::string toolsFolder);

    // Whether the three commands are there; error names the package otherwise.
    bool toolsAvailable(std::string& error) const;
    // The names of the file's user tables.
    bool listTables(std::vector<std::string>& tables, std::string& error) const;
    // The whole file's schema as mdb-schema prints it (one run for every table; parseMdbSchema reads a table's part).
    bool readSchema(std::string& schema, std::string& error) const;
    bool exportTable(const std::string& table, MdbTable& out, std::string& error) const;

private:
    std::string toolPath(const char* tool) const;
    bool run(const char* tool, const std::vector<std::string>& args, std::string& out, std::string& error) const;

    std::string m_mdbPath;
    std::string m_toolsFolder;
};

} // namespace vendrox
