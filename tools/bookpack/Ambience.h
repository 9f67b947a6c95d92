#pragma once
// Sound and ambience on the book's screens: the round settings, help and about buttons, the info button
// with its bubble, the music's start and the screens that silence it, the background animations, and
// the About screen.

#include <string>

#include "tools/bookpack/BookSource.h"
#include "tools/bookpack/SceneDoc.h"
#include "tools/bookpack/Scenes.h"
#include "tools/bookpack/UiKit.h"

namespace bookpack {

/// Round buttons in a row ending at `right` (from the parent's right edge): the audio settings, and on
/// the book menu also help and About.
void menuButtons(Ui& ui, BundlePlan& plan, DocNode& parent, float right, Color face, Color ink,
                 bool helpAndAbout);
/// The info button at (`right`, `top`) from the parent's top right corner, its bubble below it showing the
/// activity's title. Add it after everything it may cover, so the bubble is drawn above them.
inline constexpr float kInfoSize = 96;
void infoButton(Ui& ui, BundlePlan& plan, DocNode& parent, float right, float top, Color face, Color ink);
/// The background music starts with the book menu and plays for the rest of the run.
void startsMusic(SceneDoc& doc);
/// The music is silent while this screen is shown.
void silencesMusic(SceneDoc& doc);
/// A gentle pulse now and then on `node` (a background shape), at random.
void backgroundPulse(BundlePlan& plan, DocNode& node, float initDelay);
/// The About screen: the book, the application with its libraries and their licences, credits.
Json aboutScreen(Ui& ui, const Book& book);

} // namespace bookpack
