// The lock of an unattended workstation: after a time without use, on Ctrl+L and when the desktop session locks,
// every window's content is covered and the lock dialog asks for the logged-on user's password. Nothing under the
// cover changes, so unlocking brings back the screen exactly as it was (fields, selection, scroll position, open
// dialogs); another user may log on instead, after the locked user's unsaved entries were given up on purpose.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/lock_dialog.h"

namespace vendrox {

class MainWindow;

// How long after five wrong passwords in a row the lock takes the next one.
inline constexpr int kLockWaitSeconds = 30;
inline constexpr int kLockFailuresBeforeWait = 5;

class ScreenLock : public QObject
{
    Q_OBJECT
public:
    // minutes: the time without use before the lock (0: no lock by time; Ctrl+L and the session's lock still
    // lock). logon: how another user logs on at the lock.
    ScreenLock(AppContext& context, MainWindow& window, LogonFunction logon, int minutes);
    ~ScreenLock() override;

    // From the logon on: the time without use counts from now, Ctrl+L works.
    void start();
    // Locks when the desktop session's screen locks (the screen saver's ActiveChanged or logind's Lock on D-Bus);
    // without a bus nothing happens and the timer alone locks.
    void watchSession();

    int lockMinutes() const { return m_minutes; }
    bool isLocked() const { return m_locked; }
    LockDialog* dialog() const { return m_dialog; }
    // The user the lock is for.
    const std::string& lockedUser() const { return m_user; }

    // Locks now; reason is the detail of the log row.
    void lock(const std::string& reason);
    // What the idle timer does: locks once the time without use has reached the limit, else sets the timer for the
    // time that is left.
    void checkIdle();
    // The idle timer's interval in ms as set now, or -1 when it does not run.
    int idleTimerInterval() const { return m_idleTimer.isActive() ? m_idleTimer.interval() : -1; }
    // What the wait's one-second timer does: the seconds left on the dialog, the field back once the wait is over.
    void refreshWait();

    // Whether the current test holds entries that are not stored (the person form, the raw score pages).
    bool hasUnsavedEntries() const;

signals:
    void lockedChanged(bool locked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onScreenSaverActive(bool active);
    void onSessionLock();

private:
    void tryUnlock();
    void otherUser();
    // The rest of a change of user once no dialog of the locked user's work is open any more.
    void finishUserChange();
    void unlock();
    void cover(QWidget* window);
    bool belongsToLock(const QWidget* widget) const;
    bool waiting() const;

    AppContext& m_context;
    MainWindow& m_window;
    LogonFunction m_logon;
    int m_minutes = 0;
    bool m_started = false;
    bool m_locked = false;
    bool m_changingUser = false;
    std::string m_user;
    std::int64_t m_lastActivity = 0;
    QPoint m_lastMousePos{-1, -1};
    QTimer m_idleTimer;
    QTimer m_waitTimer;
    int m_failures = 0;
    std::int64_t m_waitUntil = 0;
    QPointer<LockDialog> m_dialog;
    std::vector<QPointer<QWidget>> m_covers;
};

} // namespace vendrox
