/*
 * Checks that records turn into JSON and back without loss, and that input which does not fit is
 * refused with the path of the member at fault. Each record lists its members once in a fields()
 * template, which both the writer and the reader visit, so names and order cannot drift apart
 * between the two directions. One sample record with awkward values feeds both the round trip and
 * the comparison of the direct text writer with the tree writer. Other tests cover partial input,
 * the nesting limit, and a type that plugs in through a codec and looks up its own table in the
 * context.
 */
#include "runtime/base/JsonFields.h"

#include <bit>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

namespace {

struct SentenceSave {
    std::string stringText;
    bool isCorrect = false;
    template <class V>
    void fields(V& v) {
        v("stringText", stringText);
        v("isCorrect", isCorrect);
    }
    // Lets the tests compare whole lists, maps and optionals of these records, which rely on the
    // element's own comparison.
    bool operator==(const SentenceSave&) const = default;
};

struct BaseActivitySave {
    std::vector<SentenceSave> sentences;
    template <class V>
    void fields(V& v) {
        v("sentences", sentences);
    }
};

struct MatchSave : BaseActivitySave {
    std::vector<std::string> pairs;
    template <class V>
    void fields(V& v) {
        // The derived fields() hides the base's, so the base must be called by its qualified name;
        // an unqualified call would recurse into itself. Calling it first puts the base's members
        // first in the text, and leaving it out would drop "sentences" in both directions.
        BaseActivitySave::fields(v);
        v("pairs", pairs);
    }
};

// The underlying type sets the range the reader accepts: -1 is refused as out of range for uint8.
enum class Mode : uint8_t { Off, Quiz = 7 };

// Every supported kind of field once, at awkward values.
struct Everything : BaseActivitySave {
    // A new member also needs a line in fields(), a value in sampleEverything() and its own check
    // in the round trip test, as this struct has no comparison of its own that would notice it.
    bool flag = false;
    int8_t i8 = 0;
    uint8_t u8 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    float f = 0;
    double d = 0;
    std::string text;
    Mode mode = Mode::Off;
    std::vector<int> numbers;
    // Elements of vector<bool> are proxies and not real bool references, so code that visits
    // elements by reference does not cover this type by itself.
    std::vector<bool> flags;
    std::array<float, 3> fixed{};
    std::optional<int> maybe;
    std::optional<SentenceSave> maybeRecord;
    std::map<std::string, SentenceSave> byName;
    std::vector<std::vector<SentenceSave>> nested;
    rt::Vec2 v2;
    rt::Vec3 v3;
    rt::Color color;
    template <class V>
    void fields(V& v) {
        BaseActivitySave::fields(v);
        v("flag", flag);
        v("i8", i8);
        v("u8", u8);
        v("i32", i32);
        v("u32", u32);
        v("i64", i64);
        v("u64", u64);
        v("f", f);
        v("d", d);
        v("text", text);
        v("mode", mode);
        v("numbers", numbers);
        v("flags", flags);
        v("fixed", fixed);
        v("maybe", maybe);
        v("maybeRecord", maybeRecord);
        v("byName", byName);
        v("nested", nested);
        v("v2", v2);
        v("v3", v3);
        v("color", color);
    }
};

// Fills the record with values that a careless writer or reader would change: the ends of integer
// ranges, fractions without an exact binary form, a negative zero, characters that need escapes,
// and empty containers.
Everything sampleEverything() {
    Everything e;
    e.flag = true;
    e.i8 = -128;
    e.u8 = 255;
    e.i32 = std::numeric_limits<int32_t>::min();
    e.u32 = std::numeric_limits<uint32_t>::max();
    e.i64 = std::numeric_limits<int64_t>::min();
    // This number needs all 64 bits. A detour through double, which has 53 bits of precision,
    // would turn 18446744073709551615 into 18446744073709551616.
    e.u64 = std::numeric_limits<uint64_t>::max();
    e.f = 0.1f;
    e.d = 1.0 / 3.0;
    e.text = "Καλημέρα \"quoted\"\n\\ tab\t";
    e.mode = Mode::Quiz;
    e.numbers = {3, -1, 0};
    e.flags = {true, false, true};
    e.fixed = {1.5f, -0.0f, 3e-38f};
    // An empty optional is written as null. The round trip test puts 5 into the copy first, so a
    // reader that merely skipped null would be caught.
    e.maybe = std::nullopt;
    e.maybeRecord = SentenceSave{"inside", true};
    // Listed out of order on purpose of comparison: std::map iterates by key, so "a" is visited
    // before "b" whatever the order here.
    e.byName = {{"b", {"second", false}}, {"a", {"first", true}}};
    // The empty inner list must come back as an empty list in first place, not vanish and shift
    // the other one forward.
    e.nested = {{}, {{"x", true}, {"y", false}}};
    e.v2 = {1.25f, -2};
    e.v3 = {0.5f, 0.25f, -8};
    e.color = rt::Color::bytes(255, 128, 0, 64);
    return e;
}

TEST(JsonFields, RecordWritesMembersInDeclarationOrderBaseFirst) {
    MatchSave save;
    save.sentences = {{"I am", true}};
    save.pairs = {"cat-γάτα"};
    EXPECT_EQ(rt::toJsonText(save),
              R"({"sentences":[{"stringText":"I am","isCorrect":true}],"pairs":["cat-γάτα"]})");
}

TEST(JsonFields, EverySupportedFieldTypeReadsBackIdentical) {
    Everything original = sampleEverything();
    std::string text = rt::toJsonText(original);

    Everything copy;
    copy.maybe = 5; // null in the text must clear it
    ASSERT_TRUE(rt::fromJsonText(text, copy)) << text;

    EXPECT_EQ(copy.flag, original.flag);
    EXPECT_EQ(copy.i8, original.i8);
    EXPECT_EQ(copy.u8, original.u8);
    EXPECT_EQ(copy.i32, original.i32);
    EXPECT_EQ(copy.u32, original.u32);
    EXPECT_EQ(copy.i64, original.i64);
    EXPECT_EQ(copy.u64, original.u64);
    // Comparing bits is stricter than ==, which treats 0.0 and -0.0 as equal and so could not
    // notice a lost sign.
    EXPECT_EQ(std::bit_cast<uint32_t>(copy.f), std::bit_cast<uint32_t>(original.f));
    EXPECT_EQ(std::bit_cast<uint64_t>(copy.d), std::bit_cast<uint64_t>(original.d));
    EXPECT_EQ(copy.text, original.text);
    EXPECT_EQ(copy.mode, Mode::Quiz);
    EXPECT_EQ(copy.numbers, original.numbers);
    EXPECT_EQ(copy.flags, original.flags);
    EXPECT_EQ(std::bit_cast<uint32_t>(copy.fixed[1]), std::bit_cast<uint32_t>(-0.0f)); // sign of zero kept
    EXPECT_EQ(copy.fixed, original.fixed);
    EXPECT_EQ(copy.maybe, std::nullopt);
    EXPECT_EQ(copy.maybeRecord, original.maybeRecord);
    EXPECT_EQ(copy.byName, original.byName);
    EXPECT_EQ(copy.nested, original.nested);
    EXPECT_EQ(copy.v2, original.v2);
    EXPECT_EQ(copy.v3, original.v3);
    EXPECT_EQ(copy.color, original.color);
    // Writing the copy again must give the same text, which also covers differences that the
    // comparisons above let through.
    EXPECT_EQ(rt::toJsonText(copy), text);
}

struct FloatHolder {
    float f = 0;
    double d = 0;
    template <class V>
    void fields(V& v) {
        v("f", f);
        v("d", d);
    }
};

TEST(JsonFields, FloatsPrintShortAndReadBackBitForBit) {
    // A float must be printed with the digits that a float needs. Widened to double first, 0.1f
    // would come out as 0.10000000149011612.
    EXPECT_EQ(rt::toJsonText(FloatHolder{0.1f, 0.1}), R"({"f":0.1,"d":0.1})");

    // The fixed seed repeats the same values on each run, so a failure can be reproduced.
    std::mt19937 gen(12345);
    std::uniform_int_distribution<uint32_t> bits32;
    // The edges of the type: largest, smallest normal and smallest subnormal. 16777217 is 2^24 +
    // 1, which a float cannot hold, so the literal is already rounded to 16777216.
    std::vector<float> floats = {std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::denorm_min(),
                                 -0.0f,
                                 16777217.0f,
                                 1.0f / 3.0f};
    // 0.1 + 0.2 is 0.30000000000000004 and needs 17 significant digits to read back exactly.
    std::vector<double> doubles = {std::numeric_limits<double>::max(),
                                   std::numeric_limits<double>::denorm_min(), -0.0, 0.1 + 0.2};
    // Non-finite values have no JSON number; they must still come back.
    floats.push_back(std::numeric_limits<float>::infinity());
    floats.push_back(-std::numeric_limits<float>::infinity());
    doubles.push_back(std::numeric_limits<double>::infinity());
    for (int i = 0; i < 20000; ++i) {
        // Random bit patterns, unlike random values from an interval, reach every size of exponent
        // as well as subnormals, infinities and NaNs.
        floats.push_back(std::bit_cast<float>(bits32(gen)));
        doubles.push_back(std::bit_cast<double>(uint64_t(bits32(gen)) << 32 | bits32(gen)));
    }
    size_t n = 0;
    // Floats and doubles are tested in pairs up to the shorter list. There are 8 + 20000 floats
    // and 5 + 20000 doubles, so n ends at 20005 and the last three floats stay unused.
    for (size_t i = 0; i < floats.size() && i < doubles.size(); ++i, ++n) {
        FloatHolder in{floats[i], doubles[i]}, out;
        ASSERT_TRUE(rt::fromJsonText(rt::toJsonText(in), out)) << rt::toJsonText(in);
        // NaN is unequal to itself and has many bit patterns, so the test asks only that a NaN
        // comes back as some NaN.
        if (std::isnan(in.f))
            EXPECT_TRUE(std::isnan(out.f));
        else
            ASSERT_EQ(std::bit_cast<uint32_t>(out.f), std::bit_cast<uint32_t>(in.f)) << rt::toJsonText(in);
        if (std::isnan(in.d))
            EXPECT_TRUE(std::isnan(out.d));
        else
            ASSERT_EQ(std::bit_cast<uint64_t>(out.d), std::bit_cast<uint64_t>(in.d)) << rt::toJsonText(in);
    }
    EXPECT_GT(n, 20000u);
}

TEST(JsonFields, ReadingOverwritesPresentMembersAndKeepsTheRest) {
    MatchSave save;
    save.sentences = {{"old", true}, {"older", false}};
    save.pairs = {"kept"};
    // "pairs" missing, an unknown member, and a whole list replaced rather than merged.
    ASSERT_TRUE(rt::fromJsonText(R"({"removedLongAgo":[1,2],"sentences":[{"isCorrect":true}]})", save));
    // Two old elements give way to the single one in the text. Had the lists been merged, "older"
    // would still be here.
    ASSERT_EQ(save.sentences.size(), 1u);
    EXPECT_EQ(save.sentences[0], (SentenceSave{"", true})); // fresh element: its missing member is default
    EXPECT_EQ(save.pairs, std::vector<std::string>{"kept"});

    // A nested record member is read in place: its own missing members keep their values.
    Everything e;
    // Only z is in the text, so {1, 2, 3} becomes {1, 2, 9}. This differs from list elements,
    // which start from defaults.
    e.v3 = {1, 2, 3};
    e.color = rt::Color::black();
    ASSERT_TRUE(rt::fromJsonText(R"({"v3":{"z":9},"color":{"a":0.5}})", e));
    EXPECT_EQ(e.v3, (rt::Vec3{1, 2, 9}));
    EXPECT_EQ(e.color, (rt::Color{0, 0, 0, 0.5f}));
}

TEST(JsonFields, WrongTypesAreErrorsNamingTheMemberPath) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Paths join member names and map keys with dots and put list positions in brackets, counted
    // from 0: the third sentence is sentences[2]. A failure at the top level has no path, so the
    // message stands alone, as in the last case. No conversion is attempted: 1 is not a bool, 1.5
    // is not an integer and "12" is not a number.
    const Case cases[] = {
        {R"({"sentences":[{},{},{"isCorrect":1}]})", "sentences[2].isCorrect: expected bool"},
        {R"({"nested":[[],[{"stringText":5}]]})", "nested[1][0].stringText: expected string"},
        {R"({"byName":{"k":{"isCorrect":"no"}}})", "byName.k.isCorrect: expected bool"},
        {R"({"i32":1.5})", "i32: expected integer"},
        {R"({"i8":300})", "i8: 300 out of range for int8"},
        {R"({"u32":-1})", "u32: -1 out of range for uint32"},
        {R"({"u64":18446744073709551616})", "u64: expected integer"}, // beyond 64 bits nlohmann makes a float
        {R"({"f":1e300})", "f: 1e+300 out of range for float"},
        {R"({"d":"12"})", "d: expected number"},
        {R"({"fixed":[1,2]})", "fixed: expected array of 3"},
        {R"({"numbers":{"0":1}})", "numbers: expected array"},
        {R"({"v2":[1,2]})", "v2: expected object"},
        {R"({"maybe":true})", "maybe: expected integer"},
        {R"({"mode":-1})", "mode: -1 out of range for uint8"},
        {R"([{"flag":true}])", "expected object"},
    };
    for (const Case& c : cases) {
        // A new record for each case keeps a partly read one from influencing the next.
        Everything e;
        auto result = rt::fromJsonText(c.text, e);
        ASSERT_FALSE(result) << c.text;
        EXPECT_EQ(result.error(), c.error) << c.text;
    }
}

TEST(JsonFields, AContainerThatFailsToReadKeepsItsOldValue) {
    MatchSave save;
    save.sentences = {{"mine", true}};
    // The first element reads well and the second fails, so a reader that filled the member
    // directly would leave it half replaced. The old list must stay until the whole new one has
    // been read. Null is an error here because isCorrect is not an optional.
    ASSERT_FALSE(rt::fromJsonText(R"({"sentences":[{"isCorrect":false},{"isCorrect":null}]})", save));
    EXPECT_EQ(save.sentences, (std::vector<SentenceSave>{{"mine", true}}));
}

TEST(JsonFields, BrokenTextIsAnErrorWithTheParserMessage) {
    MatchSave save;
    // The last one is refused by the parser itself (number overflow), not by a syntax rule.
    for (const char* text : {"", "{", R"({"sentences":[)", "not json", "{\"a\":1}}", R"({"d":1e999})"}) {
        auto result = rt::fromJsonText(text, save);
        ASSERT_FALSE(result) << text;
        // rfind with position 0 can match only at the start, so this checks the prefix. Input such
        // as 1e999 exceeds the largest double, about 1.8e308.
        EXPECT_EQ(result.error().rfind("[json.exception.", 0), 0u) << result.error();
    }
}

// A hostile file of brackets must be refused by the parser: copying or writing such a tree recurses
// once per level and would exhaust the stack.
TEST(JsonFields, DocumentsNestedPastTheLimitAreRefusedAtParseTime) {
    // Wraps a single 0 in the given number of levels: depth 2 with square brackets gives [[0]].
    auto nested = [](int depth, const char* open, const char* close) {
        std::string s;
        for (int i = 0; i < depth; ++i)
            s += open;
        s += "0";
        for (int i = 0; i < depth; ++i)
            s += close;
        return s;
    };
    const std::string arrays = nested(100000, "[", "]");
    // One level past the limit checks the exact boundary with objects, while the arrays above go
    // far beyond it.
    const std::string objects = nested(rt::kMaxJsonDepth + 1, "{\"a\":", "}");
    for (const std::string* text : {&arrays, &objects}) {
        auto parsed = rt::parseJson(*text);
        ASSERT_FALSE(parsed.ok());
        EXPECT_NE(parsed.error().find("nested deeper than"), std::string::npos) << parsed.error();
    }
    // At the limit a document still reads, and can be copied and written.
    auto atLimit = rt::parseJson(nested(rt::kMaxJsonDepth, "[", "]"));
    ASSERT_TRUE(atLimit.ok()) << atLimit.error();
    rt::Json copy = *atLimit;
    // The text is one opening and one closing bracket for each level plus the 0, hence twice the
    // limit plus 1.
    EXPECT_EQ(copy.dump().size(), size_t(2 * rt::kMaxJsonDepth + 1));
}

// toJsonText writes text directly; toJson builds a tree. Both must say the same thing.
TEST(JsonFields, TextWriterAgreesWithTheTreeWriter) {
    Everything e = sampleEverything();
    // The text is parsed before comparing, so this checks names and values and not the spelling of
    // the text.
    EXPECT_EQ(rt::Json::parse(rt::toJsonText(e)), rt::toJson(e));

    // Escapes and broken UTF-8 (truncated, overlong, surrogate, beyond U+10FFFF, stray continuation bytes):
    // byte for byte the same text, never an exception.
    const char* strings[] = {"Καλημέρα 😀",
                             "\x01\x1f\x7f\b\f\n\r\t\"\\/",
                             "\xce",
                             "\xce"
                             "a",
                             "\xe2\x82"
                             "x",
                             "\xf0\x9f\x98",
                             "\xc0\xaf",
                             "\xed\xa0\x80",
                             "\xf4\x90\x80\x80",
                             "\x80\x80",
                             "a\xffz\xfe"};
    for (const char* text : strings) {
        SentenceSave s{text, false};
        // The arguments ask for compact output, leave non-ASCII characters unescaped, and replace
        // invalid bytes. With its default handler dump() would throw on the broken strings.
        EXPECT_EQ(rt::toJsonText(s), rt::toJson(s).dump(-1, ' ', false, rt::Json::error_handler_t::replace))
            << text;
        SentenceSave back;
        // Only successful reading is required here. The text need not equal the original, since
        // invalid bytes have been replaced.
        ASSERT_TRUE(rt::fromJsonText(rt::toJsonText(s), back)) << text;
    }
    SentenceSave s{"ok \xff\xfe end", false}, back;
    ASSERT_TRUE(rt::fromJsonText(rt::toJsonText(s), back));
    EXPECT_EQ(back.stringText, "ok \xEF\xBF\xBD\xEF\xBF\xBD end"); // one replacement character each
}

// A type of another layer plugs in through JsonCodec and finds its own state through the context.
struct AssetHandle {
    // -1 means no slot. Writing such a handle throws, because at() checks the range and the
    // converted index is far too large.
    int slot = -1;
};
struct AssetTable {
    std::vector<std::string> paths;
};

} // namespace

// Stands outside the unnamed namespace because a specialization must be declared in a namespace
// that encloses the template's own. It also has to come before the first use that needs it, in the
// test below.
template <>
struct rt::JsonCodec<AssetHandle> {
    static void write(Json& out, const AssetHandle& h, JsonWriter& w) {
        // Writes the path and not the slot number, so the text stays valid when a table lists its
        // assets in another order. The writer must carry an AssetTable as its context.
        out = w.context<AssetTable>()->paths.at(h.slot);
    }
    static bool read(const Json& in, AssetHandle& h, JsonReader& r) {
        // The type is checked before get<std::string>(), which throws on anything but a string.
        if (!in.is_string()) return r.fail("expected asset path");
        auto& paths = r.context<AssetTable>()->paths;
        // The search takes the first match, so a path listed twice reads back as its lower slot.
        auto it = std::find(paths.begin(), paths.end(), in.get<std::string>());
        // The codec gives only the reason; the reader puts the path before it, which makes
        // "frames[1]: unknown asset x.png" in the test below.
        if (it == paths.end()) return r.fail("unknown asset " + in.get<std::string>());
        h.slot = int(it - paths.begin());
        return true;
    }
};

namespace {
struct Sprite {
    std::vector<AssetHandle> frames;
    template <class V>
    void fields(V& v) {
        v("frames", frames);
    }
};

TEST(JsonFields, OtherTypesPlugInThroughJsonCodecWithAContext) {
    AssetTable table{{"Assets/a.png", "Assets/b.png"}};
    // Slots 1 and 0 point to b.png and then a.png, so the output shows that the paths come from a
    // lookup and not from the table's order.
    Sprite sprite{{{1}, {0}}};
    rt::JsonWriter w(table);
    EXPECT_EQ(rt::toJson(sprite, w).dump(), R"({"frames":["Assets/b.png","Assets/a.png"]})");
    EXPECT_EQ(rt::toJsonText(sprite, w), R"({"frames":["Assets/b.png","Assets/a.png"]})");

    Sprite back;
    rt::JsonReader r(table);
    ASSERT_TRUE(rt::fromJson(rt::Json::parse(R"({"frames":["Assets/a.png"]})"), back, r));
    ASSERT_EQ(back.frames.size(), 1u);
    EXPECT_EQ(back.frames[0].slot, 0);

    rt::JsonReader r2(table);
    auto bad = rt::fromJson(rt::Json::parse(R"({"frames":["Assets/a.png","x.png"]})"), back, r2);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "frames[1]: unknown asset x.png");
    EXPECT_EQ(r.context<int>(), nullptr); // a context of another type is not handed out
}

} // namespace
