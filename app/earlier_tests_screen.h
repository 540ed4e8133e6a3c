// Screen 4: the stored tests. Until the list of stored tests is part of the program it shows an empty list.
#pragma once

#include "app/screens.h"

class QTreeWidget;

namespace vendrox {

class EarlierTestsScreen : public Screen
{
    Q_OBJECT
public:
    EarlierTestsScreen(MainWindow& window, AppContext& context);

    ScreenState state() const override { return ScreenState::EarlierTests; }
    void placeButtons(const QSize& client) override;
    void command(int number) override;
    void focusFirst() override;

protected:
    void paint(QPainter& painter) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QTreeWidget* m_list = nullptr;
};

} // namespace vendrox
