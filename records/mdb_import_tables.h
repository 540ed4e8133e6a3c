// The tables the import reads from the old Access file, and how each of their columns becomes a column of the new
// database. Shared by the import's parts (conversion, writing, checks); not for use outside the import.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace vendrox::mdbimport {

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

// The tables in the order they are read and reported: norms, stored tests, users.
std::vector<TableSpec> tableSpecs();

struct Cell
{
    bool null = false;
    int32_t whole = 0;
    double real = 0.0;
    std::string text;
    SQL_DATE_STRUCT date{};
};
using Row = std::vector<Cell>;

// A value from the file as a message may quote it: control characters escaped, a long one cut.
std::string shown(std::string_view text);
// Whether two table or column names are the same, letter case aside (Access ignores it).
bool sameName(std::string_view a, std::string_view b);

} // namespace vendrox::mdbimport
