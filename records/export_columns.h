// The columns of the data export: names, values and the file's encoding. Plain C++, shared by the export screen
// and vendrox-score. The caller runs the scoring before it asks for the score columns.
#pragma once

#include <array>
#include <bitset>
#include <string>
#include <string_view>
#include <vector>

#include "scoring/person_columns.h"
#include "scoring/test_record.h"

namespace vendrox {

// The twenty entries of the export list, in list order.
enum ExportEntry : int
{
    ExportNavn = 0,
    ExportAdresse,
    ExportTelefon,
    ExportNasjonalitet,
    ExportMorsmal,
    ExportUtdanning,
    ExportTestetVed,
    ExportTestleder,
    ExportTestdato,
    ExportFodselsdato,
    ExportTestalder,
    ExportKjonn,
    ExportHandpreferanse,
    ExportAnnet,
    ExportPrimaryIndexes,
    ExportOrdinarie,
    ExportAPDeltest,
    ExportAPIndexes,
    ExportTM,
    ExportRawScores,
};
inline constexpr int kExportEntryCount = 20;
inline constexpr int kExportPersonEntryCount = kPersonColumnCount; // entries 0..13

using ExportSelection = std::bitset<kExportEntryCount>;

inline ExportSelection allExportEntries()
{
    return ExportSelection{}.set();
}
// The text of a person entry that holds one (entries 0..7 and 13), else nullptr.
const std::string* exportPersonText(const PersonalData& personal, int entry);
std::string* exportPersonText(PersonalData& personal, int entry);

// Whether the selection writes NORMGRP and score columns (entries 14..19), so that each test must be scored.
bool exportNeedsScoring(const ExportSelection& selection);

// The list texts of the twenty entries (UTF-8).
extern const char* const kExportEntryTexts[kExportEntryCount];
// The header names of the person entries 0..13, from the table of the person's columns.
inline constexpr std::array<const char*, kExportPersonEntryCount> kExportPersonColumns = [] {
    std::array<const char*, kExportPersonEntryCount> titles{};
    for (int entry = 0; entry < kExportPersonEntryCount; ++entry)
        titles[static_cast<size_t>(entry)] = personColumnOfExportEntry(entry)->exportTitle;
    return titles;
}();

// The header names of the selected columns in file order, NID first (UTF-8).
std::vector<std::string> exportColumnNames(const ExportSelection& selection);

struct ExportLineOptions
{
    // Person entries written as empty fields (vendrox-score: columns its input did not have).
    std::bitset<kExportPersonEntryCount> blankPersonEntries;
};

// Appends the header: every name followed by a tab, no line end (UTF-8).
void appendExportHeader(std::string& line, const ExportSelection& selection);
// Appends one test's fields, each followed by a tab, no line end (UTF-8). The score columns are read from
// record.scores as they stand. Fields are not quoted, so a tab, carriage return or line feed inside a text is
// written as a blank: it would otherwise shift the columns or split the line.
void appendExportRecord(std::string& line, const TestRecord& record, const ExportSelection& selection,
                        const ExportLineOptions& options = {});

enum class ExportEncoding
{
    CodePage1252Crlf,
    Utf8Lf
};

// Appends utf8 in the file's encoding followed by its line end. A character that code page 1252 lacks (or a byte
// that is not UTF-8) is written as '?'; returns how many were replaced.
int appendEncodedLine(std::string& out, std::string_view utf8, ExportEncoding encoding);

// UTF-8 to code page 1252, '?' for what it lacks; returns how many characters were replaced.
int toCodePage1252(std::string_view utf8, std::string& out);
// Whether code page 1252 holds every character of utf8 (and utf8 is valid UTF-8).
bool fitsCodePage1252(std::string_view utf8);
// The first selected person entry whose text code page 1252 cannot hold, or -1.
int firstPersonEntryBeyondCodePage1252(const PersonalData& personal, const ExportSelection& selection);

} // namespace vendrox
