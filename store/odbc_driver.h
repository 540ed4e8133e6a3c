// Finding the SQLite ODBC driver: by the name registered with the driver manager, or, where no such name is
// registered (a driver package installed without registering itself), by the driver's library file.
#pragma once

#include <sql.h>

#include <string>

namespace vendrox {

// The value for DRIVER= in a connection string: name when the driver manager of env knows it, else the path of a
// SQLite 3 ODBC driver library found in the usual places, else name (so that the driver manager's own message
// explains the failure).
std::string resolveSqliteDriver(SQLHENV env, const std::string& name);

} // namespace vendrox
