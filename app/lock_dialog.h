// The lock dialog: stands in front of the program while it is locked and takes the logged-on user's password.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vendrox {

// Titled "Vendrox – låst"; names the locked user and asks for that user's password. It cannot be closed or
// escaped: only an accepted password or another user's logon ends the lock (ScreenLock decides both).
class LockDialog : public QDialog
{
    Q_OBJECT
public:
    LockDialog(const QString& user, QWidget* parent);

    QLineEdit* passwordEdit() const { return m_password; }
    QPushButton* unlockButton() const { return m_unlock; }
    QPushButton* otherUserButton() const { return m_otherUser; }
    QLabel* waitLabel() const { return m_wait; }

    // Five wrong passwords in a row: no attempt for secondsLeft more seconds (0: attempts are taken again).
    void setWaiting(int secondsLeft);
    // After a refused password: the field's text selected for retyping.
    void selectPassword();

signals:
    void unlockRequested();
    void otherUserRequested();

public slots:
    void reject() override; // Esc and the close button do not end the lock

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLineEdit* m_password = nullptr;
    QPushButton* m_unlock = nullptr;
    QPushButton* m_otherUser = nullptr;
    QLabel* m_wait = nullptr;
};

// The dialog's title.
QString lockTitle();

} // namespace vendrox
