#include "scoring/person_columns.h"

#include <string_view>

namespace vendrox {

namespace {

// Every place on the form and every export entry is taken by exactly one column, and every column has the member
// of its type and no other: a slip in the table fails the build.
constexpr bool eachOnce(int (*key)(const PersonColumn&))
{
    for (int k = 0; k < kPersonColumnCount; ++k) {
        int seen = 0;
        for (const PersonColumn& c : kPersonColumns)
            seen += key(c) == k ? 1 : 0;
        if (seen != 1)
            return false;
    }
    return true;
}
static_assert(eachOnce([](const PersonColumn& c) { return c.formField; }));
static_assert(eachOnce([](const PersonColumn& c) { return c.exportEntry; }));

constexpr bool membersMatchTypes()
{
    for (const PersonColumn& c : kPersonColumns) {
        const bool text = c.text != nullptr;
        const bool whole = c.whole != nullptr;
        const bool date = c.date != nullptr;
        if (text + whole + date != 1 || text != (c.type == PersonColumnType::Text) ||
            whole != (c.type == PersonColumnType::Integer) || date != (c.type == PersonColumnType::Date))
            return false;
        if ((c.type == PersonColumnType::Text) != (c.maxChars > 0) || c.formChars < 1 ||
            (c.type == PersonColumnType::Text && c.formChars > c.maxChars) || c.minValid > c.maxValid)
            return false;
    }
    return true;
}
static_assert(membersMatchTypes());

// No two columns share a name or a member.
constexpr bool distinct()
{
    for (size_t i = 0; i < kPersonColumns.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            const PersonColumn& a = kPersonColumns[i];
            const PersonColumn& b = kPersonColumns[j];
            if (std::string_view(a.column) == b.column || std::string_view(a.exportTitle) == b.exportTitle ||
                (a.text && a.text == b.text) || (a.whole && a.whole == b.whole) || (a.date && a.date == b.date))
                return false;
        }
    return true;
}
static_assert(distinct());

} // namespace

std::string personColumnList(const char* suffix)
{
    std::string list;
    for (const PersonColumn& c : kPersonColumns) {
        if (!list.empty())
            list += ", ";
        list += c.column;
        list += suffix;
    }
    return list;
}

} // namespace vendrox
