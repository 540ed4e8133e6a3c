// Where the program works when no folder is given: the folder it was started in when that holds the database file
// (started from a terminal there), otherwise the data folder (default ~/Vendrox, created owner-only; the settings
// file's DataFolder can name another). Started from the desktop menu, the program thus never works in whatever
// folder the menu happened to start it in.
#pragma once

#include <QString>

#include <string>

#include "support/messenger.h"

namespace vendrox {

// The data folder named by the settings file, or ~/Vendrox.
QString dataFolderPath();

struct WorkingFolder
{
    QString path;
    bool databaseFound = false; // the database file is there (or the settings name another database)
    std::string error;          // the data folder could not be created
};

// Finds the working folder for a program started in startFolder, creating the data folder (owner-only) when it
// is the choice and does not exist yet.
WorkingFolder findWorkingFolder(const QString& startFolder);

// The same for start-up: false, after telling the user why (no database anywhere: the commands that create one),
// when the program cannot go on.
bool chooseWorkingFolder(const QString& startFolder, Messenger& messenger, QString& folder);

// The message of a first start with no database anywhere: the commands that create one in folder.
std::string noDatabaseMessage(const QString& folder);

} // namespace vendrox
