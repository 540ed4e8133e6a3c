// vendrox-admin grant ROLE: gives the role the workstations connect as what the program needs on a server, and no
// more; above all no way to change or remove access log rows.
#include <cstdio>

#include "cli/admin_commands.h"
#include "store/log_protection.h"

namespace vendrox::admin {

int runGrant(const Context& context, const Arguments& args)
{
    if (args.size() != 1 || args[0].starts_with("-")) {
        std::fprintf(stderr, "bruk: vendrox-admin grant ROLLE\n"
                             "Gir programmets rolle på serveren det programmet og vendrox-score trenger, og ikke mer:\n"
                             "lese normene, lese og skrive personer og råpoeng, endre passord og bare lese og legge\n"
                             "til rader i tilgangsloggen. Kjøres som administratorrollen som eier tabellene.\n");
        return 2;
    }
    Database db(context.messenger);
    Database::OpenOptions options;
    options.verifyTables = false;
    if (!db.OpenDatabase(commandConnection(context), options))
        return 1;
    std::vector<std::string> granted;
    if (!GrantProgramRole(db, args[0], granted))
        return 1;
    std::printf("Rollen %s har fått (og ikke noe mer på programmets tabeller):\n", args[0].c_str());
    for (const std::string& line : granted)
        std::printf("  %s\n", line.c_str());
    return 0;
}

} // namespace vendrox::admin
