// Running vendrox-score as a separate process, and reading its tab-separated lines.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace vendrox::testing {

struct RunResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs vendrox-score in folder with args; input goes to a file named as the last argument, or with inputAsFile
// false to standard input; env, when given, is its whole environment.
inline RunResult runScore(const QTemporaryDir& folder, const std::vector<std::string>& args, const std::string& input,
                          bool inputAsFile = true, const QProcessEnvironment* env = nullptr)
{
    QStringList arguments;
    for (const std::string& a : args)
        arguments << QString::fromStdString(a);
    if (inputAsFile) {
        const QString path = folder.filePath(QStringLiteral("input.tsv"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(input.data(), static_cast<qint64>(input.size()));
        file.close();
        arguments << path;
    }
    QProcess process;
    process.setWorkingDirectory(folder.path());
    if (env)
        process.setProcessEnvironment(*env);
    process.start(QStringLiteral(VENDROX_SCORE_PATH), arguments);
    EXPECT_TRUE(process.waitForStarted());
    if (!inputAsFile)
        process.write(input.data(), static_cast<qint64>(input.size()));
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    RunResult result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}

// The lines of text, each ended by end; text after the last end fails the test.
inline std::vector<std::string> splitLines(const std::string& text, const std::string& end)
{
    std::vector<std::string> result;
    size_t start = 0;
    for (size_t pos; (pos = text.find(end, start)) != std::string::npos; start = pos + end.size())
        result.push_back(text.substr(start, pos - start));
    EXPECT_EQ(start, text.size()) << "text after the last line end";
    return result;
}

// The fields of a line in which every field is followed by a tab.
inline std::vector<std::string> splitFields(const std::string& line)
{
    std::vector<std::string> result;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        result.push_back(line.substr(start, tab - start));
    EXPECT_EQ(start, line.size()) << "every field is followed by a tab";
    return result;
}

} // namespace vendrox::testing
