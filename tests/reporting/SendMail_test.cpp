// The score report through the real application: the form posted to a recording server on 127.0.0.1,
// its fields, their order and encoding, and what a success or a failure leaves behind.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "reporting/SendMail.h"
#include "tests/reporting/AppRun.h"
#include "tests/support/Nginx.h"
#include "tests/support/RecordingServer.h"

using namespace reporting_test;

namespace {

// Keeps the order and any duplicates, so comparing the result with a list also catches a field
// that is missing, extra or out of place.
std::vector<std::string> names(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::vector<std::string> out;
    for (auto& [n, _] : fields)
        out.push_back(n);
    return out;
}

} // namespace

TEST(SendMail, ASentReportCarriesTheFormInOrderThenResetsTheLessonAndRemembersTheSender) {
    test::RecordingServer server;
    AppRun app;
    app.writeBook(server.url("/report"));
    // The run returns only when the application has exited, so the requests and the stored files
    // examined below are final.
    ASSERT_EQ(app.run("report_sent.txt"), 0) << app.output();

    auto got = server.requests();
    ASSERT_EQ(got.size(), 1u) << "the refused address sends nothing";
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].target, "/report");
    EXPECT_EQ(got[0].headers["content-type"], "application/x-www-form-urlencoded");
    auto form = test::parseForm(got[0].body);
    EXPECT_EQ(names(form), (std::vector<std::string>{"email", "name", "bookTitle", "lessonTitle",
                                                     "activityData", "totalScore"}));
    // The comparison above lets the test go on after a mismatch; this one stops it before the
    // fields are indexed.
    ASSERT_EQ(form.size(), 6u);
    // The trailing dot is part of an address the form accepts, and it is sent and later remembered
    // as typed.
    EXPECT_EQ(form[0].second, "teacher@school.gr.");
    EXPECT_EQ(form[1].second, "Νίκος & Co+");
    // Reserved characters travel escaped, Greek as UTF-8 bytes.
    EXPECT_NE(got[0].body.find("name=%CE%9D%CE%AF%CE%BA%CE%BF%CF%82%20%26%20Co%2B&"), std::string::npos)
        << got[0].body;
    EXPECT_EQ(form[2].second, "Tetradio Sample Book");
    EXPECT_EQ(form[3].second, "At school");
    // The ordered variant keeps members as they were sent; the plain json type would sort them by
    // name and hide a change of order.
    auto data = nlohmann::ordered_json::parse(form[4].second);
    ASSERT_TRUE(data.contains("data"));
    ASSERT_GE(data["data"].size(), 1u);
    std::vector<std::string> members;
    for (auto& [k, _] : data["data"][0].items())
        members.push_back(k);
    EXPECT_EQ(members,
              (std::vector<std::string>{"sceneID", "name", "score", "totalScore", "attempts", "isChecked",
                                        "isCompleted", "isActivity", "infoShow", "showOnScore"}));
    EXPECT_EQ(data["data"][0]["sceneID"], "Act1");
    EXPECT_EQ(data["data"][0]["attempts"], 1);
    EXPECT_EQ(data["data"][0]["score"], 1);
    // Only the markup from the first '<' on is compared; the figure before it is left open.
    // Without any '<' substr throws, which fails the test.
    EXPECT_EQ(form[5].second.substr(form[5].second.find('<')), "<size=65>%</size>");

    // Storage in this process has to be pointed at the file the run wrote before any of the
    // lookups below.
    ASSERT_TRUE(app.openPreferences());
    // Remembered after the success (the second form showed both), then the name cleared with its button.
    EXPECT_FALSE(Storage::Instance().GetString(SendMail::kNameKey));
    EXPECT_EQ(Storage::Instance().GetString(SendMail::kEmailKey).value_or(""), "teacher@school.gr.");
    EXPECT_FALSE(Storage::Instance().DataSaveExists("L1Act1")) << "the activity's save went with the lesson";
}

TEST(SendMail, LeavingTheScreenRightAfterASuccessStillResetsTheLesson) {
    test::RecordingServer server;
    AppRun app;
    app.writeBook(server.url("/report"));
    ASSERT_EQ(app.run("report_sent_leave.txt"), 0) << app.output();
    EXPECT_EQ(server.requests().size(), 1u);
    ASSERT_TRUE(app.openPreferences());
    // The reset may not depend on the screen still being open when the answer is handled.
    EXPECT_FALSE(Storage::Instance().DataSaveExists("L1Act1")) << "the report went: the lesson starts over";
    // Nothing clears the name in this scenario, so it stays remembered, unlike in the test above.
    EXPECT_EQ(Storage::Instance().GetString(SendMail::kNameKey).value_or(""), "Maria");
}

struct FailureCase {
    const char* what;
    int status; // 0: the server never answers
    // When false, the report goes to a port where nothing listens; the recording server still runs
    // but is not addressed, so its status has no effect.
    bool serverUp;
};

class SendMailFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SendMailFailure, KeepsProgressAndRemembersNothing) {
    const FailureCase& c = GetParam();
    test::RecordingServer server;
    // Set before the application starts, so the very first post already gets this answer.
    server.setStatus(c.status);
    AppRun app;
    app.writeBook(c.serverUp ? server.url("/report")
                             : "http://127.0.0.1:" + std::to_string(test::freeLoopbackPort()) + "/report");
    ASSERT_EQ(app.run("report_failed.txt"), 0) << app.output();
    if (c.status == 0) {
        EXPECT_EQ(server.requests().size(), 1u) << "one post, however often it is confirmed while it is out";
    }

    ASSERT_TRUE(app.openPreferences());
    // Both saves must survive: a lesson is reset only once its report has been accepted, so the
    // learner can try again without losing work.
    EXPECT_TRUE(Storage::Instance().DataSaveExists("L1.Info"));
    EXPECT_TRUE(Storage::Instance().DataSaveExists("L1Act1"));
    // The sender is stored on success alone, so a failed attempt leaves neither key behind.
    EXPECT_FALSE(Storage::Instance().GetString(SendMail::kNameKey));
    EXPECT_FALSE(Storage::Instance().GetString(SendMail::kEmailKey));
}

// The three ways to fail are an error status, a refused connection and silence. The what text
// becomes part of the test's name, where GoogleTest does not allow spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Endpoint, SendMailFailure,
                         ::testing::Values(FailureCase{"ServerError", 500, true},
                                           FailureCase{"NoServer", 200, false},
                                           FailureCase{"NoAnswer", 0, true}),
                         [](const auto& info) { return std::string(info.param.what); });
