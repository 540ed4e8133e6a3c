// Where the tests of the Access import find the old database's exported tables and the mdbtools stand-ins.
#pragma once

#include <string>

namespace vendrox::testing {

inline const std::string kMdbFixture = std::string(VENDROX_TEST_DATA_DIR) + "/mdb";
inline const std::string kMdbStandIns = std::string(VENDROX_TEST_DATA_DIR) + "/mdbtools";

} // namespace vendrox::testing
