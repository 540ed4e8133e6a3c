#include <cstdio>

#include "cli/admin_commands.h"

namespace vendrox::admin {

int runDemo(const Context&, const Arguments&)
{
    std::fprintf(stderr, "vendrox-admin: demo norms are not built yet\n");
    return 1;
}

} // namespace vendrox::admin
