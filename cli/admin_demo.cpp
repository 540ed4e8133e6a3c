#include <cstdio>

#include "cli/admin_commands.h"
#include "store/demo_norms.h"

namespace vendrox::admin {

// A new database with every table and the synthetic demo norms. Never touches a file that exists.
int runDemo(const Context& context, const Arguments& args)
{
    if (args.size() > 1) {
        std::fprintf(stderr, "usage: vendrox-admin demo [FILE]\n");
        return 2;
    }
    if (args.size() == 1) {
        if (!CreateDemoDatabase(args[0], context.messenger))
            return 1;
        std::printf("vendrox-admin: created %s with synthetic demo norms (not for clinical use)\n", args[0].c_str());
        return 0;
    }
    // Without FILE: the settings' database, a server one included.
    const ConnectionSettings connection = commandConnection(context);
    if (!CreateDemoDatabase(connection, context.messenger))
        return 1;
    std::printf("vendrox-admin: filled %s with synthetic demo norms (not for clinical use)\n",
                Database::describeConnection(connection).c_str());
    return 0;
}

} // namespace vendrox::admin
