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

} // namespace
} // namespace vendrox
