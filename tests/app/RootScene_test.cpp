// The application's root scene as a learner meets it.

#include <gtest/gtest.h>

#include "core/storage/StorageRecords.h"
#include "settings/main/MainSettings.h"
#include "tests/boot/BootWorld.h"

using boottest::BootWorld;

TEST(RootScene, ProgressThatCannotBeKeptIsSaidOnceAndTheBookStillOpens) {
    BootWorld w;
    w.config.EMBEDDED_ASSETS = true;
    test::writeFile(w.packaged() / "Assets" / "bookmenu", w.menu);
    std::filesystem::create_directories(w.packaged() / "Music");
    // A store that cannot be opened: a folder where its file would be.
    std::filesystem::create_directories(w.dir / "blocked" / "preferences.sqlite");
    Storage::setDatabasePath(w.dir / "blocked" / "preferences.sqlite");
    w.start();
    int notices = 0;
    rt::Node* shown = nullptr;
    auto look = [&] {
        PopupWindow* p = w.popup("NotifyPopup");
        rt::Node* now = p ? &p->node() : nullptr;
        if (now && now != shown) {
            ++notices;
            EXPECT_EQ(p->info->getText(), MainSettings::kProgressNotKeptNotice);
        }
        shown = now;
    };
    ASSERT_TRUE(w.runUntil([&] {
        look();
        return w.runtime.findScene("BookMenu") != nullptr;
    }));
    for (int frame = 0; frame < 60 * 20; ++frame) { // longer than the notice stays, saves keep failing
        Storage::Instance().SaveData("L1.Info", std::string("progress"));
        w.runtime.frame();
        look();
    }
    EXPECT_EQ(notices, 1);
}
