/*
 * Runs worker processes against a test's database and reads back what they left there. startWorker
 * launches one, readLines and words take its output apart, and storedTests loads the rows that
 * StoredTest::carries compares with a reported mark. orphanCount covers the half-stored tests that
 * the join in storedTests leaves out. A failed query is recorded as a test failure and the caller
 * still gets a value.
 */
#include "store_worker_client.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdlib>
#include <sstream>

#include "scoring/test_record.h"

namespace vendrox::testing {

// An unset, non-numeric, zero or negative variable gives suiteSize; "200" gives 200.
int stressSize(const char* variable, int suiteSize)
{
    const char* value = std::getenv(variable);
    const int size = value ? std::atoi(value) : 0;
    return size > 0 ? size : suiteSize;
}

// Returns once the process has started, without waiting for its end. The caller owns it, and
// destroying a QProcess kills a process that is still running.
std::unique_ptr<QProcess> startWorker(const TestDatabase& fixture, const QStringList& args, const QString& outputFile)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(fixture.toolEnvironment());
    if (!outputFile.isEmpty())
        process->setStandardOutputFile(outputFile);
    // The fixture's arguments come first because the worker recognises --db only at the front.
    process->start(QStringLiteral(VENDROX_STORE_WORKER), fixture.toolArguments() + args);
    EXPECT_TRUE(process->waitForStarted()) << process->errorString().toStdString();
    return process;
}

// Returns only lines ended by a newline: "a\nb" gives just "a", so a line cut short when a worker
// was killed is not taken for a report. A file that cannot be opened gives no lines.
std::vector<std::string> readLines(const QString& path)
{
    QFile file(path);
    std::vector<std::string> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    const std::string text = file.readAll().toStdString();
    size_t begin = 0;
    for (size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
        lines.push_back(text.substr(begin, end - begin));
    return lines;
}

std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

// Name and scores lie in different tables, so a person from one update paired with scores from
// another fails here.
bool StoredTest::carries(int32_t mark) const
{
    return name == "Person " + std::to_string(mark) && firstScore == mark && lastScore == mark + kRawScoreCount - 1;
}

std::map<int32_t, StoredTest> storedTests(Database& db)
{
    std::map<int32_t, StoredTest> tests;
    Statement stmt(db);
    const std::string sql = std::string("SELECT P.ID, P.NAMN, D.") + kRawFields.front().column + ", D." +
                            kRawFields.back().column + " FROM TESTPERSON P JOIN TESTDATA D ON D.PERSONALDATA_ID = P.ID";
    if (!stmt.execDirect(sql)) {
        ADD_FAILURE() << "query failed: " << sql;
        return tests;
    }
    for (FetchResult r; (r = stmt.fetch()) == FetchResult::Row;) {
        int32_t id = 0;
        StoredTest test;
        if (!stmt.getInt(1, id) || !stmt.getText(2, test.name) || !stmt.getInt(3, test.firstScore) ||
            !stmt.getInt(4, test.lastScore))
            ADD_FAILURE() << "cannot read a stored test";
        tests[id] = test;
    }
    return tests;
}

int32_t queryInt(Database& db, const std::string& sql)
{
    Statement stmt(db);
    int32_t value = -12345;
    if (!stmt.execDirect(sql) || stmt.fetch() != FetchResult::Row || !stmt.getInt(1, value))
        ADD_FAILURE() << "query failed: " << sql;
    return value;
}

// Counts both directions, so one person without data plus one data row without a person gives 2.
int32_t orphanCount(Database& db)
{
    return queryInt(db, "SELECT COUNT(*) FROM TESTPERSON P WHERE NOT EXISTS "
                        "(SELECT 1 FROM TESTDATA D WHERE D.PERSONALDATA_ID = P.ID)") +
           queryInt(db, "SELECT COUNT(*) FROM TESTDATA D WHERE NOT EXISTS "
                        "(SELECT 1 FROM TESTPERSON P WHERE P.ID = D.PERSONALDATA_ID)");
}

} // namespace vendrox::testing
