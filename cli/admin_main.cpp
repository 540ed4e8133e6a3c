// vendrox-admin: creates databases and manages what the program itself does not.
#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstring>
#include <string>

#include "cli/admin_commands.h"
#include "store/settings.h"
#include "support/process_hardening.h"

namespace {

using vendrox::admin::Arguments;
using vendrox::admin::Context;

struct Command
{
    const char* name;
    const char* usage;
    const char* summary;
    int (*run)(const Context&, const Arguments&);
};

const Command kCommands[] = {
    {"init", "init [FILE]", "create an empty database with every table", vendrox::admin::runInit},
    {"demo", "demo [FILE]", "create a new database with synthetic demo norms", vendrox::admin::runDemo},
    {"user", "user add|passwd|remove NAME", "add or remove a user, or set a password (user list: list them)",
     vendrox::admin::runUser},
    {"export", "export [--entries LIST] FILE", "write every stored test to a tab-separated file (export --help)",
     vendrox::admin::runExport},
    {"import-mdb", "import-mdb OLD.mdb [NEW.db]", "bring a practice's data from the old Access database",
     vendrox::admin::runImportMdb},
    {"report", "report --id N --pdf FILE", "write a stored test's printed report as PDF", vendrox::admin::runReport},
    {"backup", "backup TARGET [--encrypt]", "copy the database to TARGET (backup --help)", vendrox::admin::runBackup},
    {"restore", "restore BACKUP NEW.db", "open an encrypted backup into a new database", vendrox::admin::runRestore},
    {"log", "log [--person N] [--user U]", "print the access log (log --help)", vendrox::admin::runLog},
    {"grant", "grant ROLE", "give the program's server role what it needs, and no more", vendrox::admin::runGrant},
};

void printUsage(FILE* out)
{
    std::fprintf(out, "usage: vendrox-admin [--db FILE] COMMAND [ARGS]\n\ncommands:\n");
    for (const Command& c : kCommands)
        std::fprintf(out, "  %-28s %s\n", c.usage, c.summary);
    std::fprintf(out,
                 "\n--db FILE names a SQLite database file. Without it, and for init and demo without FILE, the\n"
                 "database is the one the settings file %s names (default: Vendrox.db in the\n"
                 "working folder), as for the program.\n",
                 vendrox::settingsFilePath().c_str());
}

} // namespace

namespace vendrox::admin {

ConnectionSettings commandConnection(const Context& context)
{
    std::string warning;
    ConnectionSettings connection = readConnectionSettings(QDir::currentPath().toStdString(), &warning);
    if (!warning.empty())
        context.messenger.warn(warning);
    if (context.databaseGiven) {
        const std::string driver = connection.sqliteDriver;
        connection = ConnectionSettings::forSqliteFile(context.databasePath);
        connection.sqliteDriver = driver;
    }
    return connection;
}

} // namespace vendrox::admin

int main(int argc, char** argv)
{
    vendrox::disableCoreDumps(); // memory holds passwords and person data
    const auto app = vendrox::admin::makeApplication(argc, argv);
    vendrox::StderrMessenger messenger("vendrox-admin: ");

    std::string databasePath = QDir::current().filePath(QStringLiteral("Vendrox.db")).toStdString();
    bool databaseGiven = false;
    int i = 1;
    while (i < argc && std::strncmp(argv[i], "--", 2) == 0) {
        if (std::strcmp(argv[i], "--db") == 0 && i + 1 < argc) {
            databasePath = argv[i + 1];
            databaseGiven = true;
            i += 2;
        } else if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("vendrox-admin %s\n", VENDROX_VERSION);
            return 0;
        } else if (std::strcmp(argv[i], "--help") == 0) {
            printUsage(stdout);
            return 0;
        } else {
            break;
        }
    }
    if (i >= argc) {
        printUsage(stderr);
        return 2;
    }
    const std::string name = argv[i++];
    if (name == "help") {
        printUsage(stdout);
        return 0;
    }
    Arguments args(argv + i, argv + argc);
    for (const Command& c : kCommands) {
        if (name == c.name) {
            Context context{databasePath, databaseGiven, messenger};
            return c.run(context, args);
        }
    }
    std::fprintf(stderr, "vendrox-admin: unknown command '%s'\n", name.c_str());
    printUsage(stderr);
    return 2;
}
