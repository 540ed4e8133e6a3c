// Norm rows for scoring tests, written into a TestDatabase with plain SQL.
//
// NORMER, every measure key: the age groups have Sk = k - 1 (raw r scores r + 1), the reference group Sk = k
// (raw r scores r); the two contrast keys use the descending rule with Sk = 19 - k (age groups) and 20 - k
// (reference group), so raw r scores 19 - r and 20 - r. INDEX_NORMER, every index key over its whole range of
// sums: IK = 50 + SKAL, PERC = SKAL / 2, bounds IK - 5, IK + 5, IK - 7, IK + 7.
#pragma once

#include <cstdint>
#include <string>

#include "scoring/norm_source.h"
#include "support/test_database.h"

namespace vendrox::testing {

// The SKAL range of each index key in the fixture.
struct FixtureIndexRange
{
    const char* key;
    int32_t minSkal;
    int32_t maxSkal;
};
extern const FixtureIndexRange kFixtureIndexRanges[12];

void insertNormRow(TestDatabase& fixture, const std::string& measureKey, const std::string& subgroupKey,
                   const NormThresholds& thresholds);
// Every measure key under every group, by the rule above.
void insertFixtureNorms(TestDatabase& fixture);
// Every index key over its range, by the rule above.
void insertFixtureIndexNorms(TestDatabase& fixture);

// The fixture's scaled score of raw r: r + 1 (age groups) or r (reference group), within 1..19.
int32_t fixtureScaled(int32_t raw, bool reference);

} // namespace vendrox::testing
