#include "records/earlier_tests_list.h"

#include "store/database.h"

namespace vendrox {

namespace {

// Longer texts are stored by other programs only; a list cell never shows more than the 49 characters the
// program's own fields hold.
constexpr SQLLEN kTextBuffer = 256; // 49 characters of up to four bytes each, with room to spare

QString listText(const char* buffer, SQLLEN indicator)
{
    if (indicator == SQL_NULL_DATA || indicator <= 0)
        return {};
    const qsizetype bytes = indicator >= kTextBuffer ? kTextBuffer - 1 : static_cast<qsizetype>(indicator);
    QString text = QString::fromUtf8(buffer, bytes);
    if (text.size() <= kMaxTextChars)
        return text;
    // Cut after the 49th character, never inside a surrogate pair.
    qsizetype units = 0;
    for (int chars = 0; chars < kMaxTextChars && units < text.size(); ++chars)
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    text.truncate(units);
    return text;
}

Date listDate(const SQL_DATE_STRUCT& value, SQLLEN indicator)
{
    return indicator == SQL_NULL_DATA ? Date{} : fromSqlDate(value);
}

} // namespace

QString listDateText(const Date& date)
{
    if (date == Date{})
        return {};
    return QString::asprintf("%02d-%02d-%04d", int(date.day), int(date.month), int(date.year));
}

bool readStoredPersons(Database& db, std::vector<StoredPerson>& rows)
{
    Statement stmt(db);
    // Fixed text only: the order is the list's own business (it sorts names as a Norwegian reader expects).
    if (!stmt.execDirect("SELECT ID, NAMN, TESTLEDARE, TESTDATE, OTHER, SEX, BORNDATE, UTBILDNING, NATIONALITET, "
                         "HOMELANGUAGE FROM TESTPERSON"))
        return false;

    struct TextColumn
    {
        SQLUSMALLINT number;
        QString StoredPerson::*field;
        char buffer[kTextBuffer];
        SQLLEN indicator;
    };
    TextColumn texts[] = {
        {2, &StoredPerson::name, {}, 0},        {3, &StoredPerson::testLeader, {}, 0},
        {5, &StoredPerson::other, {}, 0},       {8, &StoredPerson::education, {}, 0},
        {9, &StoredPerson::nationality, {}, 0}, {10, &StoredPerson::homeLanguage, {}, 0},
    };
    int32_t id = 0;
    int32_t sex = 0;
    SQL_DATE_STRUCT testDate{};
    SQL_DATE_STRUCT bornDate{};
    SQLLEN idIndicator = 0;
    SQLLEN sexIndicator = 0;
    SQLLEN testDateIndicator = 0;
    SQLLEN bornDateIndicator = 0;
    if (!stmt.bindColInt(1, &id, &idIndicator) || !stmt.bindColDate(4, &testDate, &testDateIndicator) ||
        !stmt.bindColInt(6, &sex, &sexIndicator) || !stmt.bindColDate(7, &bornDate, &bornDateIndicator))
        return false;
    for (TextColumn& column : texts) {
        SQLRETURN rc =
            SQLBindCol(stmt.handle(), column.number, SQL_C_CHAR, column.buffer, kTextBuffer, &column.indicator);
        if (!SQL_SUCCEEDED(rc)) {
            db.ShowDatabaseError(stmt.handle());
            return false;
        }
    }

    for (;;) {
        const FetchResult fetched = stmt.fetch();
        if (fetched == FetchResult::NoRow)
            return true;
        if (fetched == FetchResult::Error)
            return false;
        StoredPerson& row = rows.emplace_back();
        row.id = id;
        for (const TextColumn& column : texts)
            row.*column.field = listText(column.buffer, column.indicator);
        row.testDate = listDate(testDate, testDateIndicator);
        row.bornDate = listDate(bornDate, bornDateIndicator);
        row.sex = sexIndicator == SQL_NULL_DATA ? 0 : sex;
    }
}

} // namespace vendrox
