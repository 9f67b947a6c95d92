/*
 * Types into a text field through the harness's input and checks its text, caret, selection and
 * events. Field builds the field with its label and placeholder and collects what the two events
 * report, so a test can compare whole histories. A click on the node selects the field and starts
 * an edit; typing before that has no effect.
 */
#include <gtest/gtest.h>

#include "runtime/ui/InputField.h"
#include "tests/ui/UiHarness.h"

using namespace rt;

namespace {
// The members are set up in the order they are declared, and each node needs the harness or the
// node before it. The listeners keep a pointer to this object, so it must stay where it was built.
struct Field {
    std::vector<std::string> changes, ends; // outlive the harness: its shutdown still ends the edit
    test::UiHarness h;
    Node& node = h.box(h.canvas, "Name", {0, 0}, {600, 60});
    Node& label = node.addChild("Text");
    Node& hint = node.addChild("Placeholder");
    InputField* field = nullptr;
    Field() {
        label.setAnchors({0, 0}, {1, 1});
        auto& t = label.add<Text>();
        t.fontSize = 30;
        t.wrap = false;
        hint.setAnchors({0, 0}, {1, 1});
        hint.add<Text>().text = "Your name";
        field = &node.add<InputField>();
        field->textComponent = &t;
        field->placeholder = hint.get<Text>();
        field->onValueChanged.add([this](std::string s) { changes.push_back(std::move(s)); });
        field->onEndEdit.add([this](std::string s) { ends.push_back(std::move(s)); });
        h.runtime.frame();
    }
    void type(const std::string& s) {
        h.input().enterText(s);
        h.runtime.frame();
    }
    // Press and release fall in one frame here, and the field must still see the key. Shift stays
    // down through that frame and comes up in one of its own, so it can't leak into the next key.
    void key(Key k, bool shift = false) {
        if (shift) h.input().pressKey(Key::Shift);
        h.input().pressKey(k);
        h.input().releaseKey(k);
        h.runtime.frame();
        if (shift) {
            h.input().releaseKey(Key::Shift);
            h.runtime.frame();
        }
    }
};
} // namespace

TEST(InputField, TypingWhileSelectedEditsAtTheCaretAndFiresValueChangedEachTime) {
    Field f;
    f.type("ignored");
    EXPECT_EQ(f.field->text, "") << "not selected: typing goes nowhere";
    f.h.pointer.click(f.node);
    EXPECT_TRUE(f.field->isFocused());
    f.type("Μαρία");
    f.type("!");
    EXPECT_EQ(f.field->text, "Μαρία!");
    // The caret counts characters, not bytes: the five Greek letters take ten bytes in UTF-8. Left
    // twice puts it at 4, so Backspace removes the accented letter before it and Delete the one
    // after it.
    EXPECT_EQ(f.field->caretPosition(), 6);
    EXPECT_EQ(f.label.get<Text>()->text, "Μαρία!");
    EXPECT_FALSE(f.hint.get<Text>()->enabled()) << "the placeholder hides once there is text";
    f.key(Key::Left);
    f.key(Key::Left);
    f.key(Key::Backspace);
    EXPECT_EQ(f.field->text, "Μαρα!");
    f.key(Key::Delete);
    EXPECT_EQ(f.field->text, "Μαρ!");
    f.key(Key::Home);
    f.type("Κ");
    EXPECT_EQ(f.field->text, "ΚΜαρ!");
    // One entry for each change, not for each letter: five letters typed in one frame give one.
    // Caret moves and the ignored typing give none.
    EXPECT_EQ(f.changes, (std::vector<std::string>{"Μαρία", "Μαρία!", "Μαρα!", "Μαρ!", "ΚΜαρ!"}));
}

TEST(InputField, TypingReplacesTheSelectionAndShiftArrowsExtendIt) {
    Field f;
    f.field->setText("crossword");
    f.h.pointer.click(f.node);
    f.field->setCaretPosition(1);
    f.field->setSelectionAnchorPosition(0);
    f.field->moveTextEnd(true);
    EXPECT_EQ(f.field->selectionAnchorPosition(), 0);
    EXPECT_EQ(f.field->selectionFocusPosition(), 9);
    f.type("A");
    EXPECT_EQ(f.field->text, "A");
    f.field->setText("abcdef");
    // Drops the old selection as well, so the anchor is at 2. Two steps with Shift select "cd",
    // and Backspace then removes just those two, not the "b" before them.
    f.field->setCaretPosition(2);
    f.key(Key::Right, true);
    f.key(Key::Right, true);
    EXPECT_EQ(f.field->selectionAnchorPosition(), 2);
    EXPECT_EQ(f.field->selectionFocusPosition(), 4);
    f.key(Key::Backspace);
    EXPECT_EQ(f.field->text, "abef");
    EXPECT_EQ(f.field->caretPosition(), 2);
}

TEST(InputField, CharacterLimitCutsTypingAndTextSetFromCode) {
    Field f;
    f.field->characterLimit = 1;
    f.h.pointer.click(f.node);
    f.type("xy");
    EXPECT_EQ(f.field->text, "x");
    f.type("z");
    EXPECT_EQ(f.field->text, "x") << "full";
    f.field->selectAll();
    f.type("q");
    EXPECT_EQ(f.field->text, "q") << "a selection makes room";
    f.field->setText("long");
    EXPECT_EQ(f.field->text, "l");
}

TEST(InputField, ValueChangedFromCodeFiresOnlyThroughSetTextAndOnlyOnAChange) {
    Field f;
    f.field->setText("one");
    f.field->setText("one");
    f.field->setTextWithoutNotify("two");
    EXPECT_EQ(f.changes, (std::vector<std::string>{"one"}));
    EXPECT_EQ(f.label.get<Text>()->text, "two");
    // A listener that rewrites the text (upper case) is heard once more with the rewritten text.
    f.field->onValueChanged.add([&](std::string s) {
        std::string up;
        for (char c : s)
            up += char(std::toupper(static_cast<unsigned char>(c)));
        f.field->setText(up);
    });
    f.h.pointer.click(f.node);
    f.field->selectAll();
    // The listener in Field notes "a", then this one sets "A", which fires both again. Setting "A"
    // a second time is no change, and that ends the recursion.
    f.type("a");
    EXPECT_EQ(f.field->text, "A");
    EXPECT_EQ(f.changes.back(), "A");
}

TEST(InputField, EnterEndsTheEditEscapeRestoresAndAPressPutsTheCaretUnderThePointer) {
    Field f;
    f.field->setText("hello world");
    f.h.pointer.click(f.node);
    f.key(Key::End);
    f.type("!");
    f.key(Key::Enter);
    EXPECT_FALSE(f.field->isFocused());
    EXPECT_EQ(f.ends, (std::vector<std::string>{"hello world!"}));
    EXPECT_EQ(f.h.events.selected(), nullptr);

    f.h.pointer.click(f.node);
    f.type(" again");
    f.key(Key::Escape);
    EXPECT_EQ(f.field->text, "hello world!") << "escape gives back the text the edit began with";

    // Pressing on the fourth character's right half puts the caret after it.
    Text* t = f.label.get<Text>();
    Vec2 local = t->characterPosition(3);
    float advance = t->layout().chars[3].advance;
    // The pointer works in screen coordinates, so the point inside the label is transformed first.
    // Three quarters of the advance is past the middle of the character at index 3, which puts the
    // caret at 4.
    Vec3 world = t->node().worldMatrix().transformPoint({local.x + advance * 0.75f, local.y + 5, 0});
    f.h.pointer.click(Vec2{world.x, world.y});
    EXPECT_EQ(f.field->caretPosition(), 4);
    // Pressing elsewhere deselects and ends the edit.
    f.h.pointer.click(Vec2{10, 10});
    EXPECT_FALSE(f.field->isFocused());
    // Three edits have ended: by Enter, by Escape and by the press outside.
    EXPECT_EQ(f.ends.size(), 3u);
}

TEST(InputField, ANonInteractableFieldCannotBeActivated) {
    Field f;
    f.field->setInteractable(false);
    f.h.pointer.click(f.node);
    // A click and a direct call are separate ways into an edit, and both must be refused.
    f.field->activateInputField();
    EXPECT_FALSE(f.field->isFocused());
    f.type("x");
    EXPECT_EQ(f.field->text, "");
}
