// vendrox-admin: each command is its own small unit over the program's libraries.
#pragma once

#include <string>
#include <vector>

#include "support/messenger.h"

namespace vendrox::admin {

struct Context
{
    std::string databasePath;   // --db FILE, else Vendrox.db in the working folder
    bool databaseGiven = false; // whether --db named it
    Messenger& messenger;
};

using Arguments = std::vector<std::string>;

// Exit status: 0 success, 1 failure, 2 usage error.
int runInit(const Context& context, const Arguments& args);
int runDemo(const Context& context, const Arguments& args);
int runUser(const Context& context, const Arguments& args);
int runExport(const Context& context, const Arguments& args);
int runImportMdb(const Context& context, const Arguments& args);

} // namespace vendrox::admin
