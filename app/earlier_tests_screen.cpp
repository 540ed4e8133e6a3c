#include "app/earlier_tests_screen.h"

#include <QHeaderView>
#include <QPainter>
#include <QTreeWidget>

#include "app/app_context.h"
#include "app/fonts.h"
#include "app/main_window.h"
#include "app/string_table.h"

namespace vendrox {

EarlierTestsScreen::EarlierTestsScreen(MainWindow& window, AppContext& context) : Screen(window, context)
{
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("earlierTestsList"));
    m_list->setFont(listFont());
    m_list->setRootIsDecorated(false);
    QStringList headings;
    const int columns[][2] = {{17, 200}, {24, 100}, {25, 80},  {30, 150}, {28, 50},
                              {26, 100}, {22, 200}, {20, 200}, {21, 200}};
    for (const auto& c : columns)
        headings << loadString(c[0]);
    m_list->setHeaderLabels(headings);
    for (int i = 0; i < 9; ++i)
        m_list->header()->resizeSection(i, columns[i][1]);
}

void EarlierTestsScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    m_list->setGeometry(20, 20, width() - 40, height() - 110);
}

void EarlierTestsScreen::placeButtons(const QSize& client)
{
    const int y = client.height() - 48;
    const int labels[5] = {1, 2, 3, 4, 5};
    for (int i = 0; i < 5; ++i) {
        m_window.showButton(i + 1, labels[i], QRect(20 + 130 * i, y, 110, 40));
        // Only the way back works until the list of stored tests is part of the program.
        m_window.button(i + 1)->setEnabled(i == 0);
    }
}

void EarlierTestsScreen::focusFirst()
{
    m_list->setFocus();
}

void EarlierTestsScreen::command(int number)
{
    switch (number) {
    case command::AltT:
    case command::Button1:
    case command::Escape:
        m_window.showStartScreen();
        break;
    default:
        break;
    }
}

void EarlierTestsScreen::paint(QPainter& painter)
{
    painter.setFont(mainFont());
    drawTextAt(painter, 20, height() - 84, loadString(954));
}

} // namespace vendrox
