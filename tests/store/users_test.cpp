#include <gtest/gtest.h>

#include "store/users.h"
#include "support/test_database.h"

namespace vendrox {
namespace {

class UsersTest : public ::testing::Test
{
protected:
    std::string storedPassword(const std::string& user)
    {
        Statement stmt(db);
        std::string value;
        EXPECT_TRUE(stmt.prepare("SELECT PASSWORD FROM SEC WHERE USERID = ?") && stmt.bindText(1, user) &&
                    stmt.execute());
        EXPECT_EQ(stmt.fetch(), FetchResult::Row);
        EXPECT_TRUE(stmt.getText(1, value));
        return value;
    }

    testing::TestDatabase fixture;
    Database& db = fixture.db();
    RecordingMessenger& messenger = fixture.messenger();
};

TEST_F(UsersTest, HashedPasswordIsCheckedExactly)
{
    ASSERT_TRUE(AddUser(db, "kari", "Hemmelig"));
    const std::string stored = storedPassword("kari");
    EXPECT_TRUE(stored.starts_with("$argon2id$")) << stored;
    EXPECT_EQ(stored.find("Hemmelig"), std::string::npos);

    struct Case
    {
        const char* user;
        const char* password;
        int expected;
    };
    const Case cases[] = {
        {"kari", "Hemmelig", kUserAccepted},       {"kari", "hemmelig", kUserWrongPassword}, // letter case counts
        {"kari", "Hemmelig ", kUserWrongPassword}, {"kari", "", kUserWrongPassword},
        {"Kari", "Hemmelig", kUserUnknown}, // so it does in names
        {"per", "Hemmelig", kUserUnknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckUserPassword(db, c.user, c.password), c.expected) << c.user << " / " << c.password;
    EXPECT_TRUE(messenger.empty());
    EXPECT_EQ(storedPassword("kari"), stored); // a hashed entry is left alone
}

TEST_F(UsersTest, EmptyOrAbsentStoredPasswordIsNeverAccepted)
{
    fixture.exec("INSERT INTO SEC (USERID, PASSWORD) VALUES ('tom', '')");
    fixture.exec("INSERT INTO SEC (USERID, PASSWORD) VALUES ('null', NULL)");
    EXPECT_EQ(CheckUserPassword(db, "tom", ""), kUserWrongPassword);
    EXPECT_EQ(CheckUserPassword(db, "tom", "abc"), kUserWrongPassword);
    EXPECT_EQ(CheckUserPassword(db, "null", ""), kUserWrongPassword);
    EXPECT_EQ(CheckUserPassword(db, "null", "abc"), kUserWrongPassword);
}

TEST_F(UsersTest, OldPlainPasswordIsAcceptedOnceThenStoredHashed)
{
    fixture.exec("INSERT INTO SEC (USERID, PASSWORD) VALUES ('ola', 'Sol123')");
    EXPECT_EQ(CheckUserPassword(db, "ola", "sol123"), kUserWrongPassword);
    EXPECT_EQ(storedPassword("ola"), "Sol123"); // a refused attempt changes nothing
    EXPECT_EQ(CheckUserPassword(db, "ola", "Sol12"), kUserWrongPassword);

    EXPECT_EQ(CheckUserPassword(db, "ola", "Sol123"), kUserAccepted);
    const std::string stored = storedPassword("ola");
    EXPECT_TRUE(IsHashedPassword(stored)) << stored;
    EXPECT_EQ(CheckUserPassword(db, "ola", "Sol123"), kUserAccepted);
    EXPECT_EQ(CheckUserPassword(db, "ola", "sol123"), kUserWrongPassword);
    EXPECT_TRUE(messenger.empty());
}

TEST_F(UsersTest, PlainEntryThatLooksLikeNothingSpecialIsStillPlain)
{
    // A plain password starting with '$' but not in the hashed form is compared as text.
    fixture.exec("INSERT INTO SEC (USERID, PASSWORD) VALUES ('dollar', '$argon2')");
    EXPECT_EQ(CheckUserPassword(db, "dollar", "$argon2"), kUserAccepted);
}

TEST_F(UsersTest, ApostrophesAreOrdinaryCharacters)
{
    ASSERT_TRUE(AddUser(db, "o'neil", "it's'ok"));
    EXPECT_EQ(CheckUserPassword(db, "o'neil", "it's'ok"), kUserAccepted);
    EXPECT_EQ(CheckUserPassword(db, "o'neil' OR '1'='1", "x"), kUserUnknown);
    EXPECT_EQ(CheckUserPassword(db, "o'neil", "' OR '1'='1"), kUserWrongPassword);
    ASSERT_EQ(ChangeUserPassword(db, "o'neil", "ny'e"), 1);
    EXPECT_EQ(CheckUserPassword(db, "o'neil", "ny'e"), kUserAccepted);
    EXPECT_EQ(CheckUserPassword(db, "o'neil", "it's'ok"), kUserWrongPassword);
}

TEST_F(UsersTest, ChangeTouchesOnlyThatUser)
{
    ASSERT_TRUE(AddUser(db, "anne", "gammel"));
    ASSERT_TRUE(AddUser(db, "bjørn", "gammel"));
    ASSERT_EQ(ChangeUserPassword(db, "anne", "nytt"), 1);
    EXPECT_EQ(CheckUserPassword(db, "anne", "nytt"), kUserAccepted);
    EXPECT_EQ(CheckUserPassword(db, "anne", "gammel"), kUserWrongPassword);
    EXPECT_EQ(CheckUserPassword(db, "bjørn", "gammel"), kUserAccepted);

    EXPECT_EQ(ChangeUserPassword(db, "ingen", "nytt"), 0);
    ASSERT_EQ(messenger.messages().size(), 1u);
    EXPECT_NE(messenger.messages()[0].text.find("ingen"), std::string::npos);
}

TEST_F(UsersTest, AddListRemove)
{
    ASSERT_TRUE(AddUser(db, "per", "abc"));
    ASSERT_TRUE(AddUser(db, "anne", "abc"));
    EXPECT_FALSE(AddUser(db, "per", "xyz"));
    EXPECT_EQ(messenger.messages().size(), 1u);
    EXPECT_EQ(CheckUserPassword(db, "per", "abc"), kUserAccepted);

    std::vector<std::string> users;
    ASSERT_TRUE(ListUsers(db, users));
    EXPECT_EQ(users, (std::vector<std::string>{"anne", "per"}));

    EXPECT_TRUE(RemoveUser(db, "per"));
    EXPECT_FALSE(RemoveUser(db, "per"));
    EXPECT_EQ(messenger.messages().size(), 2u);
    EXPECT_EQ(CheckUserPassword(db, "per", "abc"), kUserUnknown);
    ASSERT_TRUE(ListUsers(db, users));
    EXPECT_EQ(users, (std::vector<std::string>{"anne"}));
}

TEST_F(UsersTest, DatabaseErrorIsReportedAsSuch)
{
    fixture.exec("DROP TABLE SEC");
    EXPECT_EQ(CheckUserPassword(db, "per", "abc"), kUserDatabaseError);
    EXPECT_EQ(messenger.messages().size(), 1u);
    EXPECT_EQ(ChangeUserPassword(db, "per", "abc"), 0);
    EXPECT_EQ(messenger.messages().size(), 2u);
}

TEST_F(UsersTest, HashOfExcessiveCostIsRefusedWithoutVerifying)
{
    ASSERT_TRUE(AddUser(db, "kari", "Hemmelig"));
    const std::string written = storedPassword("kari");
    ASSERT_TRUE(HashCostAcceptable(written)) << written;
    const size_t params = written.find("$m=");
    ASSERT_NE(params, std::string::npos) << written;
    const size_t salt = written.find('$', params + 1);
    const std::string head = written.substr(0, params + 1);
    const std::string tail = written.substr(salt);

    struct Case
    {
        const char* params;
        bool acceptable;
    };
    const Case cases[] = {
        {"m=65536,t=2,p=1", true},    {"m=262144,t=8,p=1", true}, {"m=262145,t=2,p=1", false},
        {"m=4194304,t=2,p=1", false}, {"m=65536,t=9,p=1", false}, {"m=65536,t=4294967295,p=1", false},
        {"m=65536,t=2,p=5", false},   {"m=0,t=2,p=1", false},     {"m=abc,t=2,p=1", false},
        {"t=2,p=1", false},           {"m=65536,t=2", false},     {"m=99999999999999999999,t=2,p=1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        const std::string stored = head + c.params + tail;
        EXPECT_EQ(HashCostAcceptable(stored), c.acceptable);
        if (c.acceptable)
            continue;
        // The logon refuses it at once with a message, instead of freezing.
        Statement update(db);
        ASSERT_TRUE(update.prepare("UPDATE SEC SET PASSWORD = ? WHERE USERID = ?") && update.bindText(1, stored, 255) &&
                    update.bindText(2, "kari") && update.execute());
        messenger.clear();
        EXPECT_EQ(CheckUserPassword(db, "kari", "Hemmelig"), kUserDatabaseError);
        ASSERT_EQ(messenger.messages().size(), 1u);
        EXPECT_NE(messenger.messages()[0].text.find("kari"), std::string::npos);
    }
}

TEST(Users, WipeSecretClearsTheWholeBuffer)
{
    for (size_t length : {size_t{3}, size_t{15}, size_t{40}, size_t{300}}) {
        SCOPED_TRACE(length);
        std::string secret(length, 'S');
        secret.resize(length / 2); // the tail of the longer text still sits in the buffer
        const char* buffer = secret.data();
        const size_t capacity = secret.capacity();
        {
            WipeOnExit wipe(secret);
        }
        EXPECT_TRUE(secret.empty());
        ASSERT_EQ(secret.data(), buffer);
        EXPECT_EQ(std::string(buffer, capacity).find('S'), std::string::npos);
    }
}

} // namespace
} // namespace vendrox
