/*
 * Switches the connection's autocommit attribute off for a group of statements and back on when
 * the group ends. That attribute also tells a nested transaction from an outermost one.
 */
#include "store/transaction.h"

#include "store/database.h"
#include "store/odbc_call.h"

namespace vendrox {

using odbc::succeeded;

Transaction::Transaction(Database& db) : m_db(db)
{
    // Returning here leaves m_active false, so commit() reports false and rollback() does nothing.
    if (!db.readyForStatement())
        return;
    SQLULEN autoCommit = SQL_AUTOCOMMIT_ON;
    if (succeeded(SQLGetConnectAttr(db.connection(), SQL_ATTR_AUTOCOMMIT, &autoCommit, SQL_IS_UINTEGER, nullptr)) &&
        autoCommit == SQL_AUTOCOMMIT_OFF) {
        // A joined transaction leaves m_openTransactions alone, as it never reaches
        // restoreAutoCommit().
        m_active = m_joined = true;
        return;
    }
    SQLRETURN rc = SQLSetConnectAttr(db.connection(), SQL_ATTR_AUTOCOMMIT,
                                     reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER);
    if (succeeded(rc)) {
        m_active = true;
        ++m_db.m_openTransactions;
    } else {
        db.ShowDatabaseError();
    }
}

Transaction::~Transaction()
{
    if (m_active && !m_done)
        rollback();
}

bool Transaction::commit()
{
    if (!m_active || m_done)
        return false;
    if (m_joined) {
        m_done = true;
        // Nothing is permanent yet: the enclosing commit can still fail.
        return true;
    }
    bool ok = m_db.commit();
    // Pending work must end before restoreAutoCommit(), because in ODBC turning autocommit on
    // commits an open transaction.
    if (!ok)
        m_db.rollback();
    m_done = true;
    restoreAutoCommit();
    return ok;
}

void Transaction::rollback()
{
    if (!m_active || m_done)
        return;
    m_done = true;
    if (m_joined)
        return; // the enclosing transaction, told of the failure by its caller, rolls back
    m_db.rollback();
    restoreAutoCommit();
}

void Transaction::restoreAutoCommit()
{
    // Lowered before the connection check, so a lost connection still balances the constructor's
    // increment.
    --m_db.m_openTransactions;
    // A lost connection is given up as it is: the server rolled back what it had not committed.
    if (m_db.connectionLost())
        return;
    SQLSetConnectAttr(m_db.connection(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                      SQL_IS_UINTEGER);
}

} // namespace vendrox
