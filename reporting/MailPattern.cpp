#include "reporting/MailPattern.h"

#include <memory>
#include <mutex>

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "runtime/base/Log.h"
#include "runtime/base/Verify.h"

namespace {

// Kept exactly as given; ICU's syntax reads \d, \xHH and \uHHHH the same way.
constexpr std::string_view kPattern =
    R"(^((([a-z]|\d|[!#\$%&'\*\+\-\/=\?\^_`{\|}~]|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])+(\.([a-z]|\d|[!#\$%&'\*\+\-\/=\?\^_`{\|}~]|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])+)*)|((\x22)((((\x20|\x09)*(\x0d\x0a))?(\x20|\x09)+)?(([\x01-\x08\x0b\x0c\x0e-\x1f\x7f]|\x21|[\x23-\x5b]|[\x5d-\x7e]|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])|(\\([\x01-\x09\x0b\x0c\x0d-\x7f]|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF]))))*(((\x20|\x09)*(\x0d\x0a))?(\x20|\x09)+)?(\x22)))@((([a-z]|\d|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])|(([a-z]|\d|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])([a-z]|\d|-|\.|_|~|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])*([a-z]|\d|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])))\.)+(([a-z]|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])|(([a-z]|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])([a-z]|\d|-|\.|_|~|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])*([a-z]|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])))\.?$)";

// The given domain part, "(label\.)+ last \.?", lets a label hold dots, so an address that fails (a
// domain of many one-letter labels ending in a digit) is tried in exponentially many splits: 22 labels
// take seconds, a few more hang the form. Its language is the same as "X (C* X)? \. Y (C* Y)? \.?", with X
// a letter, digit or non-ASCII character, Y the same without digits and C either or "-._~": labels in a
// row always read as one label. That is: the first character is an X, some dot has an X before it and a
// Y after it, every character is a C, and the domain ends in a Y, perhaps followed by one dot. Which dot
// does not matter, so the form below takes the last one and never looks back (an atomic group, a
// possessive run, the end checked behind): linear in the length. The local part stays as given; a test
// holds the two to each other.
#define MAIL_U R"(\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF)"
constexpr std::string_view kDomain =
    R"((?>[a-z\d)" MAIL_U R"(](?:[a-z\d\-._~)" MAIL_U R"(]*[a-z\d)" MAIL_U R"(])?\.[a-z)" MAIL_U
    R"(])[a-z\d\-._~)" MAIL_U R"(]*+$(?<=[a-z)" MAIL_U R"(]\.?))";
#undef MAIL_U

std::unique_ptr<icu::RegexPattern> compile(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    std::unique_ptr<icu::RegexPattern> pattern(icu::RegexPattern::compile(
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size()))), 0, where, status));
    VERIFY(U_SUCCESS(status) && pattern);
    return pattern;
}

const icu::RegexPattern& linear() {
    static std::unique_ptr<icu::RegexPattern> pattern;
    static std::once_flag once;
    std::call_once(once, [] {
        const size_t at = kPattern.find("@(((");
        VERIFY(at != std::string_view::npos);
        pattern = compile(std::string(kPattern.substr(0, at + 1)) + std::string(kDomain));
    });
    return *pattern;
}

const icu::RegexPattern& given() {
    static std::unique_ptr<icu::RegexPattern> pattern;
    static std::once_flag once;
    std::call_once(once, [] { pattern = compile(kPattern); });
    return *pattern;
}

bool validUtf8(std::string_view s) {
    int32_t i = 0;
    const auto n = int32_t(s.size());
    while (i < n) {
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, n, c);
        if (c < 0) return false;
    }
    return true;
}

} // namespace

std::string_view mailPattern() {
    return kPattern;
}

namespace {

/// -1 when the match ran out of its time limit (0: none).
int matches(const icu::RegexPattern& pattern, std::string_view address, int32_t timeLimit) {
    if (!validUtf8(address)) return 0;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(address.data(), int32_t(address.size())));
    std::unique_ptr<icu::RegexMatcher> m(pattern.matcher(text, status));
    if (U_FAILURE(status) || !m) return 0;
    if (timeLimit > 0) m->setTimeLimit(timeLimit, status);
    // The pattern's own ^ and $ anchor it; find() is what the common dialect's IsMatch does, so a final
    // line feed before $ is read the same way.
    const bool found = m->find(status);
    if (status == U_REGEX_TIME_OUT) return -1;
    return U_SUCCESS(status) && found ? 1 : 0;
}

} // namespace

bool isValidEmail(std::string_view address) {
    return matches(linear(), address, 0) == 1;
}

int matchesGivenPattern(std::string_view address, int timeLimit) {
    return matches(given(), address, timeLimit);
}
