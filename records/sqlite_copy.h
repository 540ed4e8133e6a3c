// SQLite files copied and checked through SQLite's own library: the backups work on the file, outside ODBC.
// Shared by the plain and the encrypted backup.
#pragma once

#include <sqlite3.h>

#include <string>

namespace vendrox {

// An open SQLite connection that waits for another connection's writer, closed when it goes out of scope.
struct SqliteConnection
{
    sqlite3* db = nullptr;
    ~SqliteConnection() { sqlite3_close(db); }
    bool open(const std::string& path, int flags, std::string& error);
};

// Whether path is an existing regular file; otherwise error holds the system's reason.
bool isRegularFile(const std::string& path, std::string& error);

// Copies the whole database at sourcePath into target's main database in one step, so that the source stays
// read-locked for the whole copy and the copy is one snapshot.
bool copyWholeDatabase(const std::string& sourcePath, SqliteConnection& target, std::string& error);

// What PRAGMA integrity_check says of db ("ok" for a sound database), or the error that stopped it.
std::string integrityCheckOf(sqlite3* db);

} // namespace vendrox
