// The earlier tests list's table: a list of persons, one row each, in which the keyboard moves between rows
// and exactly one row stays chosen.
#pragma once

#include <QTableView>

#include <span>

namespace vendrox {

class RowListView : public QTableView
{
    Q_OBJECT
public:
    explicit RowListView(QWidget* parent = nullptr);

    // The columns' widths as laid out on a wide screen; where the list is narrower the wide text columns give up
    // room (never below their heading's width), so that every column stays in view without a horizontal scroll
    // bar.
    void setPreferredColumnWidths(std::span<const int> widths);
    void fitColumns();

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<int> m_preferred;
};

} // namespace vendrox
