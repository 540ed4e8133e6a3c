// What the fuzz targets share: a property that must hold, else the run stops with the input saved.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace vendrox::fuzz {

[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

inline void require(bool holds, const char* what)
{
    if (!holds)
        fail(what);
}

// Whether text holds a byte below 0x20 or 0x7F (a control character or the start of a terminal sequence).
inline bool hasControlByte(std::string_view text)
{
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return true;
    }
    return false;
}

} // namespace vendrox::fuzz
