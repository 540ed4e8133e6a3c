#include "records/mdb_reader.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

namespace vendrox {

namespace {

constexpr const char* kTools[] = {"mdb-tables", "mdb-schema", "mdb-export"};

std::string firstLine(const std::string& text)
{
    const size_t end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

} // namespace

MdbTypeKind mdbTypeKind(std::string_view accessType)
{
    const std::string_view base = accessType.substr(0, accessType.find(" ("));
    for (std::string_view number : {"Byte", "Integer", "Long Integer", "Single", "Double", "Numeric", "Currency"})
        if (base == number)
            return MdbTypeKind::Number;
    if (base == "Text" || base == "Memo/Hyperlink" || base == "Memo")
        return MdbTypeKind::Text;
    if (base == "DateTime")
        return MdbTypeKind::Date;
    return MdbTypeKind::Other;
}

bool parseMdbExport(std::string_view csv, MdbTable& table, std::string& error)
{
    table = MdbTable{};
    const size_t headerEnd = csv.find('\n');
    if (headerEnd == std::string_view::npos || headerEnd == 0) {
        error = "mdb-export ga ingen kolonneliste";
        return false;
    }
    std::string_view header = csv.substr(0, headerEnd);
    for (size_t start = 0;;) {
        const size_t comma = header.find(',', start);
        table.columns.emplace_back(header.substr(start, comma - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }

    std::vector<MdbValue> row;
    size_t pos = headerEnd + 1;
    while (pos < csv.size()) {
        MdbValue value;
        if (csv[pos] == '"') {
            // A quoted text or date: runs to the next lone quote; "" stands for one quote; newlines belong to it.
            ++pos;
            for (;;) {
                const size_t quote = csv.find('"', pos);
                if (quote == std::string_view::npos) {
                    error = "en tekst i rad " + std::to_string(table.rows.size() + 1) + " slutter ikke";
                    return false;
                }
                value.text.append(csv.substr(pos, quote - pos));
                pos = quote + 1;
                if (pos < csv.size() && csv[pos] == '"') {
                    value.text.push_back('"');
                    ++pos;
                } else {
                    break;
                }
            }
        } else {
            const size_t end = csv.find_first_of(",\n", pos);
            const std::string_view raw = csv.substr(pos, end - pos);
            value.null = raw.empty() || raw == kMdbNullMarker;
            if (!value.null)
                value.text.assign(raw);
            pos = end == std::string_view::npos ? csv.size() : end;
        }
        row.push_back(std::move(value));
        if (pos >= csv.size() || csv[pos] == '\n') {
            if (row.size() != table.columns.size()) {
                error = "rad " + std::to_string(table.rows.size() + 1) + " har " + std::to_string(row.size()) +
                        " verdier, ventet " + std::to_string(table.columns.size());
                return false;
            }
            table.rows.push_back(std::move(row));
            row.clear();
            if (pos >= csv.size()) {
                error = "utdata fra mdb-export slutter midt i en rad";
                return false;
            }
            ++pos;
        } else if (csv[pos] == ',') {
            ++pos;
        } else {
            error = "tegn etter en tekst i anførselstegn i rad " + std::to_string(table.rows.size() + 1);
            return false;
        }
    }
    return true;
}

bool parseMdbSchema(std::string_view schema, const std::string& table, std::vector<MdbColumn>& columns,
                    std::string& error)
{
    columns.clear();
    const std::string create = "CREATE TABLE [" + table + "]";
    size_t pos = schema.find(create);
    if (pos == std::string_view::npos) {
        error = "mdb-schema beskrev ikke tabellen " + table;
        return false;
    }
    pos = schema.find('\n', pos);
    // Column lines: a tab, the name in brackets, tabs, the type, and ", " unless it is the last.
    while (pos != std::string_view::npos && pos + 1 < schema.size()) {
        const size_t start = pos + 1;
        const size_t end = schema.find('\n', start);
        std::string_view line = schema.substr(start, end - start);
        pos = end;
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '(')
            continue;
        if (line[first] != '[')
            break; // ");" ends the table
        const size_t close = line.find(']', first);
        if (close == std::string_view::npos)
            break;
        std::string_view type = line.substr(close + 1);
        const size_t typeStart = type.find_first_not_of(" \t");
        type = typeStart == std::string_view::npos ? std::string_view{} : type.substr(typeStart);
        while (!type.empty() && (type.back() == ' ' || type.back() == ',' || type.back() == '\r'))
            type.remove_suffix(1);
        // Constraints follow the type in upper case ("NOT NULL", "DEFAULT ..."): only the type is kept.
        for (std::string_view constraint : {" NOT NULL", " DEFAULT"})
            if (size_t at = type.find(constraint); at != std::string_view::npos)
                type = type.substr(0, at);
        columns.push_back({std::string(line.substr(first + 1, close - first - 1)), std::string(type)});
    }
    if (columns.empty()) {
        error = "mdb-schema viste ingen kolonner i tabellen " + table;
        return false;
    }
    return true;
}

MdbReader::MdbReader(std::string mdbPath, std::string toolsFolder)
    : m_mdbPath(std::move(mdbPath)), m_toolsFolder(std::move(toolsFolder))
{
}

std::string MdbReader::toolPath(const char* tool) const
{
    if (m_toolsFolder.empty())
        return QStandardPaths::findExecutable(QString::fromLatin1(tool)).toStdString();
    const QFileInfo info(QString::fromStdString(m_toolsFolder + "/" + tool));
    return info.isExecutable() ? info.filePath().toStdString() : std::string();
}

bool MdbReader::toolsAvailable(std::string& error) const
{
    for (const char* tool : kTools) {
        if (toolPath(tool).empty()) {
            error = std::string("Finner ikke kommandoen ") + tool +
                    ". Den kommer med pakken mdbtools (sudo apt install mdbtools).";
            return false;
        }
    }
    return true;
}

bool MdbReader::run(const char* tool, const std::vector<std::string>& args, std::string& out, std::string& error) const
{
    const std::string program = toolPath(tool);
    if (program.empty()) {
        toolsAvailable(error);
        return false;
    }
    QStringList arguments;
    for (const std::string& a : args)
        arguments << QString::fromStdString(a);
    QProcess process;
    // Texts as UTF-8 whatever the user's locale, older files' texts read as code page 1252, and numbers with a
    // decimal point.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("MDBICONV"), QStringLiteral("UTF-8"));
    environment.insert(QStringLiteral("MDB_JET3_CHARSET"), QStringLiteral("CP1252"));
    process.setProcessEnvironment(environment);
    process.start(QString::fromStdString(program), arguments);
    if (!process.waitForStarted()) {
        error = program + " kunne ikke startes";
        return false;
    }
    process.closeWriteChannel();
    process.waitForFinished(-1);
    out = process.readAllStandardOutput().toStdString();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const std::string message = firstLine(process.readAllStandardError().toStdString());
        error = std::string(tool) + " feilet" + (message.empty() ? std::string() : ": " + message);
        return false;
    }
    return true;
}

bool MdbReader::listTables(std::vector<std::string>& tables, std::string& error) const
{
    std::string out;
    if (!run("mdb-tables", {"-1", m_mdbPath}, out, error))
        return false;
    tables.clear();
    for (size_t start = 0; start < out.size();) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos)
            end = out.size();
        std::string name = out.substr(start, end - start);
        while (!name.empty() && (name.back() == '\r' || name.back() == ' '))
            name.pop_back();
        if (!name.empty())
            tables.push_back(std::move(name));
        start = end + 1;
    }
    return true;
}

bool MdbReader::readSchema(std::string& schema, std::string& error) const
{
    return run("mdb-schema", {"--no-indexes", "--no-relations", m_mdbPath, "access"}, schema, error);
}

bool MdbReader::exportTable(const std::string& table, MdbTable& out, std::string& error) const
{
    std::string csv;
    if (!run("mdb-export",
             {"-D", "%Y-%m-%d", "-T", "%Y-%m-%d %H:%M:%S", "-0", std::string(kMdbNullMarker), "-b", "strip", m_mdbPath,
              table},
             csv, error))
        return false;
    if (!parseMdbExport(csv, out, error)) {
        error = "tabellen " + table + ": " + error;
        return false;
    }
    return true;
}

} // namespace vendrox
