#include "store/test_store.h"

namespace vendrox {

bool TestStore::storeNewTest(TestRecord&)
{
    return false;
}

bool TestStore::updateTest(const TestRecord&)
{
    return false;
}

bool TestStore::deleteTest(const TestRecord&)
{
    return false;
}

bool TestStore::loadTest(int32_t, TestRecord&)
{
    return false;
}

} // namespace vendrox
