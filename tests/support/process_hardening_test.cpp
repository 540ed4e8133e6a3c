// The program and its tools leave no core dump behind.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/process_hardening.h"

namespace vendrox {
namespace {

TEST(SupportProcessHardening, CoreDumpsAreSwitchedOff)
{
    // In a child, so that the test runner itself stays as it was.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int failures = 0;
        if (!disableCoreDumps())
            failures |= 1;
        if (::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0)
            failures |= 2;
        struct rlimit limit
        {
        };
        if (::getrlimit(RLIMIT_CORE, &limit) != 0 || limit.rlim_cur != 0 || limit.rlim_max != 0)
            failures |= 4;
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: call failed, 2: still dumpable, 4: core limit not 0";
}

} // namespace
} // namespace vendrox
