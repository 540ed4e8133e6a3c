// The stored persons and tests: TESTPERSON, TESTDATA and the person number counter NAMEID.
#pragma once

#include <cstdint>

#include "scoring/test_record.h"
#include "store/database.h"

namespace vendrox {

class TestStore
{
public:
    explicit TestStore(Database& db) : m_db(db) {}

    // The single calls the screens use; each is all or nothing and reports its failure to the user.
    // Stores the current test as a new person (allocating the person number) with its raw scores.
    bool storeNewTest(TestRecord& record);
    // Rewrites the person and raw scores of record.personal.ID (TD_TESTDATE is kept).
    bool updateTest(const TestRecord& record);
    // Deletes the person and raw scores of record.personal.ID.
    bool deleteTest(const TestRecord& record);
    // Reads person id and its raw scores into record.
    bool loadTest(int32_t id, TestRecord& record);

private:
    Database& m_db;
};

} // namespace vendrox
