// The timeouts a PostgreSQL connection string gets: the program's own for every one the string does not set itself.
#include <gtest/gtest.h>

#include "store/database.h"

namespace vendrox {
namespace {

TEST(ServerTimeouts, ThePostgresqlDriverGetsThemAndEveryOtherStringStaysAsItWas)
{
    const std::string all = "connect_timeout=10 keepalives=1 keepalives_idle=10 keepalives_interval=5 "
                            "keepalives_count=3 tcp_user_timeout=25000";
    const struct
    {
        std::string connection;
        std::string expected;
    } cases[] = {
        {"DSN=clinic;UID=u", "DSN=clinic;UID=u"},
        {"DRIVER=SQLite3;DATABASE=/tmp/x.db;", "DRIVER=SQLite3;DATABASE=/tmp/x.db;"},
        {"DRIVER={PostgreSQL ANSI};Servername=db;Database=vendrox;",
         "DRIVER={PostgreSQL ANSI};Servername=db;Database=vendrox;pqopt={" + all + "};"},
        // A password with a ';' inside its braces stays one attribute.
        {"Driver={PostgreSQL Unicode};PWD={a;b}}c}", "Driver={PostgreSQL Unicode};PWD={a;b}}c};pqopt={" + all + "};"},
        // The string's own libpq options win, and the driver's own keepalive keys are not set twice.
        {"DRIVER={PostgreSQL ANSI};pqopt={connect_timeout=3 sslcompression=0};Database=d",
         "DRIVER={PostgreSQL ANSI};Database=d;pqopt={keepalives=1 keepalives_idle=10 keepalives_interval=5 "
         "keepalives_count=3 tcp_user_timeout=25000 connect_timeout=3 sslcompression=0};"},
        {"DRIVER=/usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so;KeepaliveTime=30;KeepaliveInterval=2",
         "DRIVER=/usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so;KeepaliveTime=30;KeepaliveInterval=2;pqopt={"
         "connect_timeout=10 keepalives=1 keepalives_count=3 tcp_user_timeout=25000};"},
        {"DRIVER={PostgreSQL ANSI};pqopt={connect_timeout = 5 keepalives=0 keepalives_idle=1 keepalives_interval=1 "
         "keepalives_count=1 tcp_user_timeout=0}",
         "DRIVER={PostgreSQL ANSI};pqopt={connect_timeout = 5 keepalives=0 keepalives_idle=1 keepalives_interval=1 "
         "keepalives_count=1 tcp_user_timeout=0}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withServerTimeouts(c.connection), c.expected) << c.connection;
}

} // namespace
} // namespace vendrox
