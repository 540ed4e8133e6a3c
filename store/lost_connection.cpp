// A connection to a server can go away under the program (the server stopped, the network is gone): a failed call
// that says so marks the connection lost, and the next statement or transaction begun outside a transaction
// connects again. Nothing is retried on its own.
#include "store/database.h"
#include "store/odbc_call.h"

namespace vendrox {

using odbc::succeeded;

void Database::noteFailure(const std::string& state)
{
    if (m_dbc == SQL_NULL_HDBC || m_lost)
        return;
    // Class 08 is the connection's own: the server went away, or could not be reached. The server's own farewells
    // (shut down by its administrator, crashed, or the session ended as idle) end the connection too.
    if (state.starts_with("08") || state == "57P01" || state == "57P02" || state == "57P05") {
        m_lost = true;
        return;
    }
    // Some drivers report a broken connection under a general state; they still know the connection is dead. A file
    // database is never lost this way.
    if (m_settings.connectionString.empty())
        return;
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (succeeded(SQLGetConnectAttr(m_dbc, SQL_ATTR_CONNECTION_DEAD, &dead, SQL_IS_UINTEGER, nullptr)) &&
        dead == SQL_CD_TRUE)
        m_lost = true;
}

bool Database::readyForStatement()
{
    if (!m_lost)
        return isOpen();
    if (m_openTransactions > 0)
        return false;
    // The server went away during an earlier operation: this one connects again, and reports it when it cannot.
    freeHandles();
    OpenOptions options;
    options.verifyTables = false;
    return connect(options);
}

} // namespace vendrox
