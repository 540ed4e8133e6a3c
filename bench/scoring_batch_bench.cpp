// vendrox-score on 10,000 generated tests with the demo norms: the program as a user runs it (a separate process,
// input from a file, output to /dev/null), timed from start to exit. The floor is the same program on the header
// alone (start-up, opening the database and reading the norms), measured in the same run. Prints tests per
// second; target: at least 5,000.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "scoring/test_record.h"
#include "store/demo_norms.h"
#include "support/messenger.h"

extern char** environ;

namespace {

using namespace vendrox;

constexpr int kTests = 10000;
constexpr int kSamples = 5;
constexpr double kTargetPerSecond = 5000.0;

// Every person column and every raw score column; ages 16 to 89; about one score in fifteen missing.
void writeInput(const std::string& path, int tests)
{
    std::ofstream out(path, std::ios::binary);
    out << "ID\tNAMN\tADRESS\tTELEFON\tNATIONALITET\tHOMELANGUAGE\tUTBILDNING\tTESTAD_VID\tTESTLEDARE\tSEX\tAGE\t"
           "TESTDATE\tBORNDATE\tHANDEDNESS\tOTHER";
    for (const RawFieldInfo& info : kRawFields)
        out << '\t' << info.column;
    out << '\n';
    std::mt19937 random(4711);
    char date[16];
    for (int t = 1; t <= tests; ++t) {
        out << t << "\tTestperson " << t << "\tStorgata " << t % 200 << "\t22 00 00 00\tNorsk\tNorsk\tHøgskole\t"
            << "Oslo\tLeder\t" << 1 + t % 2 << "\t0\t2005-06-15\t";
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", 1916 + static_cast<int>(random() % 73),
                      1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28));
        out << date << '\t' << 1 + t % 4 << "\t";
        for (const RawFieldInfo& info : kRawFields) {
            const int32_t value = random() % 15 == 0
                                      ? MissingScore
                                      : info.minValid + static_cast<int32_t>(random() % (info.maxValid + 1));
            out << '\t' << value;
        }
        out << '\n';
    }
}

// Runs vendrox-score on input with output to /dev/null; returns the wall time in seconds, or -1 on failure.
double timeRun(const std::string& program, const std::string& database, const std::string& input)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {program, "--db", database, input};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    char pattern[] = "/tmp/vendrox-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path folder = pattern;
    const std::string database = (folder / "Vendrox.db").string();
    const std::string input = (folder / "tests.tsv").string();
    const std::string headerOnly = (folder / "header.tsv").string();
    StderrMessenger messenger("bench: ");
    if (!CreateDemoDatabase(database, messenger)) {
        std::fprintf(stderr, "bench: could not create the demo database\n");
        return 1;
    }
    writeInput(input, kTests);
    writeInput(headerOnly, 0);

    std::vector<double> full, floor;
    for (int s = 0; s < kSamples; ++s) {
        const double f = timeRun(VENDROX_SCORE_PATH, database, headerOnly);
        const double t = timeRun(VENDROX_SCORE_PATH, database, input);
        if (f < 0 || t < 0) {
            std::fprintf(stderr, "bench: vendrox-score failed\n");
            return 1;
        }
        floor.push_back(f);
        full.push_back(t);
    }
    const double seconds = median(full);
    const double startup = median(floor);
    const double perSecond = kTests / seconds;
    std::printf("vendrox-score on %d generated tests with the demo norms (median of %d runs):\n", kTests, kSamples);
    std::printf("  whole run                 %8.3f s  (%.0f tests/s; target %.0f or more: %s)\n", seconds, perSecond,
                kTargetPerSecond, perSecond >= kTargetPerSecond ? "met" : "NOT met");
    std::printf("  floor: header only        %8.3f s  (start-up, database, norms read once)\n", startup);
    std::printf("  scoring and writing alone %8.3f s  (%.0f tests/s)\n", seconds - startup,
                kTests / std::max(seconds - startup, 1e-9));
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
