#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

static void initTranslationResources()
{
    Q_INIT_RESOURCE(vendrox_translations);
}

namespace vendrox {

bool installQtTranslations()
{
    static bool installed = false;
    static bool ownLoaded = false;
    if (installed)
        return ownLoaded;
    installed = true;
    initTranslationResources();
    // Installed last, looked up first: the program's Bokmål texts, then Qt's Nynorsk ones (where the system has
    // them) for the rest.
    static QTranslator nynorsk;
    if (nynorsk.load(QStringLiteral("qtbase_nn"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&nynorsk);
    static QTranslator bokmal;
    ownLoaded = bokmal.load(QStringLiteral(":/translations/qt_nb.qm"));
    if (ownLoaded)
        QCoreApplication::installTranslator(&bokmal);
    return ownLoaded;
}

} // namespace vendrox
