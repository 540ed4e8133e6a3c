// A file chooser for tests: answers the next dialogs from a queue (empty: cancelled) and keeps what they showed.
#pragma once

#include <QString>

#include <deque>
#include <vector>

#include "app/file_chooser.h"

namespace vendrox::testing {

class RecordingFileChooser : public FileChooser
{
public:
    QString saveFileName(QWidget*, const SaveFileRequest& request) override
    {
        m_requests.push_back(request);
        if (m_answers.empty())
            return {};
        QString answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    // The answer of the next dialog; an empty name is a cancelled dialog.
    void setNextFileName(const QString& path) { m_answers.push_back(path); }
    const std::vector<SaveFileRequest>& requests() const { return m_requests; }

private:
    std::deque<QString> m_answers;
    std::vector<SaveFileRequest> m_requests;
};

} // namespace vendrox::testing
