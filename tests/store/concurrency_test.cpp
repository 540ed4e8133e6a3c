// Several workstations storing into, updating and deleting from one database at the same time: each a process of
// its own (vendrox-store-worker, the real store over the real driver). The suite runs a smaller load than
// scripts/run-stress, which sets VENDROX_STRESS_STORES, VENDROX_STRESS_PERSONS and VENDROX_STRESS_ROUNDS.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

#include "store_worker_client.h"

namespace vendrox {
namespace {

using testing::StoredTest;

constexpr int kWorkers = 8;

struct Finished
{
    int exitCode = -1;
    std::vector<std::string> lines;
    std::string errors;
};

// Starts one worker per argument list at once and waits for all of them.
std::vector<Finished> runTogether(const testing::TestDatabase& fixture, const std::vector<QStringList>& argLists)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    std::vector<QString> outputs;
    for (size_t i = 0; i < argLists.size(); ++i) {
        outputs.push_back(QString::fromStdString(fixture.folder()) + "/worker" + QString::number(i) + ".out");
        processes.push_back(testing::startWorker(fixture, argLists[i], outputs.back()));
    }
    std::vector<Finished> finished;
    for (size_t i = 0; i < processes.size(); ++i) {
        QProcess& p = *processes[i];
        EXPECT_TRUE(p.waitForFinished(15 * 60 * 1000)) << "worker " << i << " did not finish";
        finished.push_back({p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, testing::readLines(outputs[i]),
                            p.readAllStandardError().toStdString()});
    }
    return finished;
}

// Half of them store through the one call the program uses, half through the single operations that commit on
// their own: the person number is safe either way.
TEST(StoreConcurrency, EightProcessesStoringAtOnceGetUniqueNumbersAndLoseNothing)
{
    const int perWorker = testing::stressSize("VENDROX_STRESS_STORES", 20);
    testing::TestDatabase fixture;
    std::vector<QStringList> args;
    for (int w = 1; w <= kWorkers; ++w) {
        args.push_back({"store", QString::number(perWorker), QString::number(w)});
        if (w % 2 == 0)
            args.back() << "single";
    }
    const std::vector<Finished> finished = runTogether(fixture, args);

    std::map<int32_t, int32_t> reported; // person number -> mark, as the workers were told
    int failures = 0;
    for (const Finished& f : finished) {
        EXPECT_EQ(f.exitCode, 0) << f.errors;
        for (const std::string& line : f.lines) {
            const std::vector<std::string> w = testing::words(line);
            if (w.size() == 3 && w[0] == "stored") {
                const int32_t id = std::stoi(w[1]);
                EXPECT_TRUE(reported.emplace(id, std::stoi(w[2])).second) << "number " << id << " given out twice";
            } else {
                ++failures;
                ADD_FAILURE() << line;
            }
        }
    }
    const int total = kWorkers * perWorker;
    EXPECT_EQ(failures, 0);
    ASSERT_EQ(static_cast<int>(reported.size()), total);
    // Numbers follow one another from 1 without a gap, and the counter stands at the last.
    EXPECT_EQ(reported.begin()->first, 1);
    EXPECT_EQ(reported.rbegin()->first, total);
    Database& db = fixture.db();
    EXPECT_EQ(testing::queryInt(db, "SELECT IDNOW FROM NAMEID WHERE RECNO = 1"), total);
    EXPECT_EQ(testing::queryInt(db, "SELECT COUNT(*) FROM TESTPERSON"), total);
    EXPECT_EQ(testing::queryInt(db, "SELECT COUNT(*) FROM TESTDATA"), total);
    EXPECT_EQ(testing::orphanCount(db), 0);
    // Every test is there under the number its worker was given, person and raw scores from the same store.
    const std::map<int32_t, StoredTest> stored = testing::storedTests(db);
    for (const auto& [id, mark] : reported) {
        auto it = stored.find(id);
        ASSERT_NE(it, stored.end()) << "test " << id << " is missing";
        EXPECT_TRUE(it->second.carries(mark)) << id << ": " << it->second.name;
    }
}

TEST(StoreConcurrency, TwoProcessesUpdatingAndDeletingTheSamePersonsLoseNothingAndReportEveryFailure)
{
    const int persons = testing::stressSize("VENDROX_STRESS_PERSONS", 20);
    const int rounds = testing::stressSize("VENDROX_STRESS_ROUNDS", 3);
    testing::TestDatabase fixture;
    const std::vector<Finished> setUp = runTogether(fixture, {{"store", QString::number(persons), "0"}});
    ASSERT_EQ(setUp[0].exitCode, 0) << setUp[0].errors;
    std::map<int32_t, int32_t> initial;
    for (const std::string& line : setUp[0].lines) {
        const std::vector<std::string> w = testing::words(line);
        ASSERT_EQ(w.size(), 3u);
        initial[std::stoi(w[1])] = std::stoi(w[2]);
    }
    ASSERT_EQ(static_cast<int>(initial.size()), persons);

    // Both walk the persons in the same order (the same seed), so that they meet on the same person.
    const QString first = QString::number(initial.begin()->first);
    const QString last = QString::number(initial.rbegin()->first);
    const std::vector<Finished> finished =
        runTogether(fixture, {{"churn", first, last, QString::number(rounds), "7", "1"},
                              {"churn", first, last, QString::number(rounds), "7", "2"}});

    std::map<int32_t, std::set<int32_t>> updated; // person -> marks of the updates that reported success
    std::map<int32_t, int> deleted;               // person -> deletes that reported success
    std::map<int32_t, std::vector<std::string>> failed;
    for (const Finished& f : finished) {
        EXPECT_EQ(f.exitCode, 0) << "a failure was not reported: " << f.errors;
        for (const std::string& line : f.lines) {
            const std::vector<std::string> w = testing::words(line);
            ASSERT_GE(w.size(), 2u) << line;
            if (w[0] == "updated") {
                updated[std::stoi(w[1])].insert(std::stoi(w[2]));
            } else if (w[0] == "deleted") {
                ++deleted[std::stoi(w[1])];
            } else {
                ASSERT_EQ(w[0], "failed") << line;
                ASSERT_GE(w.size(), 4u) << "a failure without a message: " << line;
                failed[std::stoi(w[2])].push_back(line);
            }
        }
    }

    Database& db = fixture.db();
    EXPECT_EQ(testing::orphanCount(db), 0);
    const std::map<int32_t, StoredTest> stored = testing::storedTests(db);
    int deletedPersons = 0;
    for (const auto& [id, mark] : initial) {
        const auto it = stored.find(id);
        if (deleted[id] > 0) {
            ++deletedPersons;
            EXPECT_EQ(deleted[id], 1) << "person " << id << " was deleted twice";
            EXPECT_EQ(it, stored.end()) << "person " << id << " was deleted but is still there";
            continue;
        }
        // Not deleted: nothing may have failed on it (a busy database is waited for, not given up on), and it
        // holds the last update that reported success, person and raw scores alike.
        for (const std::string& line : failed[id])
            ADD_FAILURE() << "person " << id << " still exists, yet: " << line;
        ASSERT_NE(it, stored.end()) << "person " << id << " was lost";
        const std::set<int32_t>& marks = updated[id];
        bool fromAReportedWrite = false;
        for (int32_t m : marks.empty() ? std::set<int32_t>{mark} : marks)
            fromAReportedWrite = fromAReportedWrite || it->second.carries(m);
        EXPECT_TRUE(fromAReportedWrite) << "person " << id << " holds " << it->second.name << ", "
                                        << it->second.firstScore << ", " << it->second.lastScore;
    }
    EXPECT_EQ(testing::queryInt(db, "SELECT COUNT(*) FROM TESTPERSON"), persons - deletedPersons);
    EXPECT_GT(deletedPersons, 0);
    size_t updates = 0;
    size_t failures = 0;
    for (const auto& [id, marks] : updated)
        updates += marks.size();
    for (const auto& [id, lines] : failed)
        failures += lines.size();
    std::printf("%zu updates, %d persons deleted, %zu failures reported (on deleted persons)\n", updates,
                deletedPersons, failures);
}

} // namespace
} // namespace vendrox
