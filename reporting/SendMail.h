#pragma once
// The score report to the teacher, from the results screen: SendMail (the send button) opens the form
// popup, asks to confirm that sending resets the lesson, checks the name and address, and posts the
// lesson's results as a URL-encoded form to EMAIL_URL. A 200 answer is success: the name and address are
// remembered, the lesson's progress is deleted and its menu opens afresh. Anything else keeps the form
// open with what was typed.
//
// MailForm sits on the "MailPopup" copy and holds its two fields; ClearCred empties one field and its
// remembered value.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lessons/results/Results.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Object.h"
#include "runtime/scene/Routine.h"
#include "runtime/scene/TypeRegistry.h"
#include "runtime/ui/InputField.h"

class PopupWindow;
namespace rt::net {
class HttpRequest;
}

class MailForm : public rt::Component {
public:
    rt::Ref<rt::InputField> name;
    rt::Ref<rt::InputField> email;
    /// Whether the address matches the form's e-mail pattern (case-sensitive).
    bool mailValidator(const std::string& address) const;
    /// Finds the two fields of the "MailPopup" template (Panel/Form/Name, Panel/Form/Email) when unset.
    void bindFields();
    template <class V>
    void fields(V& v) {
        v("name", name);
        v("email", email);
    }

protected:
    void onCreated() override;
};

class SendMail : public rt::Component {
public:
    static constexpr const char* kNameKey = "studentName";
    static constexpr const char* kEmailKey = "teacherEmail";
    /// How long a post may go unanswered (real seconds) before it counts as failed.
    static inline double postTimeoutSeconds = 20;

    rt::Ref<PopupWindow> mailPopup;
    rt::Ref<PopupWindow> notifyPopup;
    rt::Ref<PopupWindow> actionPopup;
    rt::Ref<LoadResults> results;
    bool isBusy = false;

    void OnClick();
    void sendEmail();
    void startCheck();
    rt::Routine CheckInput();
    rt::Routine Post(std::string name, std::string email);
    void doReset();

    /// The form fields in the order the endpoint expects.
    std::vector<std::pair<std::string, std::string>> formFields(const std::string& name,
                                                                const std::string& email) const;

    template <class V>
    void fields(V& v) {
        v("results", results);
    }
    static void methods(rt::MethodList<SendMail>& m) { m("OnClick", &SendMail::OnClick); }

protected:
    void onActivated() override;
    void onDeactivated() override;

private:
    MailForm* form() const;
    void notify(const std::string& text);
    std::shared_ptr<rt::net::HttpRequest> m_request;
    bool m_resetPending = false; // sent, the lesson not reset yet
};

class ClearCred : public rt::Component {
public:
    rt::Ref<rt::InputField> c_Input;
    std::string prefStringKey;
    void Clear();
    template <class V>
    void fields(V& v) {
        v("c_Input", c_Input);
        v("prefStringKey", prefStringKey);
    }
    static void methods(rt::MethodList<ClearCred>& m) { m("Clear", &ClearCred::Clear); }

protected:
    void onActivated() override;
    void onDeactivated() override;
};

void registerReportingComponents();
