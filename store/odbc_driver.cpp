/*
 * Chooses the driver value in a fixed order: the given name if it can be used as it stands, then
 * the first readable library file from a list, then the name again. The driver manager is asked
 * through SQLDrivers, so env must be an allocated environment handle.
 */
#include "store/odbc_driver.h"

#include <sqlext.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace vendrox {

namespace {

bool sameName(const std::string& a, const std::string& b)
{
    // The sizes are compared first, since std::equal would otherwise read past the end of a
    // shorter b. The casts matter for bytes above 127, because tolower is undefined for a negative
    // char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool driverRegistered(SQLHENV env, const std::string& name)
{
    SQLCHAR description[256];
    SQLCHAR attributes[1024];
    SQLSMALLINT descriptionLength = 0;
    SQLSMALLINT attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    // An error ends the loop just as the end of the list does, so both count as not registered.
    while (SQL_SUCCEEDED(SQLDrivers(env, direction, description, sizeof description, &descriptionLength, attributes,
                                    sizeof attributes, &attributesLength))) {
        direction = SQL_FETCH_NEXT;
        if (sameName(reinterpret_cast<const char*>(description), name))
            return true;
    }
    return false;
}

} // namespace

std::string resolveSqliteDriver(SQLHENV env, const std::string& name)
{
    // A name starting with a slash is already a library path and needs no search.
    if (name.empty() || name.front() == '/' || driverRegistered(env, name))
        return name;
    // Where Debian and its derivatives (multiarch), and other distributions, put the SQLite 3 ODBC driver.
    static const char* const kDriverFiles[] = {
        "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so",
        "/usr/lib/aarch64-linux-gnu/odbc/libsqlite3odbc.so",
        "/usr/lib/i386-linux-gnu/odbc/libsqlite3odbc.so",
        "/usr/lib/odbc/libsqlite3odbc.so",
        "/usr/lib64/libsqlite3odbc.so",
        "/usr/lib/libsqlite3odbc.so",
        "/usr/local/lib/libsqlite3odbc.so",
    };
    for (const char* file : kDriverFiles)
        if (::access(file, R_OK) == 0)
            return file;
    return name;
}

} // namespace vendrox
