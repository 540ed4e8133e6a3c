#include "app/results_screen.h"

#include <QPainter>

#include "app/app_context.h"
#include "app/artwork.h"
#include "app/fonts.h"
#include "app/main_window.h"
#include "app/person_form.h"
#include "app/string_table.h"
#include "reports/person_texts.h"

namespace vendrox {

ResultsScreen::ResultsScreen(MainWindow& window, AppContext& context) : Screen(window, context) {}

void ResultsScreen::placeButtons(const QSize& client)
{
    const int y = client.height() - 53;
    m_window.showButton(1, 95, QRect(20, y, 110, 40));
    m_window.showButton(2, 173, QRect(140, y, 110, 40));
    m_window.showButton(3, 174, QRect(260, y, 110, 40));
    // Printing comes with the report pages.
    m_window.button(3)->setEnabled(false);
}

void ResultsScreen::command(int number)
{
    switch (number) {
    case command::Button2:
    case command::AltN:
        m_context.setSaveMode(SaveMode::Update);
        m_window.showRawPage(2);
        break;
    case command::Button1:
    case command::AltA:
    case command::Escape:
        m_window.showEarlierTests();
        break;
    default:
        break;
    }
}

void ResultsScreen::paint(QPainter& painter)
{
    const PersonalData& p = m_context.record().personal;
    const QFont normal = fontOfHeight(QStringLiteral("Arial"), 15);
    const QFont bold = fontOfHeight(QStringLiteral("Arial"), 15, true);
    const int t = QFontMetrics(normal).height();
    const QFontMetrics nm(normal);
    const QFontMetrics bm(bold);
    painter.setPen(Qt::black);

    auto label = [&](int x, int y, const QString& text) {
        painter.setFont(normal);
        const QString withColon = text + QLatin1Char(':');
        drawTextAt(painter, x, y, withColon);
        return nm.horizontalAdvance(withColon);
    };
    auto value = [&](int x, int y, const QString& text) {
        painter.setFont(bold);
        drawTextAt(painter, x, y, text);
        return bm.horizontalAdvance(text);
    };

    int w = label(20, 24, loadString(17));
    value(w + 25, 24, QString::fromStdString(p.NAMN));

    const int y2 = t + 27;
    w = label(20, y2, loadString(28));
    int x = w + 25;
    x += value(x, y2, sexText(p.SEX)) + 20;
    x += label(x, y2, loadString(27)) + 5;
    x += value(x, y2, ageText(TestAge(p.TESTDATE, p.BORNDATE))) + 20;
    x += label(x, y2, loadString(25)) + 5;
    value(x, y2, QString::asprintf("%02d-%02d-%04d", int(p.TESTDATE.day), int(p.TESTDATE.month), int(p.TESTDATE.year)));

    const int y3 = 2 * t + 30;
    w = label(20, y3, loadString(30));
    value(w + 25, y3, QString::fromStdString(p.OTHER));

    painter.drawPixmap(QRect(0, height() - 73, width(), 73), bandPicture());

    painter.setFont(mainFont());
    const QRect view(20, 140, width() - 40, height() - 212);
    painter.fillRect(view, Qt::white);
    painter.setPen(Qt::darkGray);
    painter.drawRect(view.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::black);
    painter.drawText(view, Qt::AlignCenter, loadString(953));
}

} // namespace vendrox
