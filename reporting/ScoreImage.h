#pragma once
// The score pictures of the results screen. PrintScore draws the screens at 840 x 590 into
// DEFAULT_PATH/tempPrint.png and hands it to the default printer; SaveScreenshot draws them at
// 1280 x 720 into the desktop folder, named after the lesson. Both draw offscreen, so the learner's
// window never changes size, and both say what happened within a few seconds, also when it failed.
// AckButton opens the acknowledgements.

#include <string>

#include "reporting/ScoreCapture.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Object.h"
#include "runtime/scene/Routine.h"
#include "runtime/scene/TypeRegistry.h"
#include "runtime/ui/Sprite.h"

class PopupWindow;

/// The capture sizes.
struct ScoreResolution {
    int width, height;
};
inline constexpr ScoreResolution kRegularResolution{1280, 720};
inline constexpr ScoreResolution kPrintResolution{840, 590};

class PrintScore : public rt::Component {
public:
    /// How long the picture may take to appear, and lp to take the job (real seconds).
    static inline double waitSeconds = 5;
    static inline double printerSeconds = 10;

    rt::Asset<rt::Sprite> texture2D;
    std::string printerName;
    int copies = 1;
    rt::Ref<PopupWindow> printPopUp;
    rt::Ref<PopupWindow> notifyPopup;

    /// DEFAULT_PATH + "/tempPrint.png".
    static std::string printImagePath();
    void OnClick();
    void onClickPrint();
    rt::Routine printScreenShot();

    template <class V>
    void fields(V& v) {
        v("printerName", printerName);
        v("copies", copies);
    }
    static void methods(rt::MethodList<PrintScore>& m) { m("OnClick", &PrintScore::OnClick); }

protected:
    void onActivated() override;
    void onDeactivated() override;

private:
    bool m_busy = false;
};

class SaveScreenshot : public rt::Component {
public:
    rt::Ref<PopupWindow> notifyPopup;
    std::string screenShotName;

    void OnClick();
    rt::Routine saveScreen(std::string path);

    template <class V>
    void fields(V&) {}
    static void methods(rt::MethodList<SaveScreenshot>& m) { m("OnClick", &SaveScreenshot::OnClick); }

protected:
    void onActivated() override;
    void onDeactivated() override;

private:
    bool m_busy = false;
};

class AckButton : public rt::Component {
public:
    rt::Asset<rt::AudioClip> clickSound;
    void OnClick();
    template <class V>
    void fields(V& v) {
        v("clickSound", clickSound);
    }
    static void methods(rt::MethodList<AckButton>& m) { m("OnClick", &AckButton::OnClick); }

protected:
    void onActivated() override;
    void onDeactivated() override;
};
