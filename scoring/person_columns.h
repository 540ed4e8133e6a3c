// The person's fourteen columns of TESTPERSON (the ID aside), written out once: the database's column name and
// type, the longest text a column keeps, the label the person form and the cover page show, where the field
// stands on the form, the data export's column title and entry, the range a number may have, and the member of
// PersonalData that holds the value. The schema, the store, the earlier-tests list, the export, the import of the
// old Access file, vendrox-score's input, the person form and the cover page all read this table.
// Plain C++ (no Qt, no database): the labels are numbers of the program's string table.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "scoring/test_record.h"
#include "support/string_ids.h"

namespace vendrox {

enum class PersonColumnType
{
    Text,    // VARCHAR: at most maxChars characters are kept
    Integer, // INTEGER
    Date,    // DATE; a date not entered is stored as NULL
};

// The columns by their place in TESTPERSON, counted after the ID.
enum PersonColumnIndex : int
{
    PersonName = 0,
    PersonAddress,
    PersonTelephone,
    PersonNationality,
    PersonHomeLanguage,
    PersonEducation,
    PersonTestedAt,
    PersonTestLeader,
    PersonSex,
    PersonAge,
    PersonTestDate,
    PersonBirthDate,
    PersonHandedness,
    PersonOther,
};
inline constexpr int kPersonColumnCount = 14;

struct PersonColumn
{
    const char* column = nullptr; // TESTPERSON column name
    PersonColumnType type = PersonColumnType::Text;
    int maxChars = 0;                  // Text: the longest text the database keeps (the column holds one more)
    StringId label = StrName;          // the person form's and the cover page's label
    int formField = -1;                // the field's place on the person form (tab order)
    int formChars = 0;                 // the longest entry the form's field takes
    const char* exportTitle = nullptr; // the data export's column title
    int exportEntry = -1;              // the entry of the export's list (0..13, the person entries in export order)
    int32_t minValid = 0;              // Integer: the range a stored value may have
    int32_t maxValid = 0;
    std::string PersonalData::*text = nullptr; // Text: where the value lives
    int32_t PersonalData::*whole = nullptr;    // Integer
    Date PersonalData::*date = nullptr;        // Date
};

namespace person_columns_detail {

inline constexpr int32_t kAnyMin = std::numeric_limits<int32_t>::min();
inline constexpr int32_t kAnyMax = std::numeric_limits<int32_t>::max();

constexpr PersonColumn text(const char* column, StringId label, int formField, int formChars, const char* exportTitle,
                            int exportEntry, std::string PersonalData::*member)
{
    return {.column = column,
            .type = PersonColumnType::Text,
            .maxChars = kMaxTextChars,
            .label = label,
            .formField = formField,
            .formChars = formChars,
            .exportTitle = exportTitle,
            .exportEntry = exportEntry,
            .text = member};
}

constexpr PersonColumn whole(const char* column, StringId label, int formField, int formChars, const char* exportTitle,
                             int exportEntry, int32_t minValid, int32_t maxValid, int32_t PersonalData::*member)
{
    return {.column = column,
            .type = PersonColumnType::Integer,
            .label = label,
            .formField = formField,
            .formChars = formChars,
            .exportTitle = exportTitle,
            .exportEntry = exportEntry,
            .minValid = minValid,
            .maxValid = maxValid,
            .whole = member};
}

constexpr PersonColumn date(const char* column, StringId label, int formField, int formChars, const char* exportTitle,
                            int exportEntry, Date PersonalData::*member)
{
    return {.column = column,
            .type = PersonColumnType::Date,
            .label = label,
            .formField = formField,
            .formChars = formChars,
            .exportTitle = exportTitle,
            .exportEntry = exportEntry,
            .date = member};
}

} // namespace person_columns_detail

// Indexed by PersonColumnIndex. The export's ALDER (entry 10) is the age at testing worked out from the two dates,
// not the stored AGE.
inline constexpr std::array<PersonColumn, kPersonColumnCount> kPersonColumns = [] {
    using namespace person_columns_detail;
    return std::array<PersonColumn, kPersonColumnCount>{{
        text("NAMN", StrName, 0, 49, "NAVN", 0, &PersonalData::NAMN),
        text("ADRESS", StrAddress, 1, 49, "ADRESSE", 1, &PersonalData::ADRESS),
        text("TELEFON", StrTelephone, 2, 20, "TFN", 2, &PersonalData::TELEFON),
        text("NATIONALITET", StrNationality, 3, 20, "NASJON", 3, &PersonalData::NATIONALITET),
        text("HOMELANGUAGE", StrHomeLanguage, 4, 20, "MORSMAL", 4, &PersonalData::HOMELANGUAGE),
        text("UTBILDNING", StrEducation, 5, 49, "UTDANN", 5, &PersonalData::UTBILDNING),
        text("TESTAD_VID", StrTestedAt, 6, 49, "TEST_VED", 6, &PersonalData::TESTAD_VID),
        text("TESTLEDARE", StrTestLeader, 7, 49, "TESTLED", 7, &PersonalData::TESTLEDARE),
        whole("SEX", StrSex, 12, 1, "KON_1M2K", 11, 0, 2, &PersonalData::SEX),
        whole("AGE", StrTestAge, 11, 8, "ALDER", 10, kAnyMin, kAnyMax, &PersonalData::AGE),
        date("TESTDATE", StrTestDate, 9, 8, "TESTDAT", 8, &PersonalData::TESTDATE),
        date("BORNDATE", StrBirthDate, 10, 8, "FODELSED", 9, &PersonalData::BORNDATE),
        whole("HANDEDNESS", StrHandedness, 13, 1, "HAN_1V2H", 12, 0, 4, &PersonalData::HANDEDNESS),
        text("OTHER", StrOther, 8, 49, "ANNET", 13, &PersonalData::OTHER),
    }};
}();

// The column shown at place formField of the person form, or nullptr.
constexpr const PersonColumn* personColumnOnForm(int formField)
{
    for (const PersonColumn& c : kPersonColumns)
        if (c.formField == formField)
            return &c;
    return nullptr;
}

// The column of the export's person entry (0..13), or nullptr.
constexpr const PersonColumn* personColumnOfExportEntry(int entry)
{
    for (const PersonColumn& c : kPersonColumns)
        if (c.exportEntry == entry)
            return &c;
    return nullptr;
}

// The column list "NAMN, ADRESS, ..., OTHER" in table order, each name followed by suffix ("=?" for an UPDATE).
std::string personColumnList(const char* suffix = "");

} // namespace vendrox
