// vendrox-admin: each command is its own small unit over the program's libraries.
#pragma once

#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>

#include "store/settings.h"
#include "support/messenger.h"

namespace vendrox::admin {

struct Context
{
    std::string databasePath;   // --db FILE, else Vendrox.db in the working folder
    bool databaseGiven = false; // whether --db named it
    Messenger& messenger;
};

using Arguments = std::vector<std::string>;

// The database a command works on: the one the program would open (from the settings), or the file --db names.
// A warning about the settings file goes to the messenger.
ConnectionSettings commandConnection(const Context& context);

// Exit status: 0 success, 1 failure, 2 usage error.
int runInit(const Context& context, const Arguments& args);
int runDemo(const Context& context, const Arguments& args);
int runUser(const Context& context, const Arguments& args);
int runExport(const Context& context, const Arguments& args);
int runImportMdb(const Context& context, const Arguments& args);
int runBackup(const Context& context, const Arguments& args);
int runReport(const Context& context, const Arguments& args);
int runRestore(const Context& context, const Arguments& args);
int runLog(const Context& context, const Arguments& args);
int runGrant(const Context& context, const Arguments& args);

// A GUI application on the offscreen platform for the commands that draw (report), a core application otherwise.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv);

} // namespace vendrox::admin
