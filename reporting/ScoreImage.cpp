// PrintScore, SaveScreenshot, AckButton.

#include "reporting/ScoreImage.h"

#include <chrono>
#include <filesystem>

#include "content/saveload/SaveLoadManager.h"
#include "core/events/EventManager.h"
#include "core/events/Events.h"
#include "core/popups/PopupManager.h"
#include "runtime/base/Log.h"
#include "runtime/base/Platform.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Runtime.h"
#include "runtime/ui/Button.h"
#include "settings/main/MainSettings.h"

namespace fs = std::filesystem;

namespace {

/// Wall-clock seconds: other parties (a server, a printer, the disk) take real time, also in headless
/// runs whose frame clock is virtual.
double wallSeconds() {
    // The steady clock does not jump when the system time is set, but its values only mean
    // something as differences, as in the deadlines below.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The owner's address is the tag under which the handler is stored. unwire removes by the same
// tag, so activating and deactivating in turn does not pile up handlers. An object without a
// button is left alone.
void wire(rt::Component& owner, std::function<void()> onClick) {
    if (auto* b = owner.get<rt::Button>()) b->onClick.add(std::move(onClick), &owner);
}
void unwire(rt::Component& owner) {
    if (auto* b = owner.get<rt::Button>()) b->onClick.removeOwner(&owner);
}

// Gives null when there is no popup manager; callers store the result in their notifyPopup either
// way.
PopupWindow* notice(const std::string& text) {
    auto* popups = PopupManager::Instance();
    return popups ? popups->popUp("NotifyPopup", text, 3) : nullptr;
}

void relabelButton(rt::Button* button, const std::string& label) {
    if (rt::Text* t = PopupWindow::labelOf(button)) t->setText(label);
}

/// Waits (real seconds, at most `limit`) until the file exists.
rt::Routine waitForFile(const std::string& path, double limit, bool& found) {
    const double deadline = wallSeconds() + limit;
    std::error_code ec;
    co_await rt::until([&] { return fs::exists(path, ec) || wallSeconds() >= deadline; });
    // The wait ends for either of two reasons, so the file is tested once more; one that turns up
    // just at the deadline still counts.
    found = fs::exists(path, ec);
}

} // namespace

// ---- PrintScore ----

std::string PrintScore::printImagePath() {
    MainSettings* settings = MainSettings::Instance();
    if (!settings) return "";
    // Packaged content lives in the installed, read-only folder: the picture goes to the writable one.
    const std::string folder =
        settings->EMBEDDED_ASSETS ? rt::platform().persistentDataPath : settings->DEFAULT_PATH;
    return folder.empty() ? std::string() : folder + "/tempPrint.png";
}

void PrintScore::onActivated() {
    wire(*this, [this] { OnClick(); });
}
void PrintScore::onDeactivated() {
    unwire(*this);
}

void PrintScore::OnClick() {
    // The question is already open, or a picture is on its way to the printer.
    if (m_busy || printPopUp.alive()) return;
    auto* popups = PopupManager::Instance();
    if (!popups) return;
    // The popup may outlive this button, so its callback holds a checked reference instead of a
    // bare this.
    rt::Ref<PrintScore> self = this;
    printPopUp = popups->popUp(
        "ActionPopup", "Print your score", "Are you sure?",
        [self] {
            if (self.alive()) self->onClickPrint();
        },
        true);
    if (PopupWindow* p = printPopUp.get()) {
        relabelButton(p->cancel.get(), "No");
        relabelButton(p->yes.get(), "Yes");
    }
}

void PrintScore::onClickPrint() {
    if (m_busy) return;
    std::error_code ec;
    // An old picture must go first: the path is the same for each print, and waitForFile would
    // otherwise accept the previous one. Errors are ignored here because a folder that cannot be
    // written shows up as a failed capture.
    fs::remove(printImagePath(), ec);
    fs::create_directories(fs::path(printImagePath()).parent_path(), ec);
    startRoutine(printScreenShot());
}

rt::Routine PrintScore::printScreenShot() {
    // Blocks further clicks until the job is settled. Each co_return below, and the normal end,
    // has to clear it again, or the button stays dead.
    m_busy = true;
    const std::string path = printImagePath();
    if (path.empty()) {
        rt::logError("print picture: DEFAULT_PATH NOT set !!");
        notifyPopup = notice("Not printed!");
        m_busy = false;
        co_return;
    }
    // The question closes at the end of this frame: draw on the next one, without it.
    co_await rt::nextFrame();
    bool found = false;
    if (auto made = captureScreens(kPrintResolution.width, kPrintResolution.height, path); !made) {
        // found stays false after a failed capture, so this case and a file that never appears
        // share the one exit below.
        rt::logError("print picture: ", made.error());
    } else {
        co_await waitForFile(path, waitSeconds, found);
        if (!found) rt::logError("print picture: ", path, " did not appear");
    }
    if (!found) {
        notifyPopup = notice("Not printed!");
        m_busy = false;
        co_return;
    }
    PrintJob job = startPrintJob(path);
    // A job that did not start gets 127 at once and skips the loop; -1 means still running.
    int status = job.pid > 0 ? -1 : 127;
    const double deadline = wallSeconds() + printerSeconds;
    // Polls once a frame so the screen stays live while lp works. The status is read before the
    // clock, so a job that finishes right at the deadline keeps its real result. With
    // printerSeconds at 10, a job still running after 10 s is ended and counts as 128.
    while (status < 0) {
        status = printJobStatus(job);
        if (status >= 0) break;
        if (wallSeconds() >= deadline) {
            cancelPrintJob(job);
            rt::logError("lp did not take ", path, " within ", printerSeconds, " s");
            status = 128;
            break;
        }
        co_await rt::nextFrame();
    }
    // Zero says that lp accepted the file, not that paper came out.
    if (status == 0) {
        rt::logInfo("print picture ", path, " handed to the default printer");
        notifyPopup = notice("Printed!");
    } else {
        rt::logWarning("lp refused ", path, job.error.empty() ? "" : " (" + job.error + ")", ", status ",
                       status);
        // The picture stays on disk for the learner until the next confirmed print removes it.
        notifyPopup = notice("No printer found. The picture is kept in " + path);
    }
    m_busy = false;
}

// ---- SaveScreenshot ----

void SaveScreenshot::onActivated() {
    wire(*this, [this] { OnClick(); });
}
void SaveScreenshot::onDeactivated() {
    unwire(*this);
}

void SaveScreenshot::OnClick() {
    // A second tap while the picture is made, or while its notice still shows, is the same request.
    if (m_busy || notifyPopup.alive()) return;
    SaveLoadManager* saves = SaveLoadManager::Instance();
    // Without a save manager the title is empty, and the name becomes "Score".
    screenShotName = screenshotNameFor(saves ? saves->lessonTitle : std::string());
    auto folder = desktopFolder();
    if (!folder) {
        rt::logError("screenshot: ", folder.error());
        notifyPopup = notice("Not saved!");
        return;
    }
    // Never "Saved!" without writing: a name already taken gets the next free one.
    startRoutine(saveScreen(freePngPath(*folder, screenShotName)));
}

// The path is taken by value because the routine runs on after OnClick has returned and its
// temporary string is gone.
rt::Routine SaveScreenshot::saveScreen(std::string path) {
    m_busy = true;
    co_await rt::nextFrame();
    bool found = false;
    if (auto made = captureScreens(kRegularResolution.width, kRegularResolution.height, path); !made) {
        rt::logError("screenshot: ", made.error());
    } else {
        // Uses the same limit as PrintScore, so changing waitSeconds there changes it here too.
        co_await waitForFile(path, PrintScore::waitSeconds, found);
        if (!found) rt::logError("screenshot: ", path, " did not appear");
    }
    if (found) rt::logInfo("screenshot saved to ", path);
    // Success and failure meet here, so m_busy needs clearing in one place only.
    notifyPopup = notice(found ? "Saved!" : "Not saved!");
    m_busy = false;
}

// ---- AckButton ----

void AckButton::onActivated() {
    wire(*this, [this] { OnClick(); });
}
void AckButton::onDeactivated() {
    unwire(*this);
}

void AckButton::OnClick() {
    // The sound event goes out first and does not depend on a popup manager being there.
    EventManager::Instance().Dispatch(SoundClipEvent(clickSound.value));
    if (auto* popups = PopupManager::Instance()) popups->popUp("AcknowPopup", "", 0);
}
