#pragma once
// Dotted version texts ("1.4", "2.0.1") compared position by position.

#include <string>

struct VersionCompare {
    /// True when `candidate` is the same as or later than `reference`. Missing positions count as 0; a
    /// position that is not a number on either side is skipped, so an absent reference ("") only lets
    /// later positions decide.
    static bool IsVersionLater(const std::string& candidate, const std::string& reference);
};
