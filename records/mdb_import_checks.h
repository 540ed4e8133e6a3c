// What the import refuses before it writes a row: a source it cannot read, a target that is there already (a file,
// or a settings' database with the program's tables), an Access file that is not the old program's database, and a
// column whose type cannot become the new column's. Each returns the message, or an empty text when all is well.
#pragma once

#include <string>
#include <vector>

#include "records/mdb_import.h"
#include "records/mdb_import_tables.h"
#include "records/mdb_reader.h"
#include "support/messenger.h"

namespace vendrox::mdbimport {

// What every message of an import that stops ends with.
inline constexpr const char* kNothingImported = " Ingenting ble importert.";

// Why the import cannot begin with these files. Opening the settings' database to look at it shows the driver's
// message through messenger when that fails.
std::string refusalBeforeReading(const MdbImportOptions& options, Messenger& messenger);
// Why the file is not the old program's database: it holds none of the tables of specs (the file's tables listed).
std::string notTheOldProgramsFile(const std::string& sourcePath, const std::vector<std::string>& tables,
                                  const std::vector<TableSpec>& specs);
// Why a column of spec that the old file describes has a type of another kind than the new column's.
std::string columnTypeRefusal(const TableSpec& spec, const std::vector<MdbColumn>& columns);

} // namespace vendrox::mdbimport
