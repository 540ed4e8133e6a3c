// The logon dialog: user name and password checked against the user table; the password can be changed.
#pragma once

class QWidget;

namespace vendrox {

class Database;
class Messenger;

// Runs the modal dialog; true when a user name and password were accepted, false when it was cancelled.
bool RunLogonDialog(Database& db, Messenger& messenger, QWidget* parent);

} // namespace vendrox
