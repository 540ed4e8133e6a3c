// The person form's dates: the DDMMYYYY check, the conversion on leaving a date field, the test age and the age
// group. Input: the test date's text, a line feed, the birth date's text.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "app/entry_text.h"
#include "fuzz/fuzz_check.h"
#include "scoring/age_groups.h"
#include "support/quenmar.h"

using namespace vendrox;
using fuzz::require;

namespace {

bool eightDigits(const QString& text)
{
    if (text.size() != 8)
        return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The form's check against the library's date check: both read DDMMYYYY as the same calendar day.
void checkFormDate(const QString& text)
{
    Date date{1, 2, 3};
    const Date before = date;
    const bool read = readFormDate(text, date);
    if (!read) {
        require(date == before, "a refused date leaves the target alone");
    } else {
        require(isValidDate(date) && date.year >= kFirstValidYear, "a read date is a day of the calendar");
        char typed[32];
        std::snprintf(typed, sizeof typed, "%02d%02d%04d", int(date.day), int(date.month), int(date.year));
        require(text == QLatin1String(typed), "a read date is the day typed");
    }
    if (eightDigits(text)) {
        const int32_t ymd = dateTextToYmd(text).toInt();
        const bool fromLibrary = DoCheckIntDate(ymd) == 1 && ymd / 10000 >= kFirstValidYear;
        require(read == fromLibrary, "the form and the library's date check agree");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    const std::string_view first = input.substr(0, newline);
    const std::string_view second = newline == std::string_view::npos ? std::string_view{} : input.substr(newline + 1);
    const QString testText = QString::fromUtf8(first.data(), static_cast<qsizetype>(first.size()));
    const QString bornText = QString::fromUtf8(second.data(), static_cast<qsizetype>(second.size()));

    checkFormDate(testText);
    checkFormDate(bornText);

    // Leaving a date field: whatever was typed so far becomes the record's date, and the age is shown.
    TestRecord record;
    const QString test = dateTextToYmd(testText.left(8));
    const QString born = dateTextToYmd(bornText.left(8));
    if (!test.isEmpty())
        record.personal.TESTDATE = dateFromYmd(test);
    if (!born.isEmpty())
        record.personal.BORNDATE = dateFromYmd(born);
    const TestAgeValue age = TestAge(record.personal);
    if (isValidDate(record.personal.TESTDATE) && isValidDate(record.personal.BORNDATE) &&
        !dateBefore(record.personal.TESTDATE, record.personal.BORNDATE))
        require(age.years >= 0 && age.months >= 0 && age.months <= 11 && age.days >= 0 && age.days <= 30,
                "the age of two valid dates in order is years, months and days");
    ComputeAgeGroup(record);
    require(record.scores.AgeGroupNumber >= 1 && record.scores.AgeGroupNumber <= kAgeGroupCount,
            "every age has a group");
    require(dateDisplayText(record.personal.TESTDATE).size() < 32, "a date's text fits");
    return 0;
}
