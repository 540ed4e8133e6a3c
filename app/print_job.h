// Printing the report of the current test: the printer dialog, the thirteen pages on eight sheets.
#pragma once

class QWidget;

namespace vendrox {

class AppContext;

// Prints the report of the current test with the results screen's choices, over mainWindow. Returns 1 when the
// report was printed and 0 when it was not (cancelled or failed; any failure has been shown).
int runPrintJob(AppContext& context, QWidget* mainWindow);

} // namespace vendrox
