#include "app/clients/slack_client.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/settings/user_defaults.h"
#include "core/text/graphemes.h"
#include "tests/app/clients/client_test_support.h"
#include "tests/support/fake_slack/fake_slack_server.h"

namespace nimbrel {
namespace {

using namespace std::chrono_literals;
using testing::FakeSlackServer;
using testing::ScriptedResponse;
using testing::status;

constexpr const char* kToken = "xoxp-test-token";

class SlackClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(server.start(), 0);
        server.addToken(kToken, "T0001", "ada");
    }
    SlackClient client(int maxAttempts = 3) const {
        return SlackClient(kToken, virtualTime.session, maxAttempts, testing::url(server.apiBaseURL()));
    }

    FakeSlackServer server;
    testing::VirtualSession virtualTime;
};

TEST_F(SlackClientTest, AStatusSetIsReadBackAndAChangeByHandIsSeen) {
    // 150 characters, the first a flag of two code points: sent as its first 100 characters.
    std::string text = "\U0001F1EF\U0001F1F5";
    for (int i = 1; i < 150; ++i) {
        text += static_cast<char>('a' + i % 26);
    }
    const auto set = QCoro::waitFor(client().setStatus({text, ":headphones:", 1'900'000'000}));
    ASSERT_TRUE(set) << set.error().description();
    EXPECT_EQ(Graphemes::count(set.value().text), 100u);
    EXPECT_EQ(set.value(), (SlackStatus{std::string(Graphemes::prefix(text, 100)), ":headphones:", 1'900'000'000}));

    const testing::RecordedRequest sent = server.requests().back();
    EXPECT_EQ(sent.method + " " + sent.path, "POST /api/users.profile.set");
    EXPECT_EQ(sent.header("Authorization"), std::string("Bearer ") + kToken);
    EXPECT_EQ(sent.header("Content-Type"), "application/json; charset=utf-8");
    const nlohmann::json body = nlohmann::json::parse(sent.body);
    EXPECT_EQ(body.size() + body["profile"].size(), 4u);

    EXPECT_EQ(QCoro::waitFor(client().getStatus()).value(), set.value());
    server.setStatusByHand(kToken, "In a meeting", ":calendar:");
    EXPECT_EQ(QCoro::waitFor(client().getStatus()).value(), (SlackStatus{"In a meeting", ":calendar:", 0}));
}

TEST_F(SlackClientTest, AnswerShapes) {
    server.script("/api/users.profile.get", FakeSlackServer::ok());
    EXPECT_EQ(QCoro::waitFor(client().getStatus()).value(), SlackStatus::empty());
    server.script(
        "/api/users.profile.get",
        FakeSlackServer::ok({{"profile", {{"status_text", 5}, {"status_emoji", ":x:"}, {"status_expiration", 1.5}}}}));
    EXPECT_EQ(QCoro::waitFor(client().getStatus()).value(), (SlackStatus{"", ":x:", 0}));
    server.script("/api/users.profile.set", FakeSlackServer::ok()); // no profile echoed: what was sent
    const SlackStatus sent{std::string(150, 'x'), ":zap:", 0};
    EXPECT_EQ(QCoro::waitFor(client().setStatus(sent)).value(), (SlackStatus{std::string(100, 'x'), ":zap:", 0}));

    const std::vector<std::pair<nlohmann::json, SlackClient::EmojiMap>> emojiCases = {
        {{{"emoji", {{"parrot", "https://emoji.example/p.gif"}, {"pp", "alias:parrot"}}}},
         {{"parrot", "https://emoji.example/p.gif"}, {"pp", "alias:parrot"}}},
        {{{"emoji", nlohmann::json::array()}}, {}},
        {{{"emoji", {{"parrot", 1}}}}, {}},
        {nlohmann::json::object(), {}},
    };
    for (const auto& [extra, expected] : emojiCases) {
        server.script("/api/emoji.list", FakeSlackServer::ok(extra));
        EXPECT_EQ(QCoro::waitFor(client().listEmoji()).value(), expected) << extra.dump();
    }

    EXPECT_TRUE(QCoro::waitFor(client().revoke()));
    EXPECT_EQ(QCoro::waitFor(client().getStatus()).error().description(), "token_revoked");
}

TEST_F(SlackClientTest, RetriesWaitsAndErrors) {
    const ScriptedResponse answered = FakeSlackServer::profileAnswer("Focus", ":zap:");
    const ScriptedResponse truncated = testing::cutShort(answered);
    const auto limited = [](std::optional<std::string> after) {
        return FakeSlackServer::rateLimited(std::move(after));
    };
    const auto json = [](const nlohmann::json& body) {
        return ScriptedResponse::json(200, body);
    };
    const std::string unknown = "unknown Slack error";
    const std::vector<testing::RetryCase> rows = {
        {"5xx then success", {status(503), status(502), answered}, 3, {500ms, 1000ms}, std::nullopt},
        {"cut short, then success", {truncated, truncated, answered}, 3, {500ms, 1000ms}, std::nullopt},
        {"5xx until the last attempt", {status(500), status(500), status(500)}, 3, {500ms, 1000ms}, "HTTP 500"},
        {"429, short Retry-After", {limited("3"), answered}, 2, {3000ms}, std::nullopt},
        {"429, long Retry-After", {limited("30")}, 1, {}, "HTTP 429 (rate limited, retry after 30s)"},
        {"429, no Retry-After", {limited(std::nullopt)}, 1, {}, "HTTP 429 (rate limited)"},
        {"429, Retry-After no number", {limited("soon")}, 1, {}, "HTTP 429 (rate limited)"},
        {"429, negative Retry-After", {limited("-1")}, 1, {}, "HTTP 429 (rate limited)"},
        {"429 on the last attempt", {limited("2.7")}, 1, {}, "HTTP 429 (rate limited, retry after 2s)", 1},
        {"no attempts asked for still sends once", {status(503)}, 1, {}, "HTTP 503", 0},
        {"404 is final", {status(404)}, 1, {}, "HTTP 404"},
        {"Slack's own error is final", {FakeSlackServer::error("invalid_auth")}, 1, {}, "invalid_auth"},
        {"ratelimited inside a 200", {FakeSlackServer::rateLimitedInBody()}, 1, {}, "ratelimited"},
        {"plain text", {ScriptedResponse::text(200, "<html>hello</html>")}, 1, {}, unknown},
        {"truncated JSON", {ScriptedResponse::text(200, R"({"ok": tr)", "application/json")}, 1, {}, unknown},
        {"an array", {json({1, 2})}, 1, {}, unknown},
        {"ok of the wrong type", {json({{"ok", "true"}})}, 1, {}, unknown},
        {"ok false without error", {json({{"ok", false}})}, 1, {}, unknown},
        {"error of the wrong type", {json({{"ok", false}, {"error", 5}})}, 1, {}, unknown},
        {"a 2 MiB body",
         {ScriptedResponse::text(200, std::string(2u << 20, ' '))},
         1,
         {},
         "The server\u2019s answer was larger than 1 MiB."},
    };
    testing::runRetryTable(
        rows, server, "/api/users.profile.get", virtualTime,
        [&](const testing::RetryCase& row) { return client(row.maxAttempts).getStatus(); },
        [](const SlackStatus& read) { EXPECT_EQ(read.text, "Focus"); });

    // The errors carry their payloads.
    server.script("/api/emoji.list", limited("30"));
    EXPECT_EQ(QCoro::waitFor(client().listEmoji()).error().as<ServiceError::RateLimited>()->retryAfter, 30.0);
    server.script("/api/emoji.list", FakeSlackServer::error("invalid_auth"));
    EXPECT_EQ(*QCoro::waitFor(client().listEmoji()).error().slackCode(), "invalid_auth");
    server.script("/api/emoji.list", status(418));
    EXPECT_EQ(QCoro::waitFor(client().listEmoji()).error(), ServiceError::http(418));
}

TEST_F(SlackClientTest, TheDeadlineEndsARequestThatIsNeverAnswered) {
    for (int i = 0; i < 3; ++i) {
        server.script("/api/users.profile.set", ScriptedResponse::hang());
    }
    auto task = client().setStatus(SlackStatus{"x", ":zap:", 0});
    const auto outcome = testing::awaitFiringDeadlines(task, *virtualTime.timers, server);
    ASSERT_NE(outcome.error().as<TransportError>(), nullptr);
    EXPECT_EQ(outcome.error().as<TransportError>()->kind, TransportError::Kind::timedOut);
    EXPECT_EQ(outcome.error().description(), "The request timed out.");
    EXPECT_EQ(virtualTime.retryWaits(), (std::vector<std::chrono::milliseconds>{500ms, 1000ms}));
    EXPECT_EQ(virtualTime.timers->started(TimerPurpose::requestDeadline),
              (std::vector<std::chrono::milliseconds>{30s, 30s, 30s}));
    server.releaseHangs();
}

TEST_F(SlackClientTest, AClosedPortIsRetriedAsAnUnreachableHost) {
    testing::ScriptedHttpServer closed;
    const int port = closed.start();
    closed.stop();
    const SlackClient unreachable(kToken, virtualTime.session, 3,
                                  testing::url("http://127.0.0.1:" + std::to_string(port) + "/api/"));
    const auto outcome = QCoro::waitFor(unreachable.getStatus());
    ASSERT_FALSE(outcome);
    ASSERT_NE(outcome.error().as<TransportError>(), nullptr);
    EXPECT_EQ(outcome.error().as<TransportError>()->kind, TransportError::Kind::cannotConnect);
    EXPECT_EQ(virtualTime.retryWaits(), (std::vector<std::chrono::milliseconds>{500ms, 1000ms}));
}

// The one test on real time: the back-off really separates the attempts.
TEST_F(SlackClientTest, TheFirstBackOffTakesHalfASecondOfRealTime) {
    server.script("/api/users.profile.get", status(503));
    const auto session = std::make_shared<HttpSession>(HttpSession::slackOptions(), std::make_shared<SystemTimers>());
    ASSERT_TRUE(QCoro::waitFor(SlackClient(kToken, session, 2, testing::url(server.apiBaseURL())).getStatus()));
    const std::vector<testing::RecordedRequest> sent = server.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_GE(sent[1].arrivedAt - sent[0].arrivedAt, 500ms);
}

TEST(SlackClientBaseURL, ComesFromTheUserDefaultWhenItIsAnHttpAddress) {
    const std::pair<const char*, const char*> cases[] = {
        {"  http://127.0.0.1:8080/api\n", "http://127.0.0.1:8080/api/"},
        {"slack.example", SlackClient::kDefaultBaseURL},
        {"ftp://slack.example/", SlackClient::kDefaultBaseURL},
    };
    for (const auto& [value, expected] : cases) {
        ::setenv(UserDefaults::kSlackBaseURL, value, 1);
        EXPECT_EQ(SlackClient::baseURL().toString().toStdString(), expected) << value;
    }
    ::unsetenv(UserDefaults::kSlackBaseURL);
}

} // namespace
} // namespace nimbrel
