#pragma once
// Language-aware order and case for the word lists (ICU): the glossary sorts English or Greek texts the
// way a reader of that language expects, and its search and letter filters compare upper-cased text
// (final sigma, accented capitals and Latin letters alike: rt::utf8::upper).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vocab {

enum class Language { English, Greek };

class Collation {
public:
    explicit Collation(Language language);
    ~Collation();
    Collation(const Collation&) = delete;
    Collation& operator=(const Collation&) = delete;

    /// Indexes of `texts` in sorted order; equal texts keep their order (a stable sort).
    std::vector<size_t> order(const std::vector<std::string_view>& texts) const;
    /// Negative, 0 or positive as a sorts before, with or after b.
    int compare(std::string_view a, std::string_view b) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

/// The first character (code point) of `text` as UTF-8, or empty.
std::string firstCharacter(std::string_view text);

} // namespace vocab
