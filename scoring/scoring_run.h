// One whole scoring run of the current test.
#pragma once

#include <string_view>

#include "scoring/norm_source.h"
#include "scoring/test_record.h"
#include "support/messenger.h"

namespace vendrox {

// Test age and age group, derived raw scores, scaled scores, cumulative percentages and indexes, in that order.
void ScoreTest(TestRecord& record, NormSource& norms, Messenger& messenger);

// The same run scored against another norm group (a NORMER group key): AgeGroupKey becomes groupKey,
// AgeGroupNumber stays the person's own. Returns false, scoring nothing, for a key that is not a group key.
bool ScoreTestAgainstGroup(TestRecord& record, std::string_view groupKey, NormSource& norms, Messenger& messenger);

} // namespace vendrox
