#include "app/logon_dialog.h"

namespace vendrox {

bool RunLogonDialog(Database&, Messenger&, QWidget*)
{
    return false;
}

} // namespace vendrox
