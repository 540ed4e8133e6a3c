// How the texts of the entry fields are read: the leading number, the raw score reading rule and the date fields.
// Qt Core only, so that these rules can be checked on their own.
#pragma once

#include <QString>

#include <cstdint>

#include "scoring/test_record.h"

namespace vendrox {

// The leading whole number of a text (blanks, an optional sign, digits); 0 when it does not start with one.
long long leadingNumber(const QString& text);

// A raw score field's value by the reading rule: empty is -99; else the text's leading whole number (0 when it has
// none).
int32_t readRawEntry(const QString& text);
// Whether a raw score field's text is acceptable: empty, or digits (after a leading minus: -99) giving a value from 0
// to the maximum or -99. Anything else ("-" alone, letters, blanks) is refused, never read as 0.
bool rawEntryAcceptable(const QString& text, int32_t maximum);

// A typed DDMMYYYY text in YYYYMMDD order (characters past the text's end count as absent).
QString dateTextToYmd(const QString& dmy);
// A date field's text: exactly eight digits DDMMYYYY giving a day of the calendar from 1900 on. False for anything
// else (a digit missing is never read as another date).
bool readFormDate(const QString& text, Date& date);
// Year, month and day of a YYYYMMDD text, each read as its leading digits (absent parts give 0).
Date dateFromYmd(const QString& ymd);

} // namespace vendrox
