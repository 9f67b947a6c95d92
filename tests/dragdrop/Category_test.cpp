// Category jars on a headless board: several items a jar, the lid closing on a jar that holds exactly
// its own items, the full jar refusing more, restore and restart.

#include <gtest/gtest.h>

#include "core/storage/Storage.h"
#include "tests/dragdrop/Board.h"
#include "tests/support/TempDir.h"

using test::Board;
using test::Kind;

namespace {

class CategoryTest : public ::testing::Test {
protected:
    CategoryTest() { Storage::setDatabasePath(dir / "preferences.sqlite"); }
    test::IsolatedHome home;
    test::TempDir dir;
};

// Jar 1 wants three animals (and takes at most four), jar 2 one fruit.
Board animalsAndFruit() {
    return Board(Kind::Jars, {{1, "", false, 3, 4}, {2, "", false, 1, 4}},
                 {{"cat", 1}, {"dog", 1}, {"cow", 1}, {"pear", 2}, {"fig", 2}});
}

bool closed(Board& b, int jar) {
    return !b.open(jar) && b.lid(jar).localPosition() == b.target(jar).localPosition();
}

TEST_F(CategoryTest, AJarWithAWrongItemStaysOpenAndAJarWithExactlyItsItemsCloses) {
    Board b = animalsAndFruit();
    const rt::Vec3 lidStart = b.lid(1).localPosition();
    b.drop(1, 1);
    b.drop(2, 1);
    b.drop(5, 1); // a fruit among the animals
    b.drop(4, 2);
    EXPECT_EQ(b.target(1).child(0), &b.item(5)); // the newest on top
    b.check();
    EXPECT_EQ(b.score(), 3);
    // The fruit in the jar and the cow left in the pool: one effect each, however the wrong item is found.
    EXPECT_EQ(b.engine->effectsRunning(), 2);
    EXPECT_FALSE(closed(b, 1));   // holds a wrong item
    EXPECT_FALSE(b.open(2));      // closed at once; its lid slides on
    EXPECT_EQ(b.text(1), "CAT!"); // a right item shows its replacement text
    EXPECT_EQ(b.colour(b.item(1)), test::kRight);
    b.settle();
    EXPECT_TRUE(closed(b, 2));
    EXPECT_EQ(b.where(5), "Pool");
    EXPECT_FALSE(closed(b, 1)); // two of its three: still open
    EXPECT_EQ(b.lid(1).localPosition(), lidStart);
    // A closed jar takes no more; a right item cannot be taken out of an open one.
    b.drop(5, 2);
    EXPECT_EQ(b.where(5), "Pool");
    b.drop(1, 0);
    EXPECT_EQ(b.where(1), "Panel1");

    b.drop(3, 1);
    b.check();
    b.settle();
    EXPECT_EQ(b.score(), 4);
    EXPECT_TRUE(closed(b, 1));
}

TEST_F(CategoryTest, AFullJarRefusesAFurtherItem) {
    Board b(Kind::Jars, {{1, "", false, 1, 2}, {2, "", false, 2, 4}}, {{"cat", 1}, {"pear", 2}, {"fig", 2}});
    b.drop(2, 1);
    b.drop(3, 1);
    b.drop(1, 1);
    EXPECT_EQ(b.where(1), "Pool");
    EXPECT_TRUE(b.item(1).get<Drag>()->blocking());
    EXPECT_EQ(b.target(1).get<CatPanel>()->itemCount(), 2);
}

TEST_F(CategoryTest, JarsAreRestoredAfterLeavingAndRestartOpensThemAgain) {
    {
        Board b = animalsAndFruit();
        b.drop(1, 1);
        b.drop(2, 1);
        b.drop(4, 2);
        b.drop(5, 1);
        b.check();
        b.settle();
    }
    Board b = animalsAndFruit();
    EXPECT_EQ(b.where(1), "Panel1");
    EXPECT_EQ(b.where(2), "Panel1");
    EXPECT_EQ(b.where(4), "Panel2");
    EXPECT_EQ(b.where(3), "Pool");
    EXPECT_EQ(b.where(5), "Pool");
    EXPECT_EQ(b.score(), 3);
    EXPECT_TRUE(closed(b, 2));
    EXPECT_FALSE(closed(b, 1));
    EXPECT_EQ(b.text(1), "CAT!");

    const rt::Vec3 lidStart = b.target(2).get<CatPanel>()->capStartPos;
    b.restart();
    b.settle();
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(b.where(i), "Pool") << i;
        EXPECT_TRUE(b.item(i).get<Drag>()->blocking()) << i;
        EXPECT_EQ(b.colour(b.item(i)), rt::Color::white()) << i;
    }
    EXPECT_EQ(b.text(1), "cat");
    EXPECT_TRUE(b.open(1) && b.open(2));
    EXPECT_EQ(b.lid(2).localPosition(), lidStart);
    EXPECT_NE(lidStart, b.target(2).localPosition());
    EXPECT_EQ(b.score(), 0);
}

} // namespace
