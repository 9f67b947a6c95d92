/*
 * Sorts and compares texts by the rules of English or Greek through ICU, and cuts the first
 * character from UTF-8 text. The constructor makes the collator once; compare and order use it, or
 * fall back on plain byte order when it is null. order returns positions instead of moving texts,
 * so callers can rearrange their own rows.
 */
#include "vocabulary/data/TextOrder.h"

#include <algorithm>
#include <numeric>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "runtime/base/Log.h"
#include "runtime/base/Utf8.h"

namespace vocab {

struct Collation::Impl {
    std::unique_ptr<icu::Collator> collator;
};

Collation::Collation(Language language) : m_impl(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = language == Language::Greek ? icu::Locale("el") : icu::Locale("en");
    m_impl->collator.reset(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status)) {
        rt::logError("no collator for ", locale.getName(), " (", u_errorName(status),
                     "); plain order is used");
        m_impl->collator.reset();
    }
}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
Collation::~Collation() = default;

int Collation::compare(std::string_view a, std::string_view b) const {
    if (!m_impl->collator) return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = m_impl->collator->compareUTF8(icu::StringPiece(a.data(), int32_t(a.size())),
                                                       icu::StringPiece(b.data(), int32_t(b.size())), status);
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

std::vector<size_t> Collation::order(const std::vector<std::string_view>& texts) const {
    std::vector<size_t> idx(texts.size());
    std::iota(idx.begin(), idx.end(), size_t(0));
    if (!m_impl->collator) {
        std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return texts[a] < texts[b]; });
        return idx;
    }
    // Sort keys once per text: a thousand rows would otherwise be compared through ICU ten thousand times.
    std::vector<std::string> keys(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        icu::UnicodeString u =
            icu::UnicodeString::fromUTF8(icu::StringPiece(texts[i].data(), int32_t(texts[i].size())));
        // The call without a buffer only measures. It returns the bytes needed, so the second call
        // fills the resized string exactly.
        int32_t n = m_impl->collator->getSortKey(u, nullptr, 0);
        keys[i].resize(size_t(std::max(n, 0)));
        m_impl->collator->getSortKey(u, reinterpret_cast<uint8_t*>(keys[i].data()), n);
    }
    // ICU sort keys are made to be compared byte by byte, which is what std::string does.
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    return idx;
}

std::string firstCharacter(std::string_view text) {
    if (text.empty()) return {};
    size_t pos = 0;
    // decode moves pos past one character, so pos becomes its length in bytes: 2 for "Ω".
    rt::utf8::decode(text, pos);
    return std::string(text.substr(0, pos));
}

} // namespace vocab
