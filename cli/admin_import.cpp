// vendrox-admin import-mdb: a practice's data from the Win32 program's Access database into a new database.
#include <cstdio>
#include <string>

#include "cli/admin_commands.h"
#include "records/mdb_import.h"

namespace vendrox::admin {

namespace {

void usage()
{
    std::fprintf(stderr, "bruk: vendrox-admin import-mdb [--dry-run] [--mdbtools MAPPE] GAMMEL.mdb [NY.db]\n"
                         "Leser den gamle filen med mdbtools (pakken mdbtools) og skriver en ny database: NY.db, som\n"
                         "ikke må finnes, eller uten NY.db databasen innstillingene peker på (også en server), som\n"
                         "ikke må ha programmets tabeller; alt skrives i én transaksjon. --dry-run leser og\n"
                         "kontrollerer alt og skriver ingenting. --mdbtools MAPPE kjører mdb-tables, mdb-schema og\n"
                         "mdb-export fra MAPPE i stedet for fra PATH.\n");
}

} // namespace

int runImportMdb(const Context& context, const Arguments& args)
{
    MdbImportOptions options;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--dry-run") {
            options.dryRun = true;
        } else if (args[i] == "--mdbtools" && i + 1 < args.size()) {
            options.toolsFolder = args[++i];
        } else if (args[i].starts_with("--")) {
            usage();
            return 2;
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.empty() || files.size() > 2) {
        usage();
        return 2;
    }
    options.sourcePath = files[0];
    if (files.size() == 2)
        options.targetPath = files[1];
    else
        options.targetDatabase = commandConnection(context);

    MdbImportReport report;
    if (!ImportMdb(options, context.messenger, report))
        return 1;

    std::printf("%-14s %10s %10s\n", "Tabell", "Gammel", options.dryRun ? "Ny (prøve)" : "Ny");
    for (const MdbTableCount& count : report.counts) {
        if (count.inOldFile)
            std::printf("%-14s %10ld %10ld\n", count.table.c_str(), count.oldRows, count.newRows);
        else
            std::printf("%-14s %10s %10ld\n", count.table.c_str(), "mangler", count.newRows);
    }
    for (const std::string& note : report.notes)
        std::printf("Merk: %s\n", note.c_str());
    if (options.dryRun)
        std::printf("Prøvekjøring: alt ble lest og kontrollert, ingenting ble skrevet.\n");
    else
        std::printf("Importert til %s.\n", options.targetDatabase
                                                ? Database::describeConnection(*options.targetDatabase).c_str()
                                                : options.targetPath.c_str());
    return 0;
}

} // namespace vendrox::admin
