// NORMER and INDEX_NORMER read once into memory, for batch scoring and for the program (once per connection, so
// that a scoring run costs no round trip to a server). Answers exactly as OdbcNormSource does: the first of
// duplicate rows, false or LookupNoRow for a missing one. The prediction tables B1 to B3 are read alike; one that
// cannot be read (while the connection stands) is looked up one row at a time, so that its lookups report the
// failure where they always did.
#pragma once

#include <array>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "scoring/norm_source.h"
#include "store/database.h"
#include "store/norms.h"

namespace vendrox {

class CachedNormSource : public NormSource
{
public:
    explicit CachedNormSource(Database& db) : m_db(db), m_odbc(db) {}

    // Reads the norm tables of NormGroupKey and the prediction tables; on a database error shows it and returns false
    // (and holds nothing).
    bool load();
    // Reads them unless they were read over the connection as it is now: a reconnection reads them again.
    bool loadForConnection();
    // Whether the tables are in memory (until a failed load); lookups before that find nothing.
    bool loaded() const { return m_loadedConnection != 0; }

    bool LookupNormRow(std::string_view measureKey, std::string_view subgroupKey, NormThresholds& thresholds) override;
    int LookupIndexRange(std::string_view indexKey, int32_t& maxSum, int32_t& minSum) override;
    int LookupIndexRow(int32_t sum, IndexResult& result, std::string_view indexKey) override;
    int LookupPredictionRange(int iqKind, int32_t& maxIq, int32_t& minIq) override;
    int LookupPredictedScores(int iqKind, int32_t iq, PredictedMemoryScores& scores) override;

private:
    // Rows are kept as read (every number a double, NULL as 0) and checked when a lookup uses them, so that a value
    // that does not fit its type is reported by the lookups that need it, exactly as the statements report it.
    // A table's rows by whole key, and the range of every key as read (a lookup by key sees only whole keys inside
    // int32; the first row of a key is the one it finds).
    template <typename Row> struct KeyedRows
    {
        bool hasRange = false;
        double maxKey = 0;
        double minKey = 0;
        std::map<int32_t, Row> rows;
        void add(double key, const Row& row);
    };
    using IndexTable = KeyedRows<IndexRowValues>; // by SKAL

    // One prediction table, by IQ.
    struct PredictionTable : KeyedRows<PredictionRowValues>
    {
        bool oneByOne = false; // not readable as a whole: looked up by statement
    };

    bool loadNormRows();
    bool loadIndexRows();
    bool loadPredictionRows(int iqKind);
    static std::string normKey(std::string_view measureKey, std::string_view subgroupKey);

    Database& m_db;
    OdbcNormSource m_odbc;
    std::unordered_map<std::string, NormRowValues> m_norms;
    std::unordered_map<std::string, IndexTable> m_indexes;
    std::array<PredictionTable, 3> m_predictions;
    uint64_t m_loadedConnection = 0; // Database::connectionNumber() of the last successful load, 0 for none
};

} // namespace vendrox
