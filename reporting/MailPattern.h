#pragma once
// The e-mail pattern of the score-report form, as the form's owners wrote it (in the common
// regular-expression dialect, with \uHHHH ranges), matched case-sensitively: a capital letter is refused.

#include <string_view>

/// The pattern text itself (905 characters).
std::string_view mailPattern();

/// True when the whole of `address` (UTF-8) matches the pattern. Text that is not valid UTF-8 is refused.
bool isValidEmail(std::string_view address);
