/*
 * Runs the user functions against a test database and checks the code they return, the entry left
 * in SEC and the messages given. Users come in two ways: AddUser stores a hash, while rows
 * inserted by SQL hold a plain password, which CheckUserPassword replaces by a hash once it has
 * been accepted. A wrong password or an unknown name is an ordinary answer without a message,
 * whereas a database error or a hash of excessive cost is reported. The last test needs no
 * database and looks directly at the memory of a wiped string.
 */
#include <gtest/gtest.h>

#include "store/users.h"
#include "support/test_database.h"

namespace vendrox {
namespace {

// The users here are added at Argon2id's lowest cost: these tests are about the users, not the key derivation. The
// program's own cost is proven by TheProgramHashesAtItsOwnCost.
using testing::kCheapPasswordCost;
// ChangeUserPassword takes the action before the cost, so a test that wants the cheap cost has to
// pass the action too.
constexpr AccessAction kChange = AccessAction::PasswordChanged;

// The cost part of a stored hash ("m=65536,t=2,p=1" of "$argon2id$v=19$m=65536,t=2,p=1$salt$hash").
std::string costOf(const std::string& hash)
{
    size_t start = 0;
    // Finds the third '$', which stands before the cost. The first search starts at 0 and later
    // ones just past the last hit. In the example above the hits are 0, 9 and 14. The loop stops
    // at npos, because npos + 1 would wrap to 0 and start the search over.
    for (int dollars = 0; dollars < 3 && start != std::string::npos; ++dollars)
        start = hash.find('$', start + (dollars > 0 ? 1 : 0));
    // With fewer than three '$' the result is a text that equals no cost, so the comparison fails
    // and shows what was stored.
    if (start == std::string::npos)
        return "not a hash: " + hash;
    // In the example the next '$' is at 30, so 30 - 14 - 1 = 15 characters are taken, the length
    // of "m=65536,t=2,p=1".
    return hash.substr(start + 1, hash.find('$', start + 1) - start - 1);
}

class UsersTest : public ::testing::Test
{
protected:
    // Reads the entry past the user functions, to show what they really wrote. It uses EXPECT
    // because ASSERT works only in functions that return void.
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
    ASSERT_TRUE(AddUser(db, "kari", "Hemmelig", kCheapPasswordCost));
    const std::string stored = storedPassword("kari");
    EXPECT_TRUE(stored.starts_with("$argon2id$")) << stored;
    // The password itself may not appear anywhere in the stored entry.
    EXPECT_EQ(stored.find("Hemmelig"), std::string::npos);

    struct Case
    {
        const char* user;
        const char* password;
        int expected;
    };
    // A trailing blank counts as well, so nothing is trimmed before the comparison. An unknown
    // name and a wrong password have separate codes.
    const Case cases[] = {
        {"kari", "Hemmelig", kUserAccepted},       {"kari", "hemmelig", kUserWrongPassword}, // letter case counts
        {"kari", "Hemmelig ", kUserWrongPassword}, {"kari", "", kUserWrongPassword},
        {"Kari", "Hemmelig", kUserUnknown}, // so it does in names
        {"per", "Hemmelig", kUserUnknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckUserPassword(db, c.user, c.password, kCheapPasswordCost), c.expected)
            << c.user << " / " << c.password;
    EXPECT_TRUE(messenger.empty());
    EXPECT_EQ(storedPassword("kari"), stored); // a hashed entry is left alone
}

// Whatever cost these tests pass, every function hashes at the program's own cost (libsodium's interactive limits:
// two passes over 64 MiB) unless given another; a cost given is the one written.
TEST_F(UsersTest, TheProgramHashesAtItsOwnCost)
{
    // The m part counts KiB: 65536 of them are 64 MiB. The t part is the number of passes.
    const std::string programCost = "m=65536,t=2,p=1";
    std::string hashed;
    ASSERT_TRUE(HashPassword("Hemmelig", hashed));
    EXPECT_EQ(costOf(hashed), programCost);
    ASSERT_TRUE(AddUser(db, "kari", "Hemmelig"));
    EXPECT_EQ(costOf(storedPassword("kari")), programCost);
    ASSERT_EQ(ChangeUserPassword(db, "kari", "Nytt1"), 1);
    EXPECT_EQ(costOf(storedPassword("kari")), programCost);
    // An older plain entry, once accepted, and the hash a refusal of an unknown name is verified against.
    fixture.exec("INSERT INTO SEC (USERID, PASSWORD) VALUES ('ola', 'Sol123')");
    EXPECT_EQ(CheckUserPassword(db, "ola", "Sol123"), kUserAccepted);
    EXPECT_EQ(costOf(storedPassword("ola")), programCost);
    EXPECT_EQ(costOf(UnknownUserHash()), programCost);

    ASSERT_TRUE(AddUser(db, "per", "Hemmelig", kCheapPasswordCost));
    EXPECT_EQ(costOf(storedPassword("per")), "m=8,t=1,p=1");
    EXPECT_EQ(costOf(UnknownUserHash(kCheapPasswordCost)), "m=8,t=1,p=1");
    // Asked again after a call at the cheap cost, the function must still give a hash of the
    // program's cost, so the result has to follow the cost of each call.
    EXPECT_EQ(costOf(UnknownUserHash()), programCost);
    EXPECT_TRUE(messenger.empty());
}

// Compared simply as texts, an empty stored password would equal an empty typed one and let the
// user in. Both an empty entry and NULL must be refused, whatever is typed.
TEST_F(UsersTest, EmptyOrAbsentStoredPasswordIsNeverAccepted)
{
    fixture.exec("INSERT INTO SEC (USERID, PASSWORD) VALUES ('tom', '')");
    fixture.exec("INSERT INTO SEC (USERID, PASSWORD) VALUES ('null', NULL)");
    EXPECT_EQ(CheckUserPassword(db, "tom", "", kCheapPasswordCost), kUserWrongPassword);
    EXPECT_EQ(CheckUserPassword(db, "tom", "abc", kCheapPasswordCost), kUserWrongPassword);
    EXPECT_EQ(CheckUserPassword(db, "null", "", kCheapPasswordCost), kUserWrongPassword);
    EXPECT_EQ(CheckUserPassword(db, "null", "abc", kCheapPasswordCost), kUserWrongPassword);
}

TEST_F(UsersTest, OldPlainPasswordIsAcceptedOnceThenStoredHashed)
{
    fixture.exec("INSERT INTO SEC (USERID, PASSWORD) VALUES ('ola', 'Sol123')");
    EXPECT_EQ(CheckUserPassword(db, "ola", "sol123", kCheapPasswordCost), kUserWrongPassword);
    EXPECT_EQ(storedPassword("ola"), "Sol123"); // a refused attempt changes nothing
    // The beginning of the password is not enough, so plain entries are compared over their full
    // length.
    EXPECT_EQ(CheckUserPassword(db, "ola", "Sol12", kCheapPasswordCost), kUserWrongPassword);

    EXPECT_EQ(CheckUserPassword(db, "ola", "Sol123", kCheapPasswordCost), kUserAccepted);
    const std::string stored = storedPassword("ola");
    EXPECT_TRUE(IsHashedPassword(stored)) << stored;
    // The same password is now checked against the hash and no longer as plain text, and letter
    // case must still count.
    EXPECT_EQ(CheckUserPassword(db, "ola", "Sol123", kCheapPasswordCost), kUserAccepted);
    EXPECT_EQ(CheckUserPassword(db, "ola", "sol123", kCheapPasswordCost), kUserWrongPassword);
    EXPECT_TRUE(messenger.empty());
}

TEST_F(UsersTest, PlainEntryThatLooksLikeNothingSpecialIsStillPlain)
{
    // A plain password starting with '$' but not in the hashed form is compared as text.
    fixture.exec("INSERT INTO SEC (USERID, PASSWORD) VALUES ('dollar', '$argon2')");
    EXPECT_EQ(CheckUserPassword(db, "dollar", "$argon2", kCheapPasswordCost), kUserAccepted);
}

TEST_F(UsersTest, ApostrophesAreOrdinaryCharacters)
{
    ASSERT_TRUE(AddUser(db, "o'neil", "it's'ok", kCheapPasswordCost));
    EXPECT_EQ(CheckUserPassword(db, "o'neil", "it's'ok", kCheapPasswordCost), kUserAccepted);
    // Pasted into the SQL text, this name would turn the condition into one that is true for all
    // rows. Taken as a value it is just a name nobody has.
    EXPECT_EQ(CheckUserPassword(db, "o'neil' OR '1'='1", "x", kCheapPasswordCost), kUserUnknown);
    EXPECT_EQ(CheckUserPassword(db, "o'neil", "' OR '1'='1", kCheapPasswordCost), kUserWrongPassword);
    // The new password has an apostrophe too, so the update is covered as well as the insert and
    // the lookup.
    ASSERT_EQ(ChangeUserPassword(db, "o'neil", "ny'e", kChange, kCheapPasswordCost), 1);
    EXPECT_EQ(CheckUserPassword(db, "o'neil", "ny'e", kCheapPasswordCost), kUserAccepted);
    EXPECT_EQ(CheckUserPassword(db, "o'neil", "it's'ok", kCheapPasswordCost), kUserWrongPassword);
}

TEST_F(UsersTest, ChangeTouchesOnlyThatUser)
{
    ASSERT_TRUE(AddUser(db, "anne", "gammel", kCheapPasswordCost));
    // Both users start with the same password, so a change that reached more than the named user
    // would show up in the last check on the second one.
    ASSERT_TRUE(AddUser(db, "bjørn", "gammel", kCheapPasswordCost));
    ASSERT_EQ(ChangeUserPassword(db, "anne", "nytt", kChange, kCheapPasswordCost), 1);
    EXPECT_EQ(CheckUserPassword(db, "anne", "nytt", kCheapPasswordCost), kUserAccepted);
    EXPECT_EQ(CheckUserPassword(db, "anne", "gammel", kCheapPasswordCost), kUserWrongPassword);
    EXPECT_EQ(CheckUserPassword(db, "bjørn", "gammel", kCheapPasswordCost), kUserAccepted);

    // The result is the number of users changed. For an unknown name it is 0, with a message that
    // contains the name.
    EXPECT_EQ(ChangeUserPassword(db, "ingen", "nytt", kChange, kCheapPasswordCost), 0);
    ASSERT_EQ(messenger.messages().size(), 1u);
    EXPECT_NE(messenger.messages()[0].text.find("ingen"), std::string::npos);
}

TEST_F(UsersTest, AddListRemove)
{
    ASSERT_TRUE(AddUser(db, "per", "abc", kCheapPasswordCost));
    ASSERT_TRUE(AddUser(db, "anne", "abc", kCheapPasswordCost));
    // A name can be added once. The refused second attempt leaves the first password in force.
    EXPECT_FALSE(AddUser(db, "per", "xyz", kCheapPasswordCost));
    EXPECT_EQ(messenger.messages().size(), 1u);
    EXPECT_EQ(CheckUserPassword(db, "per", "abc", kCheapPasswordCost), kUserAccepted);

    std::vector<std::string> users;
    ASSERT_TRUE(ListUsers(db, users));
    // The users were added in the opposite order, so the list is sorted by name and not by time of
    // entry.
    EXPECT_EQ(users, (std::vector<std::string>{"anne", "per"}));

    EXPECT_TRUE(RemoveUser(db, "per"));
    // The user is already gone, so the second removal fails and adds a message of its own.
    EXPECT_FALSE(RemoveUser(db, "per"));
    EXPECT_EQ(messenger.messages().size(), 2u);
    EXPECT_EQ(CheckUserPassword(db, "per", "abc", kCheapPasswordCost), kUserUnknown);
    // The vector still holds both names from the first call. ListUsers has to replace its
    // contents, not append to them.
    ASSERT_TRUE(ListUsers(db, users));
    EXPECT_EQ(users, (std::vector<std::string>{"anne"}));
}

TEST_F(UsersTest, DatabaseErrorIsReportedAsSuch)
{
    fixture.exec("DROP TABLE SEC");
    // A missing table must not look like an unknown user, so it has its own code and gives a
    // message.
    EXPECT_EQ(CheckUserPassword(db, "per", "abc", kCheapPasswordCost), kUserDatabaseError);
    EXPECT_EQ(messenger.messages().size(), 1u);
    EXPECT_EQ(ChangeUserPassword(db, "per", "abc", kChange, kCheapPasswordCost), 0);
    EXPECT_EQ(messenger.messages().size(), 2u);
}

TEST_F(UsersTest, HashOfExcessiveCostIsRefusedWithoutVerifying)
{
    ASSERT_TRUE(AddUser(db, "kari", "Hemmelig", kCheapPasswordCost));
    const std::string written = storedPassword("kari");
    // The hash taken as the pattern must be acceptable itself. Otherwise the refusals below could
    // be due to something other than the cost put in.
    ASSERT_TRUE(HashCostAcceptable(written)) << written;
    // Cuts out the cost so that another can be put in its place. In
    // "$argon2id$v=19$m=8,t=1,p=1$salt$hash" params is 14 and salt is 26: head ends with the '$'
    // before the cost, and tail begins with the one after it.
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
    // The cases sit on the limits: 262144 KiB and 8 passes are accepted, 262145 KiB or 9 passes
    // are not. A missing part, a zero, letters or a number too large for 64 bits are refused as
    // well.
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
        // An acceptable cost ends here, since a logon would really compute the hash, with up to
        // 256 MiB and eight passes.
        if (c.acceptable)
            continue;
        // The logon refuses it at once with a message, instead of freezing.
        Statement update(db);
        ASSERT_TRUE(update.prepare("UPDATE SEC SET PASSWORD = ? WHERE USERID = ?") && update.bindText(1, stored, 255) &&
                    update.bindText(2, "kari") && update.execute());
        messenger.clear();
        // The password is the right one for the original hash, yet the answer is a database error:
        // the entry is judged by its cost before any password is compared.
        EXPECT_EQ(CheckUserPassword(db, "kari", "Hemmelig", kCheapPasswordCost), kUserDatabaseError);
        ASSERT_EQ(messenger.messages().size(), 1u);
        EXPECT_NE(messenger.messages()[0].text.find("kari"), std::string::npos);
    }
}

TEST(Users, WipeSecretClearsTheWholeBuffer)
{
    // Common string implementations keep short texts inside the object and longer ones on the
    // heap. The lengths cover both.
    for (size_t length : {size_t{3}, size_t{15}, size_t{40}, size_t{300}}) {
        SCOPED_TRACE(length);
        std::string secret(length, 'S');
        secret.resize(length / 2); // the tail of the longer text still sits in the buffer
        // The address and capacity are taken after the shortening and before the wipe, because
        // they describe the memory to be examined afterwards.
        const char* buffer = secret.data();
        const size_t capacity = secret.capacity();
        {
            // The wiping is done by the destructor, so the inner block is what makes it happen
            // before the checks.
            WipeOnExit wipe(secret);
        }
        EXPECT_TRUE(secret.empty());
        // An ASSERT, because the next check reads through the old pointer. If the string had moved
        // to another buffer, that memory might already be freed.
        ASSERT_EQ(secret.data(), buffer);
        EXPECT_EQ(std::string(buffer, capacity).find('S'), std::string::npos);
    }
}

} // namespace
} // namespace vendrox
