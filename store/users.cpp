#include "store/users.h"

#include <sodium.h>

#include <string_view>

namespace vendrox {

namespace {

constexpr std::string_view kHashPrefix = "$argon2id$";

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Exact comparison of two texts in time that does not depend on where they differ.
bool sameText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    if (a.empty())
        return true;
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool readStoredPassword(Database& db, const std::string& user, std::string& stored, int& result)
{
    Statement stmt(db);
    if (!stmt.prepare("SELECT PASSWORD FROM SEC WHERE USERID = ?") || !stmt.bindText(1, user) || !stmt.execute()) {
        result = kUserDatabaseError;
        return false;
    }
    FetchResult fetched = stmt.fetch();
    if (fetched == FetchResult::Error) {
        result = kUserDatabaseError;
        return false;
    }
    if (fetched == FetchResult::NoRow) {
        result = kUserUnknown;
        return false;
    }
    if (!stmt.getText(1, stored)) {
        result = kUserDatabaseError;
        return false;
    }
    return true;
}

void showNoSuchUser(Database& db, const std::string& user)
{
    db.messenger().show(kProgramCaption, "Brukeren " + user + " er ikke registrert.", MessageIcon::Warning,
                        MessageButtons::Ok);
}

} // namespace

bool IsHashedPassword(const std::string& stored)
{
    return std::string_view(stored).starts_with(kHashPrefix);
}

bool HashPassword(const std::string& password, std::string& stored)
{
    if (!sodiumReady())
        return false;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return false;
    stored = out;
    return true;
}

int CheckUserPassword(Database& db, const std::string& user, const std::string& password)
{
    std::string stored;
    int result = kUserDatabaseError;
    if (!readStoredPassword(db, user, stored, result))
        return result;
    if (stored.empty())
        return kUserWrongPassword;

    if (IsHashedPassword(stored)) {
        if (!sodiumReady()) {
            db.messenger().show(kProgramCaption, "Passordet kan ikke kontrolleres (libsodium).", MessageIcon::Error,
                                MessageButtons::Ok);
            return kUserDatabaseError;
        }
        return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0 ? kUserAccepted
                                                                                               : kUserWrongPassword;
    }

    // An older plain entry.
    if (!sameText(stored, password))
        return kUserWrongPassword;
    // Accepted: from now on it is kept only in hashed form. The row is rewritten only if it still holds the plain
    // value; a failure here leaves the plain entry for the next time and does not refuse the user.
    std::string hashed;
    if (HashPassword(password, hashed)) {
        Statement stmt(db);
        stmt.setQuiet(true);
        if (stmt.prepare("UPDATE SEC SET PASSWORD = ? WHERE USERID = ? AND PASSWORD = ?") &&
            stmt.bindText(1, hashed, 255) && stmt.bindText(2, user) && stmt.bindText(3, stored, 255))
            stmt.execute();
        db.commit();
    }
    sodium_memzero(stored.data(), stored.size());
    return kUserAccepted;
}

int ChangeUserPassword(Database& db, const std::string& user, const std::string& newPassword)
{
    std::string hashed;
    if (!HashPassword(newPassword, hashed)) {
        db.messenger().show(kProgramCaption, "Passordet kunne ikke lagres (libsodium).", MessageIcon::Error,
                            MessageButtons::Ok);
        return 0;
    }
    Statement stmt(db);
    if (!stmt.prepare("UPDATE SEC SET PASSWORD = ? WHERE USERID = ?") || !stmt.bindText(1, hashed, 255) ||
        !stmt.bindText(2, user) || !stmt.execute())
        return 0;
    if (stmt.rowCount() != 1) {
        showNoSuchUser(db, user);
        return 0;
    }
    db.commit();
    return 1;
}

bool UserExists(Database& db, const std::string& user, bool* databaseError)
{
    std::string stored;
    int result = kUserDatabaseError;
    bool found = readStoredPassword(db, user, stored, result);
    if (databaseError)
        *databaseError = !found && result == kUserDatabaseError;
    return found;
}

bool AddUser(Database& db, const std::string& user, const std::string& password)
{
    bool databaseError = false;
    if (UserExists(db, user, &databaseError)) {
        db.messenger().show(kProgramCaption, "Brukeren " + user + " finnes allerede.", MessageIcon::Warning,
                            MessageButtons::Ok);
        return false;
    }
    if (databaseError)
        return false;
    std::string hashed;
    if (!HashPassword(password, hashed)) {
        db.messenger().show(kProgramCaption, "Passordet kunne ikke lagres (libsodium).", MessageIcon::Error,
                            MessageButtons::Ok);
        return false;
    }
    Statement stmt(db);
    if (!stmt.prepare("INSERT INTO SEC (USERID, PASSWORD) VALUES (?, ?)") || !stmt.bindText(1, user) ||
        !stmt.bindText(2, hashed, 255) || !stmt.execute())
        return false;
    db.commit();
    return true;
}

bool RemoveUser(Database& db, const std::string& user)
{
    Statement stmt(db);
    if (!stmt.prepare("DELETE FROM SEC WHERE USERID = ?") || !stmt.bindText(1, user) || !stmt.execute())
        return false;
    if (stmt.rowCount() != 1) {
        showNoSuchUser(db, user);
        return false;
    }
    db.commit();
    return true;
}

bool ListUsers(Database& db, std::vector<std::string>& users)
{
    users.clear();
    Statement stmt(db);
    if (!stmt.execDirect("SELECT USERID FROM SEC ORDER BY USERID"))
        return false;
    for (;;) {
        FetchResult fetched = stmt.fetch();
        if (fetched == FetchResult::NoRow)
            return true;
        if (fetched == FetchResult::Error)
            return false;
        std::string name;
        if (!stmt.getText(1, name))
            return false;
        users.push_back(std::move(name));
    }
}

} // namespace vendrox
