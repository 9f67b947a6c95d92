// SendMail, MailForm, ClearCred.
//   1. The form
//   2. Opening, confirming, checking
//   3. Posting and the reset after a success

#include "reporting/SendMail.h"

#include <chrono>

#include "content/loader/AssetBundleLoader.h"
#include "content/saveload/SaveLoadManager.h"
#include "core/popups/PopupManager.h"
#include "core/storage/Storage.h"
#include "reporting/MailPattern.h"
#include "reporting/ScoreImage.h"
#include "runtime/base/JsonFields.h"
#include "runtime/base/Log.h"
#include "runtime/net/DefaultClient.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/TypeRegistry.h"
#include "runtime/ui/Button.h"
#include "settings/main/MainSettings.h"

namespace {

/// Wall-clock seconds: other parties (a server, a printer, the disk) take real time, also in headless
/// runs whose frame clock is virtual.
double wallSeconds() {
    // Steady time, unaffected by changes to the system clock; only differences between two
    // readings are meaningful.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A key that is missing and a storage that fails both give an empty text, so the form still opens,
// just without a suggestion.
std::string remembered(const char* key) {
    try {
        return Storage::Instance().GetString(key).value_or("");
    } catch (const StorageError& e) {
        rt::logError("cannot read \"", key, "\": ", e.what());
        return "";
    }
}

// Follows child names down from the root and gives null at the first one missing, so a popup laid
// out differently leaves the field unset instead of crashing.
rt::InputField* fieldAt(rt::Node& root, std::initializer_list<const char*> path) {
    rt::Node* n = &root;
    for (const char* part : path)
        if (!(n = n->child(part))) return nullptr;
    return n->get<rt::InputField>();
}

} // namespace

// ---- 1. The form ----

bool MailForm::mailValidator(const std::string& address) const {
    return isValidEmail(address);
}

// Fields already set are kept, so calling this again is harmless. It runs on creation and once
// more from SendMail::OnClick before the fields are filled.
void MailForm::bindFields() {
    if (!name) name = fieldAt(node(), {"Panel", "Form", "Name"});
    if (!email) email = fieldAt(node(), {"Panel", "Form", "Email"});
}

void MailForm::onCreated() {
    bindFields();
}

// ---- 2. Opening, confirming, checking ----

void SendMail::onActivated() {
    if (auto* b = get<rt::Button>()) b->onClick.add([this] { OnClick(); }, this);
}

void SendMail::onDeactivated() {
    if (auto* b = get<rt::Button>()) b->onClick.removeOwner(this);
    // The report was accepted but the pause in Post is not over: the lesson is deleted now,
    // without opening the menu. The flag is cleared first so that the deletion is not repeated on
    // a later deactivation.
    if (m_resetPending) {
        m_resetPending = false;
        if (SaveLoadManager* saves = SaveLoadManager::Instance()) saves->DeleteLesson(saves->lessonID);
    }
}

// Null once the popup is gone or when it carries no MailForm, so callers must test the result.
MailForm* SendMail::form() const {
    PopupWindow* popup = mailPopup.get();
    return popup ? popup->get<MailForm>() : nullptr;
}

void SendMail::notify(const std::string& text) {
    if (auto* popups = PopupManager::Instance()) notifyPopup = popups->popUp("NotifyPopup", text, 3);
}

void SendMail::OnClick() {
    if (mailPopup.alive()) return; // a second tap while the form is open
    auto* popups = PopupManager::Instance();
    if (!popups) return;
    rt::Ref<SendMail> self = this;
    mailPopup = popups->popUp(
        "MailPopup", "Send your score",
        [self] {
            if (self.alive()) self->sendEmail();
        },
        false);
    PopupWindow* popup = mailPopup.get();
    if (!popup) return;
    MailForm* f = popup->get<MailForm>();
    // A template without the component gets one here, and bindFields then finds its inputs by
    // path.
    if (!f) f = &popup->node().add<MailForm>();
    f->bindFields();
    if (f->name) f->name->setText(remembered(kNameKey));
    if (f->email) f->email->setText(remembered(kEmailKey));
    // Each field's clear button forgets the remembered value with the text.
    for (auto [field, key] : {std::pair{f->name.get(), kNameKey}, std::pair{f->email.get(), kEmailKey}}) {
        rt::Node* button = field ? field->node().child("Clear") : nullptr;
        // A button that already has a ClearCred keeps it with its own settings; a second one would
        // clear twice on each click.
        if (!button || button->get<ClearCred>()) continue;
        auto& clear = button->add<ClearCred>();
        // Clear reads these two only when clicked, so it is enough to set them after the component
        // is added.
        clear.c_Input = field;
        clear.prefStringKey = key;
    }
}

// The question comes before the check: nothing is read from the form until the learner has agreed,
// and CheckInput then takes the text as it stands at that moment.
void SendMail::sendEmail() {
    auto* popups = PopupManager::Instance();
    if (!popups) return;
    rt::Ref<SendMail> self = this;
    actionPopup = popups->popUp(
        "ActionPopup", "Reset", "This will reset your score.",
        [self] {
            if (self.alive()) self->startCheck();
        },
        true);
}

void SendMail::startCheck() {
    startRoutine(CheckInput());
}

rt::Routine SendMail::CheckInput() {
    MailForm* f = form();
    // Without a form both texts stay empty. The test below looks at the name first, so f is known
    // to be non-null by the time mailValidator is called.
    const std::string name = f && f->name ? f->name->getText() : std::string();
    const std::string email = f && f->email ? f->email->getText() : std::string();
    if (!name.empty() && f->mailValidator(email)) {
        // While a post is under way, a second confirmed send is dropped without a notice. The flag
        // also covers the pause after a success.
        if (!isBusy) startRoutine(Post(name, email));
        co_return;
    }
    co_await rt::seconds(0.3f);
    notify("Type your name and your teacher's email correctly!");
}

// ---- 3. Posting and the reset ----

std::vector<std::pair<std::string, std::string>> SendMail::formFields(const std::string& name,
                                                                      const std::string& email) const {
    MainSettings* settings = MainSettings::Instance();
    SaveLoadManager* saves = SaveLoadManager::Instance();
    LoadResults* r = results.get();
    return {{"email", email},
            {"name", name},
            {"bookTitle", settings ? settings->BOOK_TITLE : std::string()},
            {"lessonTitle", saves ? saves->lessonTitle : std::string()},
            {"activityData", r ? rt::toJsonText(r->lessonData) : std::string("{\"data\":[]}")},
            // What the screen shows: empty when the lesson has no scored entry.
            {"totalScore", r ? r->totalScoreText : std::string()}};
}

// Name and address are copies, since the popup they came from is destroyed before the routine
// ends.
rt::Routine SendMail::Post(std::string name, std::string email) {
    isBusy = true;
    MainSettings* settings = MainSettings::Instance();
    const std::string url = settings ? settings->EMAIL_URL : std::string();
    // Zero stands for no usable answer: no URL, a timeout or a transport error. Each of these is
    // logged where it happens, so the check after the wait logs only real answers other than 200.
    // A 204, for example, is logged there and then treated as not sent.
    int status = 0;
    if (url.empty()) {
        rt::logError("score report: EMAIL_URL NOT set !!");
    } else {
        m_request = rt::net::defaultClient().postForm(url, formFields(name, email));
        const double deadline = wallSeconds() + postTimeoutSeconds;
        // The wait ends on an answer or at the deadline, whichever is first, so isDone has to be
        // asked again before the result is read.
        co_await rt::until([&] { return m_request->isDone() || wallSeconds() >= deadline; });
        if (!m_request->isDone())
            rt::logWarning("score report to ", url, ": no answer within ", postTimeoutSeconds, " s");
        else if (m_request->hasError())
            rt::logWarning("score report to ", url, ": ", m_request->error());
        else
            status = m_request->status();
        if (status != 0 && status != 200) rt::logWarning("score report to ", url, " answered ", status);
    }
    if (status == 200) {
        notify("Sent!");
        // Failing to remember the two values is only logged; the report has already been sent, and
        // the reset goes ahead.
        try {
            Storage::Instance().SetString(kNameKey, name);
            Storage::Instance().SetString(kEmailKey, email);
        } catch (const StorageError& e) {
            rt::logError("cannot remember the name and address: ", e.what());
        }
        if (mailPopup) mailPopup->destroy();
        // The teacher has the report: leaving the screen during the pause still resets the lesson.
        m_resetPending = true;
        // isBusy stays set through the pause, so the same results cannot be posted twice before
        // the reset.
        co_await rt::seconds(3);
        m_request.reset();
        isBusy = false;
        doReset();
        co_return;
    }
    // The form popup is left alone here, so the learner can correct the text and try again.
    notify("Not sent! Try again!");
    m_request.reset();
    isBusy = false;
}

void SendMail::doReset() {
    // Cleared before the scene changes: if loading the menu deactivates this button, onDeactivated
    // must not delete the lesson a second time.
    m_resetPending = false;
    SaveLoadManager* saves = SaveLoadManager::Instance();
    if (saves) saves->DeleteLesson(saves->lessonID);
    AssetBundleLoader* loader = AssetBundleLoader::Instance();
    // The lesson is already deleted at this point; without a loader only the change of screen is
    // lost.
    if (!loader) {
        rt::logError("score report: no screen loader; the lesson menu cannot open");
        return;
    }
    loader->loadScene("LessonMenu", loader->LessonBundlePath, true);
}

// ---- ClearCred ----

void ClearCred::onActivated() {
    if (auto* b = get<rt::Button>()) b->onClick.add([this] { Clear(); }, this);
}

void ClearCred::onDeactivated() {
    if (auto* b = get<rt::Button>()) b->onClick.removeOwner(this);
}

void ClearCred::Clear() {
    // The visible text goes first, so it is emptied even if the storage then fails. With an empty
    // key, only the text is cleared.
    if (c_Input) c_Input->setText("");
    if (prefStringKey.empty()) return;
    try {
        Storage::Instance().DeleteData(prefStringKey);
    } catch (const StorageError& e) {
        rt::logError("cannot forget \"", prefStringKey, "\": ", e.what());
    }
}

// Covers the components of ScoreImage as well. Scene documents refer to these names, so renaming
// one means changing the documents too.
void registerReportingComponents() {
    rt::registerComponent<SendMail>("SendMail");
    rt::registerComponent<MailForm>("MailForm");
    rt::registerComponent<ClearCred>("ClearCred");
    rt::registerComponent<PrintScore>("PrintScore");
    rt::registerComponent<SaveScreenshot>("SaveScreenshot");
    rt::registerComponent<AckButton>("AckButton");
}
