// Norm lookups over the database connection: one statement per lookup, nothing cached.
#pragma once

#include "scoring/norm_source.h"
#include "store/database.h"

namespace vendrox {

class OdbcNormSource : public NormSource
{
public:
    explicit OdbcNormSource(Database& db) : m_db(db) {}

    bool LookupNormRow(std::string_view measureKey, std::string_view subgroupKey,
                       NormThresholds& thresholds) override;
    int LookupIndexRange(std::string_view indexKey, int32_t& maxSum, int32_t& minSum) override;
    int LookupIndexRow(int32_t sum, IndexResult& result, std::string_view indexKey) override;
    int LookupPredictionRange(int iqKind, int32_t& maxIq, int32_t& minIq) override;
    int LookupPredictedScores(int iqKind, int32_t iq, PredictedMemoryScores& scores) override;

private:
    Database& m_db;
};

} // namespace vendrox
