#include "support/process_hardening.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace vendrox {

bool disableCoreDumps()
{
    // Not dumpable also keeps other processes of the same user from attaching to read our memory.
    const bool notDumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    struct rlimit none
    {
    };
    none.rlim_cur = 0;
    none.rlim_max = 0;
    const bool noCore = ::setrlimit(RLIMIT_CORE, &none) == 0;
    return notDumpable && noCore;
}

} // namespace vendrox
