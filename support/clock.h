// Today's date through a clock that tests can set.
#pragma once

#include <ctime>
#include <optional>

namespace vendrox {

struct CalendarDate
{
    int year = 0;
    int month = 0;
    int day = 0;
};

class Clock
{
public:
    // The local date, or the fixed date when one is set.
    static CalendarDate today()
    {
        if (fixed())
            return *fixed();
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    }
    static void setFixedToday(std::optional<CalendarDate> date) { fixed() = date; }

private:
    static std::optional<CalendarDate>& fixed()
    {
        static std::optional<CalendarDate> value;
        return value;
    }
};

} // namespace vendrox
