// The backup command of the earlier-tests screen: the save dialog, the copy and its messages.
#pragma once

class QWidget;

namespace vendrox {

class AppContext;

// Asks for a file through the desktop's save dialog and copies the open database there. Cancelling does nothing;
// success and failure are reported through the messenger.
void TakeBackup(AppContext& context, QWidget* parent);

} // namespace vendrox
