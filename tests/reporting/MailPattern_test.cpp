// The score-report form's e-mail pattern: what it accepts and refuses.

#include "reporting/MailPattern.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

TEST(MailPattern, IsKeptExactlyAsGiven) {
    EXPECT_EQ(mailPattern().size(), 905u);
}

TEST(MailPattern, AcceptsAndRefusesAddressesAsTheFormExpects) {
    struct Case {
        const char* address;
        bool valid;
    } cases[] = {
        {"teacher@school.gr", true},
        {"m.papadopoulou2@mail.school.gr", true},
        {"teacher@school.gr.", true}, // one trailing dot after the domain
        {"a+b&c'd@x9.example", true},
        {"δάσκαλος@σχολείο.gr", true}, // non-ASCII letters from U+00A0 on
        {"\"two words\"@school.gr", true},
        {"Teacher@school.gr", false}, // matching is case-sensitive
        {"teacher@School.gr", false},
        {"teacher@school.GR", false},
        {"teacher@school", false}, // needs a dotted domain
        {"teacher@school.gr..", false},
        {"teacher@school.g1", false}, // the last label ends in a letter
        {"teacher@-school.gr", false},
        {"teacher.@school.gr", false},
        {"teacher school@school.gr", false},
        {"@school.gr", false},
        {"", false},
        {"te\xffr@school.gr", false}, // not UTF-8
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValidEmail(c.address), c.valid) << c.address;
}

TEST(MailPattern, AcceptsAndRefusesWhatThePatternAsWrittenDoes) {
    // Every domain of up to five characters from letters, digits, the label punctuation, a non-ASCII
    // letter, a capital and "@", behind a plain and a quoted local part; then longer random addresses.
    const std::vector<std::string> alphabet = {"a", "1", ".", "-", "_", "~", "α", "A", "@"};
    std::vector<std::string> domains = {""};
    for (size_t from = 0, length = 1; length <= 5; ++length) {
        const size_t to = domains.size();
        for (size_t i = from; i < to; ++i)
            for (const std::string& c : alphabet)
                domains.push_back(domains[i] + c);
        from = to;
    }
    size_t accepted = 0, checked = 0;
    for (const char* local : {"t", "\"a b\""})
        for (const std::string& d : domains) {
            const std::string address = std::string(local) + "@" + d;
            const int given = matchesGivenPattern(address, 0);
            ASSERT_EQ(isValidEmail(address), given == 1) << address;
            accepted += given == 1;
            ++checked;
        }
    EXPECT_GT(accepted, 500u) << "the table holds both kinds";

    std::mt19937 random(14);
    const std::vector<std::string> wide = {"a", "b", "1", ".", ".", "-", "_", "~", "α", "@", "+", "\"", " "};
    for (int n = 0; n < 20000; ++n) {
        std::string address;
        const int length = 3 + int(random() % 14);
        for (int i = 0; i < length; ++i)
            address += wide[random() % wide.size()];
        const int given = matchesGivenPattern(address, 2000);
        if (given < 0) continue; // too slow as written: the case below
        ASSERT_EQ(isValidEmail(address), given == 1) << address;
    }
}

TEST(MailPattern, AnswersAtOnceForADomainOfManyLabels) {
    // As written, the pattern tries exponentially many splits of these: 22 labels take seconds.
    std::string labels;
    for (int i = 0; i < 2000; ++i)
        labels += "a.";
    EXPECT_FALSE(isValidEmail("teacher@" + labels + "1"));
    EXPECT_TRUE(isValidEmail("teacher@" + labels + "gr"));
    EXPECT_TRUE(isValidEmail("teacher@" + labels + "gr."));
    EXPECT_EQ(matchesGivenPattern("teacher@" + labels.substr(0, 60) + "1", 200), -1)
        << "the reason for all this";
}
