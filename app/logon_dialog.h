// The logon dialog: user name and password checked against the user table; the password can be changed.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vendrox {

class Database;
class Messenger;

// Two modes: check (at opening) asks for user name and password; change also asks for a new password twice.
// The dialog ends only from check mode: accepted after a valid user name and password, rejected by "&Avbryt" or
// closing it.
class LogonDialog : public QDialog
{
    Q_OBJECT

public:
    LogonDialog(Database& db, Messenger& messenger, QWidget* parent = nullptr);

    bool isChangeMode() const { return m_changeMode; }

    QLineEdit* userNameEdit() const { return m_userName; }
    QLineEdit* passwordEdit() const { return m_password; }
    QLineEdit* newPasswordEdit() const { return m_newPassword; }
    QLineEdit* confirmEdit() const { return m_confirm; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* changeButton() const { return m_change; }

public slots:
    void reject() override; // in change mode: back to check mode

private:
    void onOk();
    void setCheckMode();
    void setChangeMode();
    void centreOnDesktop();
    // Shows string id as a warning and puts the focus into field.
    void refuse(int id, QLineEdit* field);

    Database& m_db;
    Messenger& m_messenger;
    bool m_changeMode = false;

    QLabel* m_heading = nullptr;
    QLabel* m_userNameLabel = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QLabel* m_newPasswordLabel = nullptr;
    QLabel* m_confirmLabel = nullptr;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_newPassword = nullptr;
    QLineEdit* m_confirm = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_change = nullptr;
};

// Runs the modal dialog; true when a user name and password were accepted, false when it was cancelled.
bool RunLogonDialog(Database& db, Messenger& messenger, QWidget* parent);

} // namespace vendrox
