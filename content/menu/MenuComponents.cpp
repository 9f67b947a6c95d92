/*
 * Binds the type names that scene documents use to the book menu's component classes.
 */
#include "content/menu/MenuComponents.h"

#include "content/menu/DeletePackages.h"
#include "content/menu/DownloadAllLessons.h"
#include "content/menu/GroupButton.h"
#include "content/menu/GroupDownloader.h"
#include "content/menu/LessonDownloader.h"
#include "runtime/scene/Fields.h"

void registerMenuComponents() {
    // The string is the name known to scene documents, so renaming a class must leave it
    // unchanged. PackageDeleter has no entry because it is abstract; its two subclasses are
    // registered instead.
    rt::registerComponent<LessonDownloader>("LessonDownloader");
    rt::registerComponent<WelcomeDownloader>("WelcomeDownloader");
    rt::registerComponent<XmasDownloader>("XmasDownloader");
    rt::registerComponent<GroupButton>("GroupButton");
    rt::registerComponent<GroupDownloader>("GroupDownloader");
    rt::registerComponent<DeleteGroup>("DeleteGroup");
    rt::registerComponent<DownloadAllLessons>("DownloadAllLessons");
    rt::registerComponent<DeleteAllLessons>("DeleteAllLessons");
}
