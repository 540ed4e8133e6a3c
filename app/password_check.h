// The password check that the logon dialog and the lock share.
#pragma once

#include <QString>

#include <string>

namespace vendrox {

class Database;

// Checks the password as typed against the stored one of user (CheckUserPassword: Argon2id, or an older plain entry
// replaced by its hash once accepted). The typed text's copy is wiped afterwards. Returns CheckUserPassword's result
// (kUserAccepted, kUserWrongPassword, kUserUnknown or kUserDatabaseError, the last already shown).
int checkTypedPassword(Database& db, const std::string& user, const QString& typed);

} // namespace vendrox
