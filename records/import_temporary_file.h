// The temporary database file an import writes before it becomes the target: removed on failure, and by Ctrl-C.
#pragma once

#include <signal.h>

#include <csignal>
#include <iterator>
#include <string>

namespace vendrox::mdbimport {

// Removes the temporary database and what SQLite may have left beside it.
void removeDatabaseFiles(const std::string& path);

// The temporary database of an import under way, removed by SIGINT or SIGTERM (Ctrl-C, a shutdown) before the
// process ends as the signal would end it. The handler uses only unlink and the paths laid out in advance.
class SignalCleanup
{
public:
    explicit SignalCleanup(const std::string& path);
    ~SignalCleanup();
    SignalCleanup(const SignalCleanup&) = delete;
    SignalCleanup& operator=(const SignalCleanup&) = delete;

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    static bool full(const std::string& path) { return path.size() + 9 < sizeof s_paths[0]; }
    static void onSignal(int signal);
    static inline char s_paths[4][4096] = {};
    static inline volatile std::sig_atomic_t s_armed = 0;
    struct sigaction m_previous[std::size(kSignals)] = {};
};

} // namespace vendrox::mdbimport
