// vendrox-score: batch scoring of tab-separated raw scores, written as the data export's lines.
//
// Exit status: 0 every row scored, 1 some input refused (each refusal is reported on standard error), 2 usage
// error, unreadable input or a database that cannot be opened, 3 a norm row missing or a lookup failed (what could
// be scored is written all the same; a score that needed the missing row is 0).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/score_discrepancies.h"
#include "cli/score_input.h"
#include "records/export_columns.h"
#include "scoring/age_groups.h"
#include "scoring/scoring_run.h"
#include "store/database.h"
#include "store/log_protection.h"
#include "store/norm_cache.h"
#include "store/settings.h"
#include "support/command_line.h"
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
    int threads = 0;                               // --threads N; 0: one per core, at most kMaxDefaultThreads
};

constexpr int kMaxDefaultThreads = 8;
constexpr int kMaxThreads = 64;

struct OptionSpec
{
    const char* name;
    const char* valueName; // nullptr for a flag
    const char* help;
    void (*apply)(ScoreOptions&, const char* value);
};

const OptionSpec kOptions[] = {
    {"db", "FIL", "databasefilen (standard: som programmet finner den: innstillingene, ellers\n./Vendrox.db)",
     [](ScoreOptions& o, const char* v) { o.databasePath = v; }},
    {"group", "NØKKEL", "skår mot denne normgruppen, \"Ålder 16-17\" ... \"Ålder 85-89\" eller\n\"Referensgrupp\"",
     [](ScoreOptions& o, const char* v) { o.groupKey = v; }},
    {"utf8", nullptr, "skriv UTF-8 med LF i stedet for tegnsett 1252 med CRLF",
     [](ScoreOptions& o, const char*) { o.utf8 = true; }},
    {"discrepancies", nullptr, "skriv avviksanalysenes rader i stedet for skårkolonnene",
     [](ScoreOptions& o, const char*) { o.discrepancies.enabled = true; }},
    {"iq", "FSIQ|VIQ|UIQ", "med --discrepancies: IQ-en som hukommelsen settes opp mot (standard FSIQ)",
     [](ScoreOptions& o, const char* v) { score::setDiscrepancyIq(o.discrepancies, v); }},
    {"method", "predicted|simple", "med --discrepancies: metoden for evne mot hukommelse (standard predicted)",
     [](ScoreOptions& o, const char* v) { score::setDiscrepancyMethod(o.discrepancies, v); }},
    {"significance", "own|whole",
     "med --discrepancies: kritiske verdier fra egen aldersgruppe eller hele utvalget\n(standard own)",
     [](ScoreOptions& o, const char* v) { score::setDiscrepancySignificance(o.discrepancies, v); }},
    {"threads", "N", "skår på N tråder (standard: én per kjerne, høyst 8); utdataene blir de samme",
     [](ScoreOptions& o, const char* v) {
         char* end = nullptr;
         const long n = std::strtol(v, &end, 10);
         o.threads = *v != '\0' && *end == '\0' && n >= 1 && n <= kMaxThreads ? static_cast<int>(n) : -1;
     }},
};

const QString kProgram = QStringLiteral("vendrox-score");

void describe(CommandLine& line)
{
    line.setVersion(versionText(kProgram));
    line.addArgument(
        {QStringLiteral("FIL"), QStringLiteral("inndata (standard inn når den mangler eller er «-»)"), false, true});
    for (const OptionSpec& option : kOptions) {
        line.addOption({{QString::fromLatin1(option.name)},
                        option.valueName ? QString::fromUtf8(option.valueName) : QString(),
                        QString::fromUtf8(option.help)});
    }
    line.addHelpSection(
        QStringLiteral("avslutningsstatus"),
        QStringLiteral("  0  alle radene ble skåret\n"
                       "  1  noen rader ble avvist (hver nevnt på standard feil), de andre ble skåret\n"
                       "  2  bruksfeil, inndata eller utdata som ikke kan leses eller skrives, eller en database\n"
                       "     som ikke kan åpnes\n"
                       "  3  en normrad mangler eller et oppslag i databasen mislyktes under skåringen (radene\n"
                       "     skrives; en skår som trengte den manglende raden er 0); går foran 1\n"));
}

// The options as the command line set them; false on a usage error (already reported).
bool takeOptions(const CommandLine& line, ScoreOptions& options, std::string& inputPath)
{
    for (const OptionSpec& option : kOptions) {
        const QString name = QString::fromLatin1(option.name);
        if (line.isSet(name))
            option.apply(options, line.value(name).toStdString().c_str());
    }
    inputPath = line.argument(0).toStdString();
    // An empty key is no group either: it is refused, not taken as "each person's own group".
    if (options.groupKey && !isNormGroupKey(*options.groupKey)) {
        line.usageError(QStringLiteral("ukjent normgruppe «%1»; bruk \"Ålder 16-17\" ... \"Ålder 85-89\" "
                                       "(normtabellenes aldersgrupper) eller \"Referensgrupp\"")
                            .arg(QString::fromStdString(*options.groupKey)));
        return false;
    }
    if (options.threads < 0) {
        line.usageError(QStringLiteral("--threads tar et helt tall fra 1 til %1").arg(kMaxThreads));
        return false;
    }
    if (const std::string error = score::discrepancyOptionsError(options.discrepancies); !error.empty()) {
        line.usageError(QString::fromStdString(error));
        return false;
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
    void reset() { m_count = 0; }

private:
    Messenger& m_inner;
    int m_count = 0;
};

// Keeps the messages of rows scored on another thread, to be passed on in the order of the rows.
class DeferredMessenger : public Messenger
{
public:
    MessageAnswer show(const std::string& caption, const std::string& text, MessageIcon icon,
                       MessageButtons buttons) override
    {
        m_messages.push_back({caption, text, icon, buttons});
        // Scoring asks nothing; a question would get standard error's answer.
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
    }
    const std::vector<RecordingMessenger::Message>& messages() const { return m_messages; }
    void clear() { m_messages.clear(); }

private:
    std::vector<RecordingMessenger::Message> m_messages;
};

// What scoring needs besides the rows themselves.
struct ScoringContext
{
    const score::InputHeader& header;
    const ScoreOptions& options;
    const ExportSelection& selection;
    ExportEncoding encoding;
    ExportLineOptions lineOptions;
};

struct InputRow
{
    std::string line;
    int lineNumber = 0;
    int rowNumber = 0;
};

// The outcome of one row: its output lines and messages (where they end in its part's), refused, a lookup failed.
struct RowOutcome
{
    size_t outputEnd = 0;
    size_t messagesEnd = 0;
    bool refused = false;
    bool lookupFailed = false;
};

// Scores rows [begin, end) as the single-threaded run does, appending to output; each row's messages reach
// messenger, its outcome is appended to outcomes.
void scoreRows(const ScoringContext& context, const std::vector<InputRow>& rows, size_t begin, size_t end,
               NormSource& norms, CountingMessenger& messenger, std::string& output, std::vector<RowOutcome>& outcomes)
{
    TestRecord record;
    std::string fields;
    for (size_t i = begin; i < end; ++i) {
        const InputRow& row = rows[i];
        RowOutcome outcome;
        if (!score::parseRow(context.header, row.line, row.lineNumber, row.rowNumber, record, messenger)) {
            outcome.refused = true;
        } else {
            // Whatever scoring and the discrepancy lookups report is a missing norm row or a failed lookup.
            const int reportedBefore = messenger.count();
            if (!context.options.groupKey)
                ScoreTest(record, norms, messenger);
            else
                ScoreTestAgainstGroup(record, *context.options.groupKey, norms, messenger);
            if (context.options.discrepancies.enabled) {
                score::appendDiscrepancyLines(output, record, context.options.discrepancies.analysis, norms,
                                              context.encoding);
            } else {
                fields.clear();
                appendExportRecord(fields, record, context.selection, context.lineOptions);
                appendEncodedLine(output, fields, context.encoding);
            }
            outcome.lookupFailed = messenger.count() != reportedBefore;
        }
        outcome.outputEnd = output.size();
        outcome.messagesEnd = static_cast<size_t>(messenger.count());
        outcomes.push_back(outcome);
    }
}

// One part of a batch, scored on a thread of its own with its own source of norms and messages.
struct BatchPart
{
    DeferredMessenger deferred;
    CountingMessenger messenger{deferred};
    std::string output;
    std::vector<RowOutcome> outcomes;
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
    CommandLine commandLine(
        kProgram, QStringLiteral("Skårer testene i FIL: tabulatordelt UTF-8-tekst der overskriften nevner kolonner\n"
                                 "fra TESTPERSON og TESTDATA (BORNDATE og TESTDATE er påkrevd, ÅÅÅÅ-MM-DD). Skriver\n"
                                 "dataeksportens overskrift og én linje per test (181 kolonner) til standard ut."));
    describe(commandLine);
    if (const auto stop = commandLine.parse(commandLineWords(argc, argv)))
        return *stop;
    if (!takeOptions(commandLine, options, inputPath))
        return kExitUsage;

    std::ifstream file;
    std::istream* input = &std::cin;
    if (!inputPath.empty() && inputPath != "-") {
        // A folder opens as a stream but reads as nothing: it is unreadable input, not input without a header.
        std::error_code ec;
        if (std::filesystem::is_directory(inputPath, ec)) {
            std::fprintf(stderr, "vendrox-score: kan ikke lese %s: det er en mappe\n", inputPath.c_str());
            return 2;
        }
        file.open(inputPath, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "vendrox-score: kan ikke lese %s: %s\n", inputPath.c_str(), std::strerror(errno));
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
    // A database whose access log was removed is not used, as by the program.
    if (!OpenAccessLog(db))
        return 2;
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

    const ScoringContext context{header, options, selection, encoding, lineOptions};
    // Rows are scored in batches, each split between the threads, and written (with their messages) in the order of
    // the input, exactly as one thread would write them. When the norms need the connection (a prediction table
    // looked up by statement) one thread scores them one at a time, its messages going straight on.
    int threads = options.threads;
    if (threads == 0)
        threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxDefaultThreads);
    std::vector<std::unique_ptr<BatchPart>> parts;
    std::vector<std::unique_ptr<NormSource>> partNorms;
    for (int t = 0; t < threads; ++t) {
        parts.push_back(std::make_unique<BatchPart>());
        partNorms.push_back(threads > 1 ? norms.reportingTo(parts.back()->messenger) : nullptr);
    }
    const bool parallel = threads > 1 && partNorms.front() != nullptr;
    const size_t batchRows = parallel ? 512 * static_cast<size_t>(threads) : 1;

    bool refused = false;
    bool lookupFailed = false;
    bool writeFailed = false;
    // Passes the rows' messages on and writes their output, row by row, flushing as the single thread does.
    auto writePart = [&](const BatchPart& part) {
        size_t outputStart = 0;
        size_t messagesStart = 0;
        for (const RowOutcome& outcome : part.outcomes) {
            for (size_t m = messagesStart; m < outcome.messagesEnd; ++m) {
                const RecordingMessenger::Message& message = part.deferred.messages()[m];
                messenger.show(message.caption, message.text, message.icon, message.buttons);
            }
            messagesStart = outcome.messagesEnd;
            output.append(part.output, outputStart, outcome.outputEnd - outputStart);
            outputStart = outcome.outputEnd;
            refused = refused || outcome.refused;
            lookupFailed = lookupFailed || outcome.lookupFailed;
            if (output.size() >= (1u << 16) && !flushOutput(output)) {
                writeFailed = true;
                return false;
            }
        }
        return true;
    };

    int lineNumber = 1;
    int rowNumber = 0;
    std::vector<InputRow> batch(batchRows);
    for (bool more = true; more;) {
        size_t count = 0;
        while (count < batchRows && (more = static_cast<bool>(std::getline(*input, batch[count].line)))) {
            ++lineNumber;
            if (batch[count].line.empty() || batch[count].line == "\r")
                continue;
            batch[count].lineNumber = lineNumber;
            batch[count].rowNumber = ++rowNumber;
            ++count;
        }
        if (count == 0)
            break;
        for (std::unique_ptr<BatchPart>& part : parts) {
            part->deferred.clear();
            part->messenger.reset();
            part->output.clear();
            part->outcomes.clear();
        }
        bool written = true;
        if (parallel) {
            const size_t share = (count + parts.size() - 1) / parts.size();
            auto scorePart = [&](size_t t) {
                const size_t begin = std::min(count, t * share);
                scoreRows(context, batch, begin, std::min(count, begin + share), *partNorms[t], parts[t]->messenger,
                          parts[t]->output, parts[t]->outcomes);
            };
            std::vector<std::thread> others;
            for (size_t t = 1; t < parts.size(); ++t)
                others.emplace_back(scorePart, t);
            scorePart(0);
            for (std::thread& other : others)
                other.join();
            for (const std::unique_ptr<BatchPart>& part : parts)
                written = written && writePart(*part);
        } else {
            // The row's messages went straight on (the norms report to the database's messenger, this one), so
            // writePart writes only its output.
            BatchPart& part = *parts.front();
            scoreRows(context, batch, 0, count, norms, messenger, part.output, part.outcomes);
            for (RowOutcome& outcome : part.outcomes)
                outcome.messagesEnd = 0;
            written = writePart(part);
        }
        if (!written)
            break;
    }
    if (writeFailed) {
        std::fprintf(stderr, "vendrox-score: kunne ikke skrive utdata: %s\n", std::strerror(errno));
        return 2;
    }
    if (input->bad()) {
        std::fprintf(stderr, "vendrox-score: lesingen av inndata stoppet etter linje %d\n", lineNumber);
        return 2;
    }
    if (!flushOutput(output) || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "vendrox-score: kunne ikke skrive utdata: %s\n", std::strerror(errno));
        return 2;
    }
    return lookupFailed ? 3 : refused ? 1 : 0;
}
