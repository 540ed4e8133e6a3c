// The rows of the earlier-tests list as a table model: every stored person, read once per fill and sorted in
// memory, so that a click on a heading reorders the rows already read instead of querying again.
#pragma once

#include <QAbstractTableModel>
#include <QCollator>
#include <QStringList>

#include <optional>
#include <vector>

#include "records/earlier_tests_list.h"

namespace vendrox {

class Database;

// The texts the list shows besides the stored data (from the program's string table).
struct EarlierTestsTexts
{
    QStringList headings; // one per column
    QString man;          // sex 1
    QString woman;        // sex 2
};

class EarlierTestsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit EarlierTestsModel(EarlierTestsTexts texts, QObject* parent = nullptr);

    // Reads every stored person and sorts the rows by column and direction. On a database error (shown through the
    // connection's messenger) the rows read so far are listed; returns false.
    bool fill(Database& db, int column, bool ascending);
    // Replaces the rows (what fill does after reading them).
    void setRows(std::vector<StoredPerson> rows, int column, bool ascending);
    // Reorders the rows by column (0 to 8, or 9 for the person ID). Texts sort as a Norwegian reader expects
    // (case-insensitive, Æ Ø Å after Z), dates and numbers by value; empty values come last in either direction and
    // rows that tie keep the order of their IDs.
    void sortRows(int column, bool ascending);

    // The person ID of a row, or 0 outside the list.
    int32_t idAt(int row) const;
    // The row of a person ID, or -1.
    int rowOfId(int32_t id) const;
    // Takes the row of a person ID out of the list; false when it is not listed.
    bool removeId(int32_t id);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    // The collation keys of one text column, made when the list is first sorted by it.
    const std::vector<QCollatorSortKey>& textKeys(int column);
    QString cellText(const StoredPerson& row, int column) const;

    EarlierTestsTexts m_texts;
    QCollator m_collator;
    std::vector<StoredPerson> m_rows;                                 // in the order they were read
    std::vector<int> m_order;                                         // display row -> index into m_rows
    std::vector<std::optional<std::vector<QCollatorSortKey>>> m_keys; // per column, by index into m_rows
};

} // namespace vendrox
