// Rows per table of a database file, read through the SQLite C API: what the backup tests compare between a
// database and its copy.
#pragma once

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

namespace vendrox::testing {

inline std::map<std::string, int> rowCounts(const std::string& path)
{
    std::map<std::string, int> counts;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path;
        sqlite3_close(db);
        return counts;
    }
    std::vector<std::string> tables;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    for (const std::string& table : tables) {
        sqlite3_prepare_v2(db, ("SELECT COUNT(*) FROM \"" + table + "\"").c_str(), -1, &stmt, nullptr);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            counts[table] = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return counts;
}

} // namespace vendrox::testing
