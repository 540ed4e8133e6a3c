// Today's date and the current moment through a clock that tests can set.
#pragma once

#include <sys/time.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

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

    // The moment as ISO-8601 UTC text with microseconds ("2024-03-14T09:05:07.123456Z"), or the fixed text when one
    // is set. Text of this form sorts as the moments do, and two rows written one after the other differ in it.
    static std::string utcNow()
    {
        if (fixedNow())
            return *fixedNow();
        timeval now{};
        gettimeofday(&now, nullptr);
        std::tm utc{};
        const std::time_t seconds = now.tv_sec;
        gmtime_r(&seconds, &utc);
        char text[96];
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                      utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(now.tv_usec));
        return text;
    }
    static void setFixedUtcNow(std::optional<std::string> moment) { fixedNow() = std::move(moment); }

    // Milliseconds on a clock that only runs forward and goes on counting while the machine sleeps (so a workstation
    // woken after an hour has been unused for an hour), or the fixed value when one is set. Only differences of two
    // readings mean anything.
    static std::int64_t elapsedMs()
    {
        if (fixedElapsed())
            return *fixedElapsed();
        timespec now{};
        clock_gettime(CLOCK_BOOTTIME, &now);
        return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }
    static void setFixedElapsedMs(std::optional<std::int64_t> ms) { fixedElapsed() = ms; }
    // Moves a fixed elapsed clock on (tests).
    static void advanceElapsedMs(std::int64_t ms)
    {
        if (fixedElapsed())
            *fixedElapsed() += ms;
    }

private:
    static std::optional<std::int64_t>& fixedElapsed()
    {
        static std::optional<std::int64_t> value;
        return value;
    }

    static std::optional<std::string>& fixedNow()
    {
        static std::optional<std::string> value;
        return value;
    }

    static std::optional<CalendarDate>& fixed()
    {
        static std::optional<CalendarDate> value;
        return value;
    }
};

} // namespace vendrox
