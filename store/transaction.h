// A transaction on the one database connection.
#pragma once

namespace vendrox {

class Database;

// Puts the connection into manual commit for its lifetime; rolls back unless commit() was called. Begun while
// another Transaction is open, it joins that one: its commit and rollback are left to the enclosing transaction,
// which commits or rolls back the work of both.
class Transaction
{
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool active() const { return m_active; }
    bool commit(); // shows the driver's message on failure
    void rollback();

private:
    void restoreAutoCommit();
    Database& m_db;
    bool m_active = false;
    bool m_joined = false;
    bool m_done = false;
};

} // namespace vendrox
