// Screen 4: the stored tests, one row a person, sortable by a click on a column heading. From here a stored test is
// reopened on the results screen, deleted, exported or the database backed up.
#pragma once

#include "app/screens.h"

namespace vendrox {

class EarlierTestsModel;
class RowListView;

class EarlierTestsScreen : public Screen
{
    Q_OBJECT
public:
    EarlierTestsScreen(MainWindow& window, AppContext& context);

    ScreenState state() const override { return ScreenState::EarlierTests; }
    void placeButtons(const QSize& client) override;
    void command(int number) override;
    void focusFirst() override;

    RowListView* list() const { return m_list; }
    EarlierTestsModel* model() const { return m_model; }

protected:
    void paint(QPainter& painter) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void headingClicked(int column);
    void showSortIndicator();
    // Selects the row at position row, or the last row when the list is shorter.
    void selectRow(int row);
    // The selected row, which becomes the remembered row; -1 (after saying so) when none is selected.
    int chosenRow();
    void showResult();
    void deleteTest();

    EarlierTestsModel* m_model = nullptr;
    RowListView* m_list = nullptr;
};

} // namespace vendrox
