// Halting and resuming the PostgreSQL cluster a test runs on (VENDROX_TEST_PG_SOCKET names its folder), for the tests
// of a lost server; they run on a cluster of their own, so that the other tests' cluster stays up.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

#include <cstdlib>

namespace vendrox::testing {

inline void testServer(const char* command)
{
    const char* folder = std::getenv("VENDROX_TEST_PG_SOCKET");
    ASSERT_TRUE(folder && *folder) << "no test cluster";
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("bash"), {QStringLiteral(VENDROX_TEST_POSTGRES_SCRIPT), QString::fromLatin1(command),
                                          QString::fromLocal8Bit(folder)});
    ASSERT_TRUE(script.waitForFinished(90000)) << command;
    ASSERT_EQ(script.exitCode(), 0) << command << ": " << script.readAll().toStdString();
}

// The server stopped, every connection ended, for the scope, and running again at its end whatever the test did.
class ServerHalted
{
public:
    ServerHalted() { testServer("halt"); }
    ~ServerHalted() { resume(); }
    ServerHalted(const ServerHalted&) = delete;
    ServerHalted& operator=(const ServerHalted&) = delete;
    void resume()
    {
        if (m_halted)
            testServer("resume");
        m_halted = false;
    }

private:
    bool m_halted = true;
};

} // namespace vendrox::testing
