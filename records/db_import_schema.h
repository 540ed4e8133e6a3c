// The program's tables as import-db sees them: every table and column name it uses comes from the program's own
// CREATE TABLE statements, never from the file it reads.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/mdb_import_tables.h"
#include "store/database.h"

namespace vendrox::db_import {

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

// The tables and columns as the program's own CREATE TABLE statements make them, in their order.
std::vector<TableSchema> programTables();

// Whether db holds table (a missing table is the answer, not an error).
bool tableReadable(Database& db, const std::string& table);

// The number of UTF-8 characters of text, or nothing when it is not valid UTF-8 or holds a NUL.
std::optional<size_t> utf8Characters(std::string_view text);

// A value from the file as a message may quote it: control characters escaped, a long one cut (as import-mdb
// quotes one).
using mdbimport::shown;

} // namespace vendrox::db_import
