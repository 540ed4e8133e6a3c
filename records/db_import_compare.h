// import-db's checks after the copy: the rows of a table counted, and every stored test scored on both sides.
#pragma once

#include <string>

#include "store/database.h"

namespace vendrox::db_import {

// The rows of table in db; ok tells whether they could be counted.
long countRows(Database& db, const std::string& table, bool& ok);

// Scores every stored test of db as the export scores it; tests: how many. False when they could not be read.
bool scoreEveryTest(Database& db, int& tests);

// Where the two databases score a test differently, as a message; empty when every line agrees. compared counts the
// tests whose lines agree; ok tells whether both could be read and scored.
std::string compareScoring(Database& source, Database& target, int& compared, bool& ok);

} // namespace vendrox::db_import
