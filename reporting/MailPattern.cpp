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

const icu::RegexPattern& compiled() {
    static std::unique_ptr<icu::RegexPattern> pattern;
    static std::once_flag once;
    std::call_once(once, [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError where{};
        pattern.reset(icu::RegexPattern::compile(
            icu::UnicodeString::fromUTF8(icu::StringPiece(kPattern.data(), int32_t(kPattern.size()))), 0,
            where, status));
        VERIFY(U_SUCCESS(status) && pattern);
    });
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

bool isValidEmail(std::string_view address) {
    if (!validUtf8(address)) return false;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(address.data(), int32_t(address.size())));
    std::unique_ptr<icu::RegexMatcher> m(compiled().matcher(text, status));
    if (U_FAILURE(status) || !m) return false;
    // The pattern's own ^ and $ anchor it; find() is what the common dialect's IsMatch does, so a final
    // line feed before $ is read the same way.
    const bool found = m->find(status);
    return U_SUCCESS(status) && found;
}
