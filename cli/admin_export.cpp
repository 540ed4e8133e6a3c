// vendrox-admin export: the program's data export from the command line, the same file from the same database.
#include <unistd.h>

#include <QDir>

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/admin_commands.h"
#include "records/data_export.h"
#include "store/access_log.h"
#include "store/log_protection.h"
#include "store/settings.h"

namespace vendrox::admin {

namespace {

void usage(FILE* out)
{
    std::fprintf(out, "usage: vendrox-admin [--db FILE] export [--entries LIST] [--utf8] FILE\n\n"
                      "Writes every stored test that has raw scores to FILE as the program's data export does:\n"
                      "tab-separated, code page 1252 with CRLF (UTF-8 with LF with --utf8), readable by its owner\n"
                      "only. FILE is replaced only when the export is complete. Without --db the database is the\n"
                      "program's (its settings, else Vendrox.db in the working folder).\n\n"
                      "LIST: entry numbers and ranges, for example 0-13,19 (default: all twenty):\n");
    for (int entry = 0; entry < kExportEntryCount; ++entry)
        std::fprintf(out, "  %2d  %s\n", entry, kExportEntryTexts[entry]);
}

bool parseNumber(std::string_view text, int& value)
{
    if (text.empty() || text.size() > 2)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value < kExportEntryCount;
}

// "0-13,19": entry numbers and ranges; false for anything else.
bool parseEntries(std::string_view list, ExportSelection& selection)
{
    selection.reset();
    if (list.empty())
        return false;
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string_view::npos)
            comma = list.size();
        const std::string_view item = list.substr(start, comma - start);
        const size_t dash = item.find('-');
        int first = 0;
        int last = 0;
        if (dash == std::string_view::npos) {
            if (!parseNumber(item, first))
                return false;
            last = first;
        } else if (!parseNumber(item.substr(0, dash), first) || !parseNumber(item.substr(dash + 1), last) ||
                   first > last) {
            return false;
        }
        for (int entry = first; entry <= last; ++entry)
            selection.set(static_cast<size_t>(entry));
        start = comma + 1;
    }
    return true;
}

volatile std::sig_atomic_t g_interrupted = 0;

void interrupt(int)
{
    g_interrupted = 1;
}

// Ctrl-C or a termination request cancels the export, so that the file is left as it was.
class InterruptCancels : public ExportProgress
{
public:
    InterruptCancels()
    {
        struct sigaction action
        {
        };
        action.sa_handler = interrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &m_previousInt);
        sigaction(SIGTERM, &action, &m_previousTerm);
    }
    ~InterruptCancels() override
    {
        sigaction(SIGINT, &m_previousInt, nullptr);
        sigaction(SIGTERM, &m_previousTerm, nullptr);
    }
    InterruptCancels(const InterruptCancels&) = delete;
    InterruptCancels& operator=(const InterruptCancels&) = delete;

    bool advance(int, int) override { return g_interrupted == 0; }

private:
    struct sigaction m_previousInt
    {
    };
    struct sigaction m_previousTerm
    {
    };
};

} // namespace

int runExport(const Context& context, const Arguments& args)
{
    DataExportOptions options;
    options.selection = allExportEntries();
    std::string path;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help") {
            usage(stdout);
            return 0;
        } else if (arg == "--utf8") {
            options.encoding = ExportEncoding::Utf8Lf;
        } else if (arg == "--entries") {
            if (i + 1 >= args.size() || !parseEntries(args[i + 1], options.selection)) {
                std::fprintf(stderr,
                             "vendrox-admin: --entries takes entry numbers 0 to %d and ranges, for "
                             "example 0-13,19\n",
                             kExportEntryCount - 1);
                return 2;
            }
            ++i;
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "vendrox-admin: unknown export option '%s'\n", arg.c_str());
            usage(stderr);
            return 2;
        } else if (!path.empty()) {
            std::fprintf(stderr, "vendrox-admin: export writes one FILE\n");
            return 2;
        } else {
            path = arg;
        }
    }
    if (path.empty() || path == "-") {
        usage(stderr);
        return 2;
    }

    const ConnectionSettings connection = commandConnection(context);
    Database db(context.messenger);
    if (!db.OpenDatabase(connection) || !OpenAccessLog(db))
        return 1;

    DataExportResult result;
    {
        InterruptCancels interrupts;
        result = WriteExport(db, path, options, &interrupts);
    }
    if (result.status != DataExportStatus::Written) {
        if (result.status == DataExportStatus::FileError)
            std::fprintf(stderr, "vendrox-admin: cannot write %s: %s\n", path.c_str(), result.fileError.c_str());
        else
            context.messenger.warn(dataExportFailureText(result));
        return 1;
    }
    if (const std::string summary = scoringSummaryText(result.scoringNotes); !summary.empty())
        context.messenger.warn(summary);
    std::printf("vendrox-admin: exported %d tests to %s\n", result.tests, path.c_str());
    return 0;
}

} // namespace vendrox::admin
