// The export dialog of the earlier tests screen: the user picks groups of columns and a file, and every stored
// test is written to it (records/data_export) and opened in the user's text editor.
#pragma once

#include <QDialog>

#include "records/export_columns.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace vendrox {

class AppContext;

class ExportDialog : public QDialog
{
    Q_OBJECT
public:
    ExportDialog(AppContext& context, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The entries selected in the list.
    ExportSelection selection() const;

    // The name chosen last in this run: the save dialog's first name next time.
    static QString lastFileName();

private:
    void onOk();
    void centreOnDesktop();

    AppContext& m_context;
    QLabel* m_text = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// Runs the export dialog over parent (the earlier tests screen's export command).
void runExportDialog(AppContext& context, QWidget* parent);

} // namespace vendrox
