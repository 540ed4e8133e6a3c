#include "store/norms.h"

#include <array>
#include <string>
#include <tuple>

namespace vendrox {

namespace {

// The prediction table and its key column by IQ kind (0 FSIQ, 1 VIQ, 2 UIQ).
struct PredictionTable
{
    const char* rangeSql;
    const char* rowSql;
};

constexpr PredictionTable kPredictionTables[] = {
    {"SELECT MAX(HIK), MIN(HIK) FROM B1", "SELECT OAM, OVM, OM, FAM, FVM, FAI, GM, AM FROM B1 WHERE HIK=?"},
    {"SELECT MAX(VIK), MIN(VIK) FROM B2", "SELECT OAM, OVM, OM, FAM, FVM, FAI, GM, AM FROM B2 WHERE VIK=?"},
    {"SELECT MAX(PIK), MIN(PIK) FROM B3", "SELECT OAM, OVM, OM, FAM, FVM, FAI, GM, AM FROM B3 WHERE PIK=?"},
};

// A NULL column reads as 0 (the driver leaves a bound target alone or fails without an indicator, depending on
// the driver: the indicators make it the same on every database).
template <typename T, size_t N> void nullsAsZero(std::array<T, N>& values, const std::array<SQLLEN, N>& indicators)
{
    for (size_t i = 0; i < N; ++i)
        if (indicators[i] == SQL_NULL_DATA)
            values[i] = 0;
}

int fetchStatus(Statement& stmt)
{
    switch (stmt.fetch()) {
    case FetchResult::Row:
        return LookupRow;
    case FetchResult::NoRow:
        return LookupNoRow;
    case FetchResult::Error:
        break;
    }
    return LookupError;
}

} // namespace

bool OdbcNormSource::LookupNormRow(std::string_view measureKey, std::string_view subgroupKey,
                                   NormThresholds& thresholds)
{
    static constexpr char kSql[] = "SELECT S1, S2, S3, S4, S5, S6, S7, S8, S9, S10, S11, S12, S13, S14, S15, S16, "
                                   "S17, S18, S19 FROM NORMER WHERE NORMGRUPP=? AND DELSKALA=? AND DELGRUPP=?";
    Statement stmt(m_db);
    NormThresholds row{};
    std::array<SQLLEN, std::tuple_size_v<NormThresholds>> indicators{};
    if (!stmt.bindText(1, NormGroupKey) || !stmt.bindText(2, measureKey) || !stmt.bindText(3, subgroupKey) ||
        !stmt.execDirect(kSql))
        return false;
    for (SQLUSMALLINT i = 0; i < row.size(); ++i) {
        if (!stmt.bindColInt(static_cast<SQLUSMALLINT>(i + 1), &row[i], &indicators[i]))
            return false;
    }
    if (fetchStatus(stmt) != LookupRow)
        return false;
    nullsAsZero(row, indicators);
    thresholds = row;
    return true;
}

int OdbcNormSource::LookupIndexRange(std::string_view indexKey, int32_t& maxSum, int32_t& minSum)
{
    static constexpr char kSql[] = "SELECT MAX(SKAL), MIN(SKAL) FROM INDEX_NORMER WHERE NORMGRUPP=? AND \"INDEX\"=?";
    Statement stmt(m_db);
    int32_t maxValue = 0;
    int32_t minValue = 0;
    SQLLEN maxIndicator = 0;
    SQLLEN minIndicator = 0;
    if (!stmt.bindText(1, NormGroupKey) || !stmt.bindText(2, indexKey) || !stmt.execDirect(kSql) ||
        !stmt.bindColInt(1, &maxValue, &maxIndicator) || !stmt.bindColInt(2, &minValue, &minIndicator))
        return LookupError;
    int status = fetchStatus(stmt);
    if (status != LookupRow)
        return status;
    // An index key without rows gives null aggregates.
    if (maxIndicator == SQL_NULL_DATA || minIndicator == SQL_NULL_DATA)
        return LookupNoRow;
    maxSum = maxValue;
    minSum = minValue;
    return LookupRow;
}

int OdbcNormSource::LookupIndexRow(int32_t sum, IndexResult& result, std::string_view indexKey)
{
    static constexpr char kSql[] = "SELECT IK, PERC, KONF_LOW90, KONF_HIGH90, KONF_LOW95, KONF_HIGH95 FROM "
                                   "INDEX_NORMER WHERE NORMGRUPP=? AND \"INDEX\"=? AND SKAL=?";
    Statement stmt(m_db);
    IndexResult row = result;
    std::array<SQLLEN, 6> nulls{};
    if (!stmt.bindText(1, NormGroupKey) || !stmt.bindText(2, indexKey) || !stmt.bindInt(3, sum) ||
        !stmt.execDirect(kSql) || !stmt.bindColInt(1, &row.IK, &nulls[0]) ||
        !stmt.bindColFloat(2, &row.PERC, &nulls[1]) || !stmt.bindColInt(3, &row.KONF_LOW90, &nulls[2]) ||
        !stmt.bindColInt(4, &row.KONF_HIGH90, &nulls[3]) || !stmt.bindColInt(5, &row.KONF_LOW95, &nulls[4]) ||
        !stmt.bindColInt(6, &row.KONF_HIGH95, &nulls[5]))
        return LookupError;
    int status = fetchStatus(stmt);
    if (status == LookupRow) {
        // A NULL column reads as 0 (see nullsAsZero).
        int32_t* ints[] = {&row.IK, nullptr, &row.KONF_LOW90, &row.KONF_HIGH90, &row.KONF_LOW95, &row.KONF_HIGH95};
        for (size_t i = 0; i < nulls.size(); ++i)
            if (nulls[i] == SQL_NULL_DATA) {
                if (ints[i])
                    *ints[i] = 0;
                else
                    row.PERC = 0.0f;
            }
        result = row;
    }
    return status;
}

int OdbcNormSource::LookupPredictionRange(int iqKind, int32_t& maxIq, int32_t& minIq)
{
    if (iqKind < 0 || iqKind > 2)
        return LookupError;
    Statement stmt(m_db);
    int32_t maxValue = 0;
    int32_t minValue = 0;
    SQLLEN maxIndicator = 0;
    SQLLEN minIndicator = 0;
    if (!stmt.execDirect(kPredictionTables[iqKind].rangeSql) || !stmt.bindColInt(1, &maxValue, &maxIndicator) ||
        !stmt.bindColInt(2, &minValue, &minIndicator))
        return LookupError;
    int status = fetchStatus(stmt);
    if (status != LookupRow)
        return status;
    if (maxIndicator == SQL_NULL_DATA || minIndicator == SQL_NULL_DATA)
        return LookupNoRow;
    maxIq = maxValue;
    minIq = minValue;
    return LookupRow;
}

int OdbcNormSource::LookupPredictedScores(int iqKind, int32_t iq, PredictedMemoryScores& scores)
{
    if (iqKind < 0 || iqKind > 2)
        return LookupError;
    Statement stmt(m_db);
    PredictedMemoryScores row{};
    std::array<SQLLEN, std::tuple_size_v<PredictedMemoryScores>> indicators{};
    if (!stmt.bindInt(1, iq) || !stmt.execDirect(kPredictionTables[iqKind].rowSql))
        return LookupError;
    for (SQLUSMALLINT i = 0; i < row.size(); ++i) {
        if (!stmt.bindColInt(static_cast<SQLUSMALLINT>(i + 1), &row[i], &indicators[i]))
            return LookupError;
    }
    int status = fetchStatus(stmt);
    if (status == LookupRow) {
        nullsAsZero(row, indicators);
        scores = row;
    }
    return status;
}

} // namespace vendrox
