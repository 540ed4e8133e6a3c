// What the program asks of the desktop: the save dialog, a progress display and opening a file in the user's
// editor. Tests put recorders in place (ScopedDesktopSeams), so that no platform dialog opens and nothing starts.
#pragma once

#include <QString>

#include <memory>
#include <string>

#include "records/data_export.h"

class QWidget;

namespace vendrox {

struct SaveDialogRequest
{
    QString title;
    QString filter;        // one entry, for example "Alle filer (*)"
    QString defaultSuffix; // added to a name typed without one
    QString directory;     // where the dialog starts
    QString initialName;   // the name field's first text
    bool confirmOverwrite = true;
};

class DesktopSeams
{
public:
    virtual ~DesktopSeams() = default;

    // The platform's save dialog; an empty name when the user cancels.
    virtual QString saveFileName(QWidget* parent, const SaveDialogRequest& request);
    // Opens a finished file in the user's text editor without waiting for it; false when none could be started.
    // The path is handed over as a file URL, never as part of a command line.
    virtual bool openInEditor(const QString& path);
    // The progress of an export over parent: a dialog with the count (labelFormat with %1 done and %2 of all)
    // and a cancel button, shown when the work lasts longer than about half a second.
    virtual std::unique_ptr<ExportProgress> exportProgress(QWidget* parent, const QString& labelFormat);
    // A dialog over parent that asks for a new passphrase twice, not shown as typed; false when cancelled. The
    // caller checks the two texts and wipes them.
    virtual bool askNewPassphrase(QWidget* parent, std::string& passphrase, std::string& repeat);
};

// The seams in use: the real ones unless a test has put others in place.
DesktopSeams& desktopSeams();

// Puts seams in place for its lifetime.
class ScopedDesktopSeams
{
public:
    explicit ScopedDesktopSeams(DesktopSeams& seams);
    ~ScopedDesktopSeams();
    ScopedDesktopSeams(const ScopedDesktopSeams&) = delete;
    ScopedDesktopSeams& operator=(const ScopedDesktopSeams&) = delete;

private:
    DesktopSeams* m_previous;
};

} // namespace vendrox
