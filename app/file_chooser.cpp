/*
 * Shows a QFileDialog in save mode, filled from the request, and returns one path or an empty
 * string.
 */
#include "app/file_chooser.h"

#include <QDir>
#include <QFileDialog>

namespace vendrox {

QString DialogFileChooser::saveFileName(QWidget* parent, const SaveFileRequest& request)
{
    QFileDialog dialog(parent, request.title, request.folder, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.selectFile(QDir(request.folder).filePath(request.suggestedName));
    // Acceptance without a file counts as cancelling, so constFirst() never meets an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace vendrox
