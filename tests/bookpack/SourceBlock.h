#pragma once
// A lesson file's activity block for the packer's kind checks, and what a check reports of it.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/bookpack/Activities.h"
#include "tools/bookpack/BookSource.h"

namespace test {

/// A block of `kind`: its "activity:" line is line 9, then one item a line from line 10 on.
inline bookpack::ActivitySource sourceBlock(const std::string& kind,
                                            std::vector<std::vector<std::string>> items) {
    bookpack::ActivitySource a;
    a.kind = kind;
    a.line = 9;
    int line = 10;
    for (auto& f : items)
        a.items.push_back({f, line++});
    return a;
}

struct SourceReport {
    int line;
    std::string message;
};

/// Every mistake the block's kind reports of it in `lesson`; its highest score in `*total`.
inline std::vector<SourceReport> checkSource(const bookpack::Lesson& lesson,
                                             const bookpack::ActivitySource& a, int* total = nullptr) {
    const bookpack::ActivityKind* kind = bookpack::findActivityKind(a.kind);
    EXPECT_TRUE(kind) << a.kind;
    std::vector<SourceReport> out;
    if (!kind) return out;
    int t = kind->check(lesson, a, [&](int line, const std::string& m) { out.push_back({line, m}); });
    if (total) *total = t;
    return out;
}

} // namespace test
