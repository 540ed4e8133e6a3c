// The program vendrox.
#include <QApplication>

#include "app/main_window.h"
#include "app/message_box_messenger.h"
#include "app/program.h"
#include "app/string_table.h"
#include "app/translations.h"
#include "support/command_line.h"
#include "support/process_hardening.h"

namespace {

// Read before the application is made, so that --help and --version need no display.
std::optional<int> readCommandLine(int argc, char** argv)
{
    // The result is the exit code when the program should stop here, and empty when it should go
    // on.
    vendrox::CommandLine line(
        QStringLiteral("vendrox"),
        QStringLiteral("Skårer minnetestbatteriet for voksne (norsk utgave) og lagrer testene i databasen:\n"
                       "Vendrox.db i arbeidsmappen, eller den innstillingsfilen nevner. Brukerne legges til med\n"
                       "«vendrox-admin user add NAVN»."));
    line.setSingleDashLongOptions(); // as Qt's own options are written: -platform NAME
    line.setVersion(vendrox::versionText(QStringLiteral("vendrox")));
    // This option and the next belong to Qt, and QApplication reads them from argv itself. They
    // are declared here so that parse() knows them.
    line.addOption({{QStringLiteral("platform")},
                    QStringLiteral("NAVN"),
                    QStringLiteral("Qts plattform, for eksempel xcb, wayland eller offscreen"),
                    true});
    line.addOption(
        {{QStringLiteral("style")}, QStringLiteral("NAVN"), QStringLiteral("Qts stil, for eksempel Fusion"), true});
    return line.parse(vendrox::commandLineWords(argc, argv));
}

} // namespace

int main(int argc, char** argv)
{
    // Comes first, before any password or person data can be in memory.
    vendrox::disableCoreDumps(); // memory holds passwords and person data
    if (const auto stop = readCommandLine(argc, argv))
        return *stop;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vendrox"));
    vendrox::loadStringTable();
    vendrox::installQtTranslations();

    // Declared before program and so destroyed after it, as program is handed this messenger.
    vendrox::MessageBoxMessenger messenger;
    vendrox::ProgramOptions options;
    options.watchSessionLock = true;
    vendrox::Program program(messenger, std::move(options));
    if (!program.start())
        return program.exitCode();
    // Waits for a successful start(), after which the main window is asked for.
    messenger.setParentWindow(program.mainWindow());
    QApplication::exec();
    // Once the event loop has run, the exit code is 0 whatever exec() returned.
    return 0;
}
