// The users who may open the program (table SEC) and their passwords.
#pragma once

#include <string>
#include <vector>

#include "store/database.h"

namespace vendrox {

// Results of CheckUserPassword.
inline constexpr int kUserDatabaseError = 0;
inline constexpr int kUserAccepted = 1;
inline constexpr int kUserWrongPassword = 8;
inline constexpr int kUserUnknown = 9;

// Compares password with the stored one of user (names compare exactly, case-sensitive). A stored password in an
// older plain form is compared exactly and, once accepted, replaced by its hashed form. An empty stored password
// never matches. Returns kUserAccepted, kUserWrongPassword, kUserUnknown or kUserDatabaseError (already shown).
int CheckUserPassword(Database& db, const std::string& user, const std::string& password);
// Stores newPassword (hashed) as the password of user. 1 on success; 0 when the database failed or there is no
// such user (both shown through the messenger).
int ChangeUserPassword(Database& db, const std::string& user, const std::string& newPassword);

// The stored form of a password: Argon2id with a random salt. False only when hashing failed (out of memory).
bool HashPassword(const std::string& password, std::string& stored);
// Whether a stored value is in the hashed form.
bool IsHashedPassword(const std::string& stored);

// For the administration tool.
// Whether user exists; false on a database error too (then shown).
bool UserExists(Database& db, const std::string& user, bool* databaseError = nullptr);
// Adds user with password (hashed). False on a database error or when the user exists (shown).
bool AddUser(Database& db, const std::string& user, const std::string& password);
// Removes user. False on a database error or when there is no such user (shown).
bool RemoveUser(Database& db, const std::string& user);
// Every user name, sorted.
bool ListUsers(Database& db, std::vector<std::string>& users);

} // namespace vendrox
