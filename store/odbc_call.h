// What the store's own files share about ODBC calls.
#pragma once

#include <sql.h>

namespace vendrox::odbc {

inline bool succeeded(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

} // namespace vendrox::odbc
