// Files that hold health data: created readable by their owner alone, and a warning when others can read one.
#pragma once

#include <string>

namespace vendrox {

// Creates a new empty file with mode 0600 (an empty file is a valid SQLite database). Refuses a path that exists,
// including a symbolic link, so that nothing already there is opened, followed or widened. On failure fills error
// with a message naming the path and returns false.
bool createOwnerOnlyFile(const std::string& path, std::string& error);

// A warning naming the file when its group or others may read or write it; empty when only the owner may (or when
// the file cannot be examined).
std::string othersCanReadWarning(const std::string& path);

} // namespace vendrox
