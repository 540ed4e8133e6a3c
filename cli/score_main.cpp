// vendrox-score: batch scoring of tab-separated raw scores, written as the data export's lines.
//
// Exit status: 0 every row scored, 1 some input refused (each refusal is reported on standard error), 2 usage
// error, unreadable input or a database that cannot be opened, 3 a norm row missing or a lookup failed (what could
// be scored is written all the same; a score that needed the missing row is 0).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>

#include "cli/score_discrepancies.h"
#include "cli/score_input.h"
#include "records/export_columns.h"
#include "scoring/age_groups.h"
#include "scoring/scoring_run.h"
#include "store/database.h"
#include "store/norm_cache.h"
#include "store/settings.h"
#include "support/messenger.h"
#include "support/process_hardening.h"

namespace {

using namespace vendrox;

struct ScoreOptions
{
    std::string databasePath;                      // --db FILE; empty: as the program finds its database
    std::optional<std::string> groupKey;           // --group KEY; absent: each person's own age group
    bool utf8 = false;                             // --utf8: UTF-8 with LF instead of code page 1252 with CRLF
    score::DiscrepancyOutputOptions discrepancies; // --discrepancies and its options
    bool help = false;
};

struct OptionSpec
{
    const char* name;
    const char* valueName; // nullptr for a flag
    const char* help;
    void (*apply)(ScoreOptions&, const char* value);
};

const OptionSpec kOptions[] = {
    {"--db", "FILE", "the database file (default: as the program finds it: its settings, else ./Vendrox.db)",
     [](ScoreOptions& o, const char* v) { o.databasePath = v; }},
    {"--group", "KEY", "score against this norm group, \"Ålder 16-17\" ... \"Ålder 85-89\" or \"Referensgrupp\"",
     [](ScoreOptions& o, const char* v) { o.groupKey = v; }},
    {"--utf8", nullptr, "write UTF-8 with LF line ends instead of code page 1252 with CRLF",
     [](ScoreOptions& o, const char*) { o.utf8 = true; }},
    {"--discrepancies", nullptr, "write the discrepancy analyses' rows instead of the score columns",
     [](ScoreOptions& o, const char*) { o.discrepancies.enabled = true; }},
    {"--iq", "FSIQ|VIQ|UIQ", "with --discrepancies: the IQ set against memory (default FSIQ)",
     [](ScoreOptions& o, const char* v) { score::setDiscrepancyIq(o.discrepancies, v); }},
    {"--method", "predicted|simple", "with --discrepancies: the ability-memory method (default predicted)",
     [](ScoreOptions& o, const char* v) { score::setDiscrepancyMethod(o.discrepancies, v); }},
    {"--significance", "own|whole",
     "with --discrepancies: critical values of the own age group or the whole sample "
     "(default own)",
     [](ScoreOptions& o, const char* v) { score::setDiscrepancySignificance(o.discrepancies, v); }},
    {"--help", nullptr, "show this help", [](ScoreOptions& o, const char*) { o.help = true; }},
};

void printUsage(FILE* out)
{
    std::fprintf(out, "usage: vendrox-score [OPTIONS] [FILE]\n\n"
                      "Scores the tests of FILE (standard input when absent or \"-\"): tab-separated UTF-8 text whose\n"
                      "header names TESTPERSON and TESTDATA columns (BORNDATE and TESTDATE required, YYYY-MM-DD).\n"
                      "Writes the data export's header and one line per test (181 columns) to standard output.\n\n"
                      "exit status:\n"
                      "  0  every row scored\n"
                      "  1  some rows refused (each named on standard error), the others scored\n"
                      "  2  usage error, unreadable input or output, or a database that cannot be opened\n"
                      "  3  a norm row missing or a database lookup failed while scoring (the rows are written;\n"
                      "     a score that needed the missing row is 0); takes precedence over 1\n\n"
                      "options:\n");
    for (const OptionSpec& option : kOptions) {
        std::string name = option.name;
        if (option.valueName)
            name += std::string(" ") + option.valueName;
        std::fprintf(out, "  %-25s %s\n", name.c_str(), option.help);
    }
}

// Returns false on a usage error (already reported).
bool parseArguments(int argc, char** argv, ScoreOptions& options, std::string& inputPath)
{
    bool haveInput = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] == '-' && arg[1] != '\0') {
            const OptionSpec* found = nullptr;
            for (const OptionSpec& option : kOptions) {
                if (std::strcmp(arg, option.name) == 0)
                    found = &option;
            }
            if (!found) {
                std::fprintf(stderr, "vendrox-score: unknown option '%s'\n", arg);
                return false;
            }
            const char* value = nullptr;
            if (found->valueName) {
                if (i + 1 >= argc) {
                    std::fprintf(stderr, "vendrox-score: %s needs a value (%s)\n", found->name, found->valueName);
                    return false;
                }
                value = argv[++i];
            }
            found->apply(options, value);
            continue;
        }
        if (haveInput) {
            std::fprintf(stderr, "vendrox-score: only one input file may be given\n");
            return false;
        }
        inputPath = arg;
        haveInput = true;
    }
    return true;
}

// Passes every message on and counts them, so that the scoring's reports of missing norm rows and failed lookups
// can decide the exit status.
class CountingMessenger : public Messenger
{
public:
    explicit CountingMessenger(Messenger& inner) : m_inner(inner) {}
    MessageAnswer show(const std::string& caption, const std::string& text, MessageIcon icon,
                       MessageButtons buttons) override
    {
        ++m_count;
        return m_inner.show(caption, text, icon, buttons);
    }
    int count() const { return m_count; }

private:
    Messenger& m_inner;
    int m_count = 0;
};

bool flushOutput(std::string& buffer)
{
    if (!buffer.empty() && std::fwrite(buffer.data(), 1, buffer.size(), stdout) != buffer.size())
        return false;
    buffer.clear();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    disableCoreDumps(); // memory holds person data
    StderrMessenger stderrMessenger("vendrox-score: ");
    CountingMessenger messenger(stderrMessenger);
    ScoreOptions options;
    std::string inputPath;
    if (!parseArguments(argc, argv, options, inputPath)) {
        printUsage(stderr);
        return 2;
    }
    if (options.help) {
        printUsage(stdout);
        return 0;
    }
    // An empty key is no group either: it is refused, not taken as "each person's own group".
    if (options.groupKey && !isNormGroupKey(*options.groupKey)) {
        std::fprintf(stderr,
                     "vendrox-score: unknown norm group '%s'; use \"Ålder 16-17\" ... \"Ålder 85-89\" "
                     "(the age groups of the norm tables) or \"Referensgrupp\"\n",
                     options.groupKey->c_str());
        return 2;
    }
    if (const std::string error = score::discrepancyOptionsError(options.discrepancies); !error.empty()) {
        std::fprintf(stderr, "vendrox-score: %s\n", error.c_str());
        return 2;
    }

    std::ifstream file;
    std::istream* input = &std::cin;
    if (!inputPath.empty() && inputPath != "-") {
        // A folder opens as a stream but reads as nothing: it is unreadable input, not input without a header.
        std::error_code ec;
        if (std::filesystem::is_directory(inputPath, ec)) {
            std::fprintf(stderr, "vendrox-score: cannot read %s: %s\n", inputPath.c_str(), std::strerror(EISDIR));
            return 2;
        }
        file.open(inputPath, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "vendrox-score: cannot read %s: %s\n", inputPath.c_str(), std::strerror(errno));
            return 2;
        }
        input = &file;
    }

    std::string warning;
    ConnectionSettings connection = readConnectionSettings(std::filesystem::current_path().string(), &warning);
    if (!warning.empty())
        messenger.warn(warning);
    if (!options.databasePath.empty()) {
        const std::string driver = connection.sqliteDriver;
        connection = ConnectionSettings::forSqliteFile(options.databasePath);
        connection.sqliteDriver = driver;
    }
    Database db(messenger);
    // Only the norm tables are read; loading them is the check that the file is a database that has them.
    Database::OpenOptions openOptions;
    openOptions.verifyTables = false;
    if (!db.OpenDatabase(connection, openOptions))
        return 2; // the driver's message is already on standard error
    CachedNormSource norms(db);
    if (!norms.load())
        return 2;

    std::string line;
    if (!std::getline(*input, line)) {
        messenger.warn("linje 1: overskriften mangler (kolonnenavn fra TESTPERSON og TESTDATA, tab-delt)");
        return 1;
    }
    score::InputHeader header;
    if (!score::parseHeader(line, header, messenger))
        return 1;

    const ExportSelection selection = allExportEntries();
    const ExportEncoding encoding = options.utf8 ? ExportEncoding::Utf8Lf : ExportEncoding::CodePage1252Crlf;
    ExportLineOptions lineOptions;
    lineOptions.blankPersonEntries = header.missingPersonEntries;

    std::string fields;
    std::string output;
    if (options.discrepancies.enabled)
        score::appendDiscrepancyHeader(fields);
    else
        appendExportHeader(fields, selection);
    appendEncodedLine(output, fields, encoding);

    bool refused = false;
    bool lookupFailed = false;
    int lineNumber = 1;
    int rowNumber = 0;
    TestRecord record;
    while (std::getline(*input, line)) {
        ++lineNumber;
        if (line.empty() || line == "\r")
            continue;
        ++rowNumber;
        if (!score::parseRow(header, line, lineNumber, rowNumber, record, messenger)) {
            refused = true;
            continue;
        }
        // Whatever scoring and the discrepancy lookups report is a missing norm row or a failed lookup.
        const int reportedBefore = messenger.count();
        if (!options.groupKey)
            ScoreTest(record, norms, messenger);
        else
            ScoreTestAgainstGroup(record, *options.groupKey, norms, messenger);
        if (options.discrepancies.enabled) {
            score::appendDiscrepancyLines(output, record, options.discrepancies.analysis, norms, encoding);
        } else {
            fields.clear();
            appendExportRecord(fields, record, selection, lineOptions);
            appendEncodedLine(output, fields, encoding);
        }
        lookupFailed = lookupFailed || messenger.count() != reportedBefore;
        if (output.size() >= (1u << 16) && !flushOutput(output)) {
            std::fprintf(stderr, "vendrox-score: writing the output failed: %s\n", std::strerror(errno));
            return 2;
        }
    }
    if (input->bad()) {
        std::fprintf(stderr, "vendrox-score: reading the input failed after line %d\n", lineNumber);
        return 2;
    }
    if (!flushOutput(output) || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "vendrox-score: writing the output failed: %s\n", std::strerror(errno));
        return 2;
    }
    return lookupFailed ? 3 : refused ? 1 : 0;
}
