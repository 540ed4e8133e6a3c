// The program's messenger: a modal message box over the main window (or the open dialog).
#pragma once

#include <QPointer>
#include <QWidget>

#include "support/messenger.h"

namespace vendrox {

class MessageBoxMessenger : public Messenger
{
public:
    // The window the boxes stand over when no dialog is open.
    void setParentWindow(QWidget* window) { m_parent = window; }

    MessageAnswer show(const std::string& caption, const std::string& text, MessageIcon icon,
                       MessageButtons buttons) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace vendrox
