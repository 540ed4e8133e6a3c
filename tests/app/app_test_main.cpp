// main() of the program's widget tests: a QApplication on the offscreen platform, a fixed today.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

#include "app/string_table.h"
#include "app/translations.h"
#include "support/clock.h"

int main(int argc, char** argv)
{
    // Keep the user's own settings files out of the tests.
    QStandardPaths::setTestModeEnabled(true);
    // Listing the tests at build time runs without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vendrox::loadStringTable();
    vendrox::installQtTranslations(); // Qt's dialogs as the program shows them
    vendrox::Clock::setFixedToday(vendrox::CalendarDate{2024, 3, 14});
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
