// Desktop seams for tests: the save dialog answers with the name set beforehand, the editor and the progress
// display are recorded, and the progress can cancel at a given count.
#pragma once

#include <QString>

#include <deque>
#include <utility>
#include <vector>

#include "app/desktop_seams.h"

namespace vendrox::testing {

class RecordingDesktop : public DesktopSeams
{
public:
    // The save dialog's next answer; an empty name cancels it.
    void setNextFileName(const QString& path) { m_nextFileName = path; }
    // The progress answers "cancel" when told this many tests are done (-1: never).
    void setCancelAt(int done) { m_cancelAt = done; }

    QString saveFileName(QWidget*, const SaveDialogRequest& request) override
    {
        requests.push_back(request);
        return m_nextFileName;
    }
    bool openInEditor(const QString& path) override
    {
        opened.push_back(path);
        return editorStarts;
    }
    std::unique_ptr<ExportProgress> exportProgress(QWidget*, const QString& labelFormat) override
    {
        progressLabels.push_back(labelFormat);
        return std::make_unique<Progress>(*this);
    }

    bool askNewPassphrase(QWidget*, std::string& passphrase, std::string& repeat) override
    {
        ++passphraseDialogs;
        if (passphrases.empty())
            return false; // cancelled
        passphrase = passphrases.front().first.toStdString();
        repeat = passphrases.front().second.toStdString();
        passphrases.pop_front();
        return true;
    }

    // The passphrase dialog's next answers (what was typed in its two fields); none left cancels it.
    std::deque<std::pair<QString, QString>> passphrases;
    int passphraseDialogs = 0;
    std::vector<SaveDialogRequest> requests;
    std::vector<QString> opened;
    std::vector<QString> progressLabels;
    std::vector<std::pair<int, int>> progress;
    bool editorStarts = true;

private:
    class Progress : public ExportProgress
    {
    public:
        explicit Progress(RecordingDesktop& owner) : m_owner(owner) {}
        bool advance(int done, int total) override
        {
            m_owner.progress.emplace_back(done, total);
            return done != m_owner.m_cancelAt;
        }

    private:
        RecordingDesktop& m_owner;
    };

    QString m_nextFileName;
    int m_cancelAt = -1;
};

} // namespace vendrox::testing
