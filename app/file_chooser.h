// The seam of the program's file dialogs: the real dialog in the program, a recorder in tests.
#pragma once

#include <QString>

class QWidget;

namespace vendrox {

// What a save dialog shows.
struct SaveFileRequest
{
    QString title;
    QString folder;        // the folder it opens in
    QString suggestedName; // the file name it suggests
    QString filter;        // one file-type filter, "Name (patterns)"
    QString defaultSuffix; // added to a name typed without one
};

class FileChooser
{
public:
    virtual ~FileChooser() = default;
    // The path the user chose, or empty when the dialog was cancelled. The dialog asks before an existing file is
    // chosen and only offers folders that exist.
    virtual QString saveFileName(QWidget* parent, const SaveFileRequest& request) = 0;
};

// The platform's modal save dialog.
class DialogFileChooser : public FileChooser
{
public:
    QString saveFileName(QWidget* parent, const SaveFileRequest& request) override;
};

} // namespace vendrox
