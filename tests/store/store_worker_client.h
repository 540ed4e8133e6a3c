// Running vendrox-store-worker against a test's database, and reading back what the workers left there.
#pragma once

#include <QProcess>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "store/database.h"
#include "support/test_database.h"

namespace vendrox::testing {

// A size of a stress test: the suite's own small one, or the value of the environment variable (scripts/run-stress
// sets the full sizes there).
int stressSize(const char* variable, int suiteSize);

// Starts a worker on the fixture's database. Its standard output goes to outputFile when one is given.
std::unique_ptr<QProcess> startWorker(const TestDatabase& fixture, const QStringList& args,
                                      const QString& outputFile = {});
// The lines of a file (a trailing line without its newline, cut off by a kill, is left out).
std::vector<std::string> readLines(const QString& path);
// The words of a line.
std::vector<std::string> words(const std::string& line);

// A stored test as the database holds it: the worker's mark as read from the person's name and from the first
// and the last raw score.
struct StoredTest
{
    std::string name;
    int32_t firstScore = 0;
    int32_t lastScore = 0;
    // Whether person and raw scores all come from the one store or update that wrote mark.
    bool carries(int32_t mark) const;
};
// Every person that has raw scores, by person number.
std::map<int32_t, StoredTest> storedTests(Database& db);

int32_t queryInt(Database& db, const std::string& sql);
// Persons without raw scores plus raw scores without a person.
int32_t orphanCount(Database& db);

} // namespace vendrox::testing
