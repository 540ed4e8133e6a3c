#include <cstdio>

#include "cli/admin_commands.h"
#include "store/schema.h"

namespace vendrox::admin {

int runInit(const Context& context, const Arguments& args)
{
    if (args.size() > 1) {
        std::fprintf(stderr, "usage: vendrox-admin init [FILE]\n");
        return 2;
    }
    if (args.size() == 1)
        return CreateDatabaseFile(args[0], context.messenger) ? 0 : 1;
    // Without FILE: the settings' database, a server one included.
    return CreateDatabase(commandConnection(context), context.messenger) ? 0 : 1;
}

} // namespace vendrox::admin
