// Process-wide protection of what the program holds in memory (passwords, person data).
#pragma once

namespace vendrox {

// Switches core dumps off for this process (not dumpable, core size limit 0), so that a crash leaves no copy of
// its memory on disk. Call first thing in main. Returns false when either switch failed.
bool disableCoreDumps();

} // namespace vendrox
