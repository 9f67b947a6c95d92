/*
 * Feeds JSON text to parseBookConfig and checks both outcomes of its result: the filled settings,
 * or an error that names the file and, where a field is at fault, the path of that field.
 */
#include <gtest/gtest.h>

#include "settings/config/BookConfig.h"

TEST(BookConfig, ReadsEveryFieldAndItsCorePackages) {
    auto c = parseBookConfig(R"({"BOOK_TITLE": "Sample", "DLC_FOLDER": "sample/", "EMBEDDED_ASSETS": true,
        "URLConnect": "http://127.0.0.1:8080/lookup", "serverPlaceholder": "https://content.invalid/",
        "corePackages": [{"URL": "https://content.invalid/platform_OSbookmenu.zip", "name": "Book menu"}]})",
                             "book.json");
    ASSERT_TRUE(c.ok()) << c.error();
    EXPECT_EQ(c->BOOK_TITLE, "Sample");
    EXPECT_TRUE(c->EMBEDDED_ASSETS);
    // The text leaves this key out, so the value checked is its default.
    EXPECT_FALSE(c->RESET_ON_UPDATE);
    ASSERT_EQ(c->corePackages.size(), 1u);
    EXPECT_EQ(c->corePackages[0].name, "Book menu");
    // The query and the fragment are cut off and %20 is decoded to a space.
    EXPECT_EQ(lastPathSegment("https://a.example/Android/sample/L%201.zip?x=1#y"), "L 1.zip");
}

TEST(BookConfig, ErrorsNameTheFileAndTheField) {
    // Nesting this deep must hit the parser's depth limit instead of exhausting the stack. The
    // string has a name because the case table keeps only a pointer into it.
    const std::string deep = "{\"corePackages\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{", "book.json: not valid JSON"},
        {deep.c_str(), "book.json: not valid JSON: nested deeper than"},
        {R"({"DLC_FOLDER": "x/"})", "book.json: BOOK_TITLE: missing"},
        {R"({"BOOK_TITLE": 3, "DLC_FOLDER": "x/"})", "book.json: BOOK_TITLE: expected string"},
        {R"({"BOOK_TITLE": "B", "DLC_FOLDER": "x/", "URLConnect": "file:///etc/passwd"})",
         "book.json: URLConnect: must be an http or https address"},
        {R"({"BOOK_TITLE": "B", "DLC_FOLDER": "x/", "corePackages": [{"name": "n"}]})",
         "book.json: corePackages[0].URL: missing"},
    };
    for (auto& c : cases) {
        auto r = parseBookConfig(c.text, "book.json");
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_NE(r.error().find(c.expected), std::string::npos) << r.error();
    }
}
