/*
 * Turns the texts of entry fields into scores and dates. The readers built on leadingNumber are
 * tolerant and stop at the first character that is no digit. rawEntryAcceptable and readFormDate
 * look at the characters first, so that a text the tolerant readers would cut short is refused
 * instead.
 */
#include "app/entry_text.h"

#include <algorithm>
#include <cstdint>

namespace vendrox {

long long leadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        // Further digits are dropped once value reaches this bound, so a long text cannot
        // overflow; what is left is still far outside int32_t and gets clamped by readRawEntry.
        if (value < 1'000'000'000'000LL)
            value = value * 10 + (text[i].unicode() - u'0');
    }
    return negative ? -value : value;
}

int32_t readRawEntry(const QString& text)
{
    const QString t = text.left(255);
    if (t.isEmpty())
        return MissingScore;
    // Without the clamp the cast would wrap: "4294967297" would be read as 1 instead of the
    // largest int32_t.
    return static_cast<int32_t>(std::clamp<long long>(leadingNumber(t), INT32_MIN, INT32_MAX));
}

bool rawEntryAcceptable(const QString& text, int32_t maximum)
{
    if (text.isEmpty())
        return true;
    // Digits only, after an optional minus that must lead some ("-" alone is not a number, and never an IQ of 0).
    const QStringView digits = QStringView(text).mid(text.startsWith(QLatin1Char('-')) ? 1 : 0);
    const auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), digit))
        return false;
    const int32_t value = readRawEntry(text);
    // With a maximum of 19, "019" and "-99" pass while "20" and "-5" fail.
    return value == MissingScore || (value >= 0 && value <= maximum);
}

QString dateTextToYmd(const QString& dmy)
{
    // "24121987" becomes "19871224".
    return dmy.mid(4, 4) + dmy.mid(2, 2) + dmy.mid(0, 2);
}

bool readFormDate(const QString& text, Date& date)
{
    if (text.size() != 8 ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
        return false;
    const Date read{static_cast<int16_t>(text.mid(4, 4).toInt()), static_cast<uint16_t>(text.mid(2, 2).toInt()),
                    static_cast<uint16_t>(text.mid(0, 2).toInt())};
    if (!isValidDate(read))
        return false;
    // Written only after the check, so the caller's date keeps its value on failure.
    date = read;
    return true;
}

Date dateFromYmd(const QString& ymd)
{
    Date d;
    d.year = static_cast<int16_t>(leadingNumber(ymd.left(4)));
    d.month = static_cast<uint16_t>(leadingNumber(ymd.mid(4, 2)));
    d.day = static_cast<uint16_t>(leadingNumber(ymd.mid(6, 2)));
    return d;
}

} // namespace vendrox
