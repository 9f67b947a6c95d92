#pragma once
// The book menu's lesson and group controls, for scene documents.

/// Registers LessonDownloader, WelcomeDownloader, XmasDownloader, GroupButton, GroupDownloader,
/// DeleteGroup, DownloadAllLessons and DeleteAllLessons.
void registerMenuComponents();
