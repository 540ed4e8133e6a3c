// A text in a fixed-capacity field, as the discrepancy rows hold them: capacity N includes the terminator,
// so at most N - 1 characters fit. A text that does not fit is never cut short: the field stays unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace vendrox {

template <std::size_t N> class FixedText
{
    static_assert(N >= 2, "a field holds at least one character");

public:
    static constexpr std::size_t capacity = N;

    FixedText() = default;

    // Stores text when it fits and returns whether it did.
    bool assign(std::string_view text)
    {
        if (text.size() >= N)
            return false;
        m_size = text.size();
        text.copy(m_chars.data(), m_size);
        m_chars[m_size] = '\0';
        return true;
    }
    void clear() { assign({}); }

    const char* c_str() const { return m_chars.data(); }
    std::string_view view() const { return {m_chars.data(), m_size}; }
    std::string str() const { return std::string(view()); }
    bool empty() const { return m_size == 0; }
    operator std::string_view() const { return view(); }

    friend bool operator==(const FixedText& a, std::string_view b) { return a.view() == b; }

private:
    std::array<char, N> m_chars{};
    std::size_t m_size = 0;
};

} // namespace vendrox
