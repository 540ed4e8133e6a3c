#include "support/test_database.h"

#include <gtest/gtest.h>

#include "store/schema.h"

namespace vendrox::testing {

TestDatabase::TestDatabase()
{
    m_path = m_dir.filePath(QStringLiteral("Vendrox.db")).toStdString();
    if (!CreateDatabaseFile(m_path, m_messenger))
        ADD_FAILURE() << "could not create " << m_path;
    m_db = std::make_unique<Database>(m_messenger);
    if (!m_db->OpenDatabase(ConnectionSettings::forSqliteFile(m_path)))
        ADD_FAILURE() << "could not open " << m_path;
}

TestDatabase::~TestDatabase()
{
    m_db->CloseDatabase();
}

void TestDatabase::exec(const std::string& sql)
{
    Statement stmt(*m_db);
    if (!stmt.execDirect(sql))
        ADD_FAILURE() << "fixture SQL failed: " << sql << ": "
                      << (m_messenger.empty() ? "" : m_messenger.messages().back().text);
}

} // namespace vendrox::testing
