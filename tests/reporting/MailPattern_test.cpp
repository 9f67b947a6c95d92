// The score-report form's e-mail pattern: what it accepts and refuses.

#include "reporting/MailPattern.h"

#include <gtest/gtest.h>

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
