/*
 * Turns a package's address into its storage key. Query and fragment are cut first and escapes
 * decoded last, so an escaped mark stays part of the name: "x/a%3Fb.zip?v=1" gives "a?b.zip".
 */
#include "core/records/DLC.h"

namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecode(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // A percent sign without two hex digits after it is copied as it stands: "50%" stays
        // "50%".
        if (s[i] == '%' && i + 2 < s.size()) {
            int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += char(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}
} // namespace

std::string lastPathSegment(const std::string& url) {
    size_t end = url.find_first_of("?#");
    std::string path = url.substr(0, end);
    size_t slash = path.find_last_of('/');
    return percentDecode(slash == std::string::npos ? path : path.substr(slash + 1));
}

std::string DLC::fileName() const {
    return lastPathSegment(URL);
}
