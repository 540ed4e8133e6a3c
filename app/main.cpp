// The program vendrox.
#include <QApplication>

#include "app/main_window.h"
#include "app/message_box_messenger.h"
#include "app/program.h"
#include "app/string_table.h"
#include "app/translations.h"
#include "support/process_hardening.h"

int main(int argc, char** argv)
{
    vendrox::disableCoreDumps(); // memory holds passwords and person data
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vendrox"));
    vendrox::loadStringTable();
    vendrox::installQtTranslations();

    vendrox::MessageBoxMessenger messenger;
    vendrox::ProgramOptions options;
    options.watchSessionLock = true;
    vendrox::Program program(messenger, std::move(options));
    if (!program.start())
        return program.exitCode();
    messenger.setParentWindow(program.mainWindow());
    QApplication::exec();
    return 0;
}
