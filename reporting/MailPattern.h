#pragma once
// The e-mail pattern of the score-report form, as the form's owners wrote it (in the common
// regular-expression dialect, with \uHHHH ranges), matched case-sensitively: a capital letter is refused.

#include <string_view>

/// The pattern text itself (905 characters).
std::string_view mailPattern();

/// True when the whole of `address` (UTF-8) matches the pattern. Text that is not valid UTF-8 is refused.
/// Takes time in proportion to the square of the length at worst, whatever is typed.
bool isValidEmail(std::string_view address);

/// The pattern text matched as it is written, which can take exponential time on a failing address:
/// 1 matched, 0 not, -1 gave up after `timeLimit` (ICU's units, about milliseconds; 0: no limit). For
/// holding isValidEmail to it.
int matchesGivenPattern(std::string_view address, int timeLimit);
