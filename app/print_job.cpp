#include "app/print_job.h"

namespace vendrox {

int runPrintJob(AppContext& context, QWidget* mainWindow)
{
    // Printing is not part of the program yet.
    (void)context, (void)mainWindow;
    return 0;
}

} // namespace vendrox
