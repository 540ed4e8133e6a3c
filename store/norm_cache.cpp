#include "store/norm_cache.h"

#include <cmath>
#include <limits>

namespace vendrox {

namespace {

// Reads column number as SQL_C_TYPE into value; false with indicator NULL. Driver errors are shown.
template <typename T> bool getColumn(Statement& stmt, SQLUSMALLINT number, SQLSMALLINT cType, T& value, bool& isNull)
{
    SQLLEN indicator = 0;
    T target{};
    SQLRETURN rc = SQLGetData(stmt.handle(), number, cType, &target, sizeof target, &indicator);
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
        stmt.database().ShowDatabaseError(stmt.handle());
        return false;
    }
    isNull = indicator == SQL_NULL_DATA;
    if (!isNull)
        value = target;
    return true;
}

} // namespace

std::string CachedNormSource::normKey(std::string_view measureKey, std::string_view subgroupKey)
{
    std::string key;
    key.reserve(measureKey.size() + subgroupKey.size() + 1);
    key.append(measureKey).push_back('\0');
    key.append(subgroupKey);
    return key;
}

bool CachedNormSource::load()
{
    m_norms.clear();
    m_indexes.clear();
    m_predictions = {};
    m_loadedConnection = 0;
    if (!loadNormRows() || !loadIndexRows() || !loadPredictionRows(0) || !loadPredictionRows(1) ||
        !loadPredictionRows(2)) {
        m_norms.clear();
        m_indexes.clear();
        m_predictions = {};
        return false;
    }
    // The number after the load: a reconnection made by the load's first statement is the one it read over.
    m_loadedConnection = m_db.connectionNumber();
    return true;
}

bool CachedNormSource::loadForConnection()
{
    // A lost connection leaves the tables as they were read; the one that replaces it reads them again.
    if (loaded() && m_loadedConnection == m_db.connectionNumber())
        return true;
    return load();
}

template <typename Row> void CachedNormSource::KeyedRows<Row>::add(double key, const Row& row)
{
    if (!hasRange) {
        hasRange = true;
        maxKey = minKey = key;
    } else {
        maxKey = std::max(maxKey, key);
        minKey = std::min(minKey, key);
    }
    if (key == std::trunc(key) && key >= std::numeric_limits<int32_t>::min() &&
        key <= std::numeric_limits<int32_t>::max())
        rows.try_emplace(static_cast<int32_t>(key), row);
}

bool CachedNormSource::loadNormRows()
{
    // Rows with a NULL key can never match a lookup. Rows come in the order the lookup would see them (the key
    // index, then insertion order), so keeping the first row of each key gives the lookup's row.
    static constexpr char kSql[] = "SELECT DELSKALA, DELGRUPP, S1, S2, S3, S4, S5, S6, S7, S8, S9, S10, S11, S12, "
                                   "S13, S14, S15, S16, S17, S18, S19 FROM NORMER WHERE NORMGRUPP=? AND "
                                   "DELSKALA IS NOT NULL AND DELGRUPP IS NOT NULL";
    Statement stmt(m_db);
    if (!stmt.bindText(1, NormGroupKey) || !stmt.execDirect(kSql))
        return false;
    for (;;) {
        FetchResult fetched = stmt.fetch();
        if (fetched == FetchResult::NoRow)
            return true;
        if (fetched == FetchResult::Error)
            return false;
        std::string measure;
        std::string subgroup;
        if (!stmt.getText(1, measure) || !stmt.getText(2, subgroup))
            return false;
        NormRowValues thresholds{};
        for (SQLUSMALLINT i = 0; i < thresholds.size(); ++i) {
            bool isNull = false;
            // A NULL threshold reads as 0, as the lookup's bound column does.
            if (!getColumn(stmt, static_cast<SQLUSMALLINT>(i + 3), SQL_C_DOUBLE, thresholds[i], isNull))
                return false;
        }
        m_norms.try_emplace(normKey(measure, subgroup), thresholds);
    }
}

bool CachedNormSource::loadIndexRows()
{
    static constexpr char kSql[] = "SELECT \"INDEX\", SKAL, IK, PERC, KONF_LOW90, KONF_HIGH90, KONF_LOW95, "
                                   "KONF_HIGH95 FROM INDEX_NORMER WHERE NORMGRUPP=? AND \"INDEX\" IS NOT NULL AND "
                                   "SKAL IS NOT NULL";
    Statement stmt(m_db);
    if (!stmt.bindText(1, NormGroupKey) || !stmt.execDirect(kSql))
        return false;
    for (;;) {
        FetchResult fetched = stmt.fetch();
        if (fetched == FetchResult::NoRow)
            return true;
        if (fetched == FetchResult::Error)
            return false;
        std::string indexKey;
        double skal = 0;
        bool isNull = false;
        if (!stmt.getText(1, indexKey) || !getColumn(stmt, 2, SQL_C_DOUBLE, skal, isNull))
            return false;
        IndexRowValues row;
        if (!getColumn(stmt, 3, SQL_C_DOUBLE, row.ik, isNull) || !getColumn(stmt, 4, SQL_C_DOUBLE, row.perc, isNull))
            return false;
        for (SQLUSMALLINT i = 0; i < 4; ++i) {
            if (!getColumn(stmt, static_cast<SQLUSMALLINT>(5 + i), SQL_C_DOUBLE, row.bounds[i], isNull))
                return false;
        }

        m_indexes[indexKey].add(skal, row);
    }
}

bool CachedNormSource::loadPredictionRows(int iqKind)
{
    static constexpr const char* kSql[] = {
        "SELECT HIK, OAM, OVM, OM, FAM, FVM, FAI, GM, AM FROM B1 WHERE HIK IS NOT NULL",
        "SELECT VIK, OAM, OVM, OM, FAM, FVM, FAI, GM, AM FROM B2 WHERE VIK IS NOT NULL",
        "SELECT PIK, OAM, OVM, OM, FAM, FVM, FAI, GM, AM FROM B3 WHERE PIK IS NOT NULL",
    };
    PredictionTable& table = m_predictions[static_cast<size_t>(iqKind)];
    Statement stmt(m_db);
    if (!stmt.valid())
        return false;
    stmt.setQuiet(true);
    if (!stmt.execDirect(kSql[iqKind])) {
        if (m_db.connectionLost()) {
            m_db.ShowDatabaseError(stmt.handle());
            return false;
        }
        // A table that cannot be read (gone, or not the program's) is left to the lookups, which report it.
        table.oneByOne = true;
        return true;
    }
    stmt.setQuiet(false);
    for (;;) {
        FetchResult fetched = stmt.fetch();
        if (fetched == FetchResult::NoRow)
            return true;
        if (fetched == FetchResult::Error)
            return false;
        double iq = 0;
        bool isNull = false;
        if (!getColumn(stmt, 1, SQL_C_DOUBLE, iq, isNull))
            return false;
        PredictionRowValues scores{};
        for (SQLUSMALLINT i = 0; i < scores.size(); ++i) {
            // A NULL score reads as 0, as the lookup's bound column does.
            if (!getColumn(stmt, static_cast<SQLUSMALLINT>(2 + i), SQL_C_DOUBLE, scores[i], isNull))
                return false;
        }
        table.add(iq, scores);
    }
}

bool CachedNormSource::LookupNormRow(std::string_view measureKey, std::string_view subgroupKey,
                                     NormThresholds& thresholds)
{
    auto found = m_norms.find(normKey(measureKey, subgroupKey));
    if (found == m_norms.end())
        return false;
    return takeNormRow(m_db.messenger(), found->second, measureKey, subgroupKey, thresholds);
}

int CachedNormSource::LookupIndexRange(std::string_view indexKey, int32_t& maxSum, int32_t& minSum)
{
    auto found = m_indexes.find(std::string(indexKey));
    if (found == m_indexes.end() || !found->second.hasRange)
        return LookupNoRow;
    return takeIndexRange(m_db.messenger(), found->second.maxKey, found->second.minKey, indexKey, maxSum, minSum)
               ? LookupRow
               : LookupError;
}

int CachedNormSource::LookupIndexRow(int32_t sum, IndexResult& result, std::string_view indexKey)
{
    auto table = m_indexes.find(std::string(indexKey));
    if (table == m_indexes.end())
        return LookupNoRow;
    auto found = table->second.rows.find(sum);
    if (found == table->second.rows.end())
        return LookupNoRow;
    return takeIndexRow(m_db.messenger(), found->second, indexKey, sum, result) ? LookupRow : LookupError;
}

int CachedNormSource::LookupPredictionRange(int iqKind, int32_t& maxIq, int32_t& minIq)
{
    if (iqKind < 0 || iqKind > 2)
        return LookupError;
    const PredictionTable& table = m_predictions[static_cast<size_t>(iqKind)];
    if (table.oneByOne)
        return m_odbc.LookupPredictionRange(iqKind, maxIq, minIq);
    if (!table.hasRange)
        return LookupNoRow;
    return takePredictionRange(m_db.messenger(), iqKind, table.maxKey, table.minKey, maxIq, minIq) ? LookupRow
                                                                                                   : LookupError;
}

int CachedNormSource::LookupPredictedScores(int iqKind, int32_t iq, PredictedMemoryScores& scores)
{
    if (iqKind < 0 || iqKind > 2)
        return LookupError;
    const PredictionTable& table = m_predictions[static_cast<size_t>(iqKind)];
    if (table.oneByOne)
        return m_odbc.LookupPredictedScores(iqKind, iq, scores);
    auto found = table.rows.find(iq);
    if (found == table.rows.end())
        return LookupNoRow;
    return takePredictedScores(m_db.messenger(), iqKind, iq, found->second, scores) ? LookupRow : LookupError;
}

} // namespace vendrox
