// Every row of the access log, oldest first, as the program reads them.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "store/access_log.h"
#include "store/database.h"

namespace vendrox::testing {

inline std::vector<AccessLogRow> logRows(Database& db)
{
    std::vector<AccessLogRow> rows;
    EXPECT_TRUE(ReadAccessLog(db, {}, [&rows](const AccessLogRow& row) {
        rows.push_back(row);
        return true;
    }));
    return rows;
}

} // namespace vendrox::testing
