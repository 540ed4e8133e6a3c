// vendrox-admin report: a stored test as the eight-sheet report in a PDF file, without a display.
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/admin_commands.h"
#include "reports/print_report.h"
#include "reports/report_snapshot.h"
#include "scoring/age_groups.h"
#include "scoring/scoring_run.h"
#include "store/access_log.h"
#include "store/database.h"
#include "store/log_protection.h"
#include "store/norm_cache.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/test_store.h"
#include "support/string_ids.h"
#include "support/string_table.h"

namespace vendrox::admin {

namespace {

constexpr const char* kReportCommand = "report";

struct ReportArguments
{
    std::optional<int32_t> id;
    std::string pdfPath;
    std::optional<std::string> groupKey; // absent: the person's own age group
    ReportOptions options;               // the results screen's defaults
};

// One choice of a listed option: its word on the command line and what it sets.
template <typename T> struct Choice
{
    const char* word;
    T value;
};

constexpr Choice<ConfidenceLevel> kConfidences[] = {{"90", ConfidenceLevel::Ninety},
                                                    {"95", ConfidenceLevel::NinetyFive}};
constexpr Choice<IqKind> kIqKinds[] = {{"FSIQ", IqKind::FSIQ}, {"VIQ", IqKind::VIQ}, {"UIQ", IqKind::UIQ}};
constexpr Choice<DiscrepancyMethod> kMethods[] = {{"predicted", DiscrepancyMethod::PredictedActual},
                                                  {"simple", DiscrepancyMethod::Simple}};
constexpr Choice<SignificanceGroup> kSignificances[] = {{"own", SignificanceGroup::OwnAgeGroup},
                                                        {"whole", SignificanceGroup::WholeGroup}};

template <typename T, size_t N> bool choose(const Choice<T> (&choices)[N], const char* word, T& target)
{
    for (const Choice<T>& choice : choices) {
        if (std::strcmp(choice.word, word) == 0) {
            target = choice.value;
            return true;
        }
    }
    return false;
}

bool parseId(const char* text, std::optional<int32_t>& id)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 1 || value > INT32_MAX || !std::isdigit(*text))
        return false;
    id = static_cast<int32_t>(value);
    return true;
}

struct OptionSpec
{
    const char* name;
    const char* valueName; // nullptr for a flag
    const char* help;
    bool (*apply)(ReportArguments&, const char* value); // false: the value is not one of the option's
};

const OptionSpec kOptions[] = {
    {"--id", "N", "the person number of the stored test (required)",
     [](ReportArguments& a, const char* v) { return parseId(v, a.id); }},
    {"--pdf", "FILE", "the PDF file to write (required); written whole or not at all, readable by its owner only",
     [](ReportArguments& a, const char* v) {
         a.pdfPath = v;
         return !a.pdfPath.empty();
     }},
    {"--group", "KEY", "norm group \"Ålder 16-17\" ... \"Ålder 85-89\" or \"Referensgrupp\" (default: own age group)",
     [](ReportArguments& a, const char* v) {
         a.groupKey = v;
         return isNormGroupKey(v);
     }},
    {"--confidence", "90|95", "confidence level of the intervals (default 95)",
     [](ReportArguments& a, const char* v) { return choose(kConfidences, v, a.options.confidenceLevel); }},
    {"--iq", "FSIQ|VIQ|UIQ", "the IQ set against memory (default FSIQ)",
     [](ReportArguments& a, const char* v) { return choose(kIqKinds, v, a.options.discrepancy.iqKind); }},
    {"--method", "predicted|simple", "the ability-memory method (default predicted)",
     [](ReportArguments& a, const char* v) { return choose(kMethods, v, a.options.discrepancy.method); }},
    {"--significance", "own|whole", "critical values of the own age group or the whole sample (default own)",
     [](ReportArguments& a, const char* v) {
         return choose(kSignificances, v, a.options.discrepancy.significanceGroup);
     }},
    {"--grayscale", nullptr, "draw the graphs in black, for a printer without colours",
     [](ReportArguments& a, const char*) { return a.options.monochrome = true; }},
};

void printReportUsage(FILE* out)
{
    std::fprintf(out, "usage: vendrox-admin [--db FILE] report --id N --pdf FILE [OPTIONS]\n\n"
                      "Writes the stored test N as the eight-sheet printed report.\n\noptions:\n");
    for (const OptionSpec& option : kOptions) {
        std::string name = option.name;
        if (option.valueName)
            name += std::string(" ") + option.valueName;
        std::fprintf(out, "  %-25s %s\n", name.c_str(), option.help);
    }
}

// false on a usage error (already reported).
bool parseReportArguments(const Arguments& args, ReportArguments& parsed)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const OptionSpec* found = nullptr;
        for (const OptionSpec& option : kOptions) {
            if (args[i] == option.name)
                found = &option;
        }
        if (!found) {
            std::fprintf(stderr, "vendrox-admin report: unknown argument '%s'\n", args[i].c_str());
            return false;
        }
        const char* value = nullptr;
        if (found->valueName) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "vendrox-admin report: %s needs a value (%s)\n", found->name, found->valueName);
                return false;
            }
            value = args[++i].c_str();
        }
        if (!found->apply(parsed, value)) {
            std::fprintf(stderr, "vendrox-admin report: %s: '%s' is not one of %s\n", found->name, value,
                         found->valueName);
            return false;
        }
    }
    if (!parsed.id || parsed.pdfPath.empty()) {
        std::fprintf(stderr, "vendrox-admin report: --id and --pdf are required\n");
        return false;
    }
    return true;
}

// The report's faces come with the system's fonts; should the platform's font list lack them, they are taken
// from the font folder directly.
void ensureReportFonts()
{
    if (QFontDatabase::families().contains(QStringLiteral("Liberation Serif")))
        return;
    for (const char* folder : {"/usr/share/fonts/truetype/liberation", "/usr/share/fonts/truetype/liberation2"}) {
        const QDir dir(QString::fromLatin1(folder));
        for (const QString& name : dir.entryList({QStringLiteral("*.ttf")}, QDir::Files))
            QFontDatabase::addApplicationFont(dir.filePath(name));
    }
}

} // namespace

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv)
{
    // The command is the first argument that is not a global option.
    int i = 1;
    while (i < argc && std::strncmp(argv[i], "--", 2) == 0)
        i += std::strcmp(argv[i], "--db") == 0 ? 2 : 1;
    if (i >= argc || std::strcmp(argv[i], kReportCommand) != 0)
        return std::make_unique<QCoreApplication>(argc, argv);

    // Drawing needs a GUI application; the offscreen platform needs no display. The arguments handed to Qt
    // must outlive the application.
    static std::vector<char*> qtArgs;
    static char platform[] = "-platform";
    static char offscreen[] = "offscreen";
    qtArgs.assign(argv, argv + argc);
    qtArgs.push_back(platform);
    qtArgs.push_back(offscreen);
    qtArgs.push_back(nullptr);
    static int qtArgc = 0;
    qtArgc = argc + 2;
    return std::make_unique<QGuiApplication>(qtArgc, qtArgs.data());
}

int runReport(const Context& context, const Arguments& args)
{
    if (args.size() == 1 && args[0] == "--help") {
        printReportUsage(stdout);
        return 0;
    }
    ReportArguments parsed;
    if (!parseReportArguments(args, parsed)) {
        printReportUsage(stderr);
        return 2;
    }
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "vendrox-admin report: no graphics application\n");
        return 1;
    }
    ensureReportFonts();

    // The database the program would open, unless --db names a file.
    const ConnectionSettings connection = commandConnection(context);
    Database db(context.messenger);
    if (!db.OpenDatabase(connection) || !OpenAccessLog(db))
        return 1;

    // An unknown number or a person without raw scores is reported by the store.
    TestRecord record;
    TestStore store(db);
    if (!store.loadTest(*parsed.id, record))
        return 1;
    // Logged before the report is written; without its row there is no report.
    if (!WriteAccessLog(db, AccessAction::TestPdf, record.personal.ID))
        return 1;
    CachedNormSource norms(db);
    if (!norms.load())
        return 1;
    if (parsed.groupKey)
        ScoreTestAgainstGroup(record, *parsed.groupKey, norms, context.messenger);
    else
        ScoreTest(record, norms, context.messenger);

    ReportOptions options = parsed.options;
    options.ageGroupLabel = ageGroupLabelForKey(record.scores.AgeGroupKey);
    options.demoNorms = hasDemoNorms(db);
    ReportSnapshot snapshot = makeReportSnapshot(record, options);
    computeDiscrepancyRows(snapshot, norms);

    const QString path = QString::fromStdString(parsed.pdfPath);
    QString error;
    const PrintOutcome outcome = writeReportPdf(path, snapshot, reportPdfLayout(), nullptr, &error);
    if (outcome != PrintOutcome::Printed) {
        context.messenger.warn(loadString(StrPdfNotWritten).arg(path, error).toStdString());
        return 1;
    }
    return 0;
}

} // namespace vendrox::admin
