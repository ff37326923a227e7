#include "app/clients/slack_client.h"

#include <cstdlib>
#include <optional>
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
    const SlackStatus wanted{text, ":headphones:", 1'900'000'000};
    const auto set = QCoro::waitFor(client().setStatus(wanted));
    ASSERT_TRUE(set) << set.error().description();
    EXPECT_EQ(Graphemes::count(set.value().text), 100u);
    EXPECT_EQ(set.value().text, std::string(Graphemes::prefix(text, 100)));
    EXPECT_EQ(set.value().emoji, ":headphones:");
    EXPECT_EQ(set.value().expiration, 1'900'000'000);

    const testing::RecordedRequest sent = server.requests().back();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/api/users.profile.set");
    EXPECT_EQ(sent.header("Authorization"), std::string("Bearer ") + kToken);
    EXPECT_EQ(sent.header("Content-Type"), "application/json; charset=utf-8");
    const nlohmann::json body = nlohmann::json::parse(sent.body);
    EXPECT_EQ(body.size(), 1u);
    EXPECT_EQ(body["profile"].size(), 3u);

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

    server.script("/api/users.profile.set", FakeSlackServer::ok());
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

struct FailureCase {
    const char* name;
    std::vector<ScriptedResponse> answers;
    int maxAttempts;
    std::size_t expectedSends;
    std::vector<std::chrono::milliseconds> expectedWaits;
    // None: the call succeeds.
    std::optional<std::string> expectedDescription;
};

ScriptedResponse status(int code) {
    return ScriptedResponse::text(code, "");
}

TEST_F(SlackClientTest, RetriesWaitsAndErrors) {
    const ScriptedResponse answered = FakeSlackServer::profileAnswer("Focus", ":zap:");
    ScriptedResponse truncated = answered;
    truncated.behaviour = ScriptedResponse::Behaviour::truncate;
    const std::vector<FailureCase> cases = {
        {"5xx then success", {status(503), status(502), answered}, 3, 3, {500ms, 1000ms}, std::nullopt},
        {"5xx until the last attempt", {status(500), status(500), status(500)}, 3, 3, {500ms, 1000ms}, "HTTP 500"},
        {"429 with a short Retry-After", {FakeSlackServer::rateLimited("3"), answered}, 3, 2, {3000ms}, std::nullopt},
        {"429 with a long Retry-After",
         {FakeSlackServer::rateLimited("30")},
         3,
         1,
         {},
         "HTTP 429 (rate limited, retry after 30s)"},
        {"429 without Retry-After", {FakeSlackServer::rateLimited(std::nullopt)}, 3, 1, {}, "HTTP 429 (rate limited)"},
        {"429 with a Retry-After that is no number",
         {FakeSlackServer::rateLimited("soon")},
         3,
         1,
         {},
         "HTTP 429 (rate limited)"},
        {"429 with a negative Retry-After", {FakeSlackServer::rateLimited("-1")}, 3, 1, {}, "HTTP 429 (rate limited)"},
        {"429 on the last attempt",
         {FakeSlackServer::rateLimited("2.7")},
         1,
         1,
         {},
         "HTTP 429 (rate limited, retry after 2s)"},
        {"no attempts asked for still sends once", {status(503)}, 0, 1, {}, "HTTP 503"},
        {"404 is final", {status(404)}, 3, 1, {}, "HTTP 404"},
        {"Slack's own error is final", {FakeSlackServer::error("invalid_auth")}, 3, 1, {}, "invalid_auth"},
        {"rate limited inside a 200 is Slack's error", {FakeSlackServer::rateLimitedInBody()}, 3, 1, {}, "ratelimited"},
        {"plain text", {ScriptedResponse::text(200, "<html>hello</html>")}, 3, 1, {}, "unknown Slack error"},
        {"truncated JSON",
         {ScriptedResponse::text(200, R"({"ok": tr)", "application/json")},
         3,
         1,
         {},
         "unknown Slack error"},
        {"an array", {ScriptedResponse::json(200, {1, 2})}, 3, 1, {}, "unknown Slack error"},
        {"ok of the wrong type", {ScriptedResponse::json(200, {{"ok", "true"}})}, 3, 1, {}, "unknown Slack error"},
        {"ok false without error", {ScriptedResponse::json(200, {{"ok", false}})}, 3, 1, {}, "unknown Slack error"},
        {"error of the wrong type",
         {ScriptedResponse::json(200, {{"ok", false}, {"error", 5}})},
         3,
         1,
         {},
         "unknown Slack error"},
        {"a 2 MiB body",
         {ScriptedResponse::text(200, std::string(2u << 20, ' '))},
         3,
         1,
         {},
         "The server\u2019s answer was larger than 1 MiB."},
        {"a body cut short, then success", {truncated, truncated, answered}, 3, 3, {500ms, 1000ms}, std::nullopt},
    };
    for (const FailureCase& test : cases) {
        SCOPED_TRACE(test.name);
        server.reset();
        testing::VirtualSession fresh;
        virtualTime = fresh;
        for (const ScriptedResponse& answer : test.answers) {
            server.script("/api/users.profile.get", answer);
        }
        const auto outcome = QCoro::waitFor(client(test.maxAttempts).getStatus());
        EXPECT_EQ(server.requestCount(), test.expectedSends);
        EXPECT_EQ(virtualTime.retryWaits(), test.expectedWaits);
        if (test.expectedDescription) {
            ASSERT_FALSE(outcome);
            EXPECT_EQ(outcome.error().description(), *test.expectedDescription);
        } else {
            ASSERT_TRUE(outcome) << outcome.error().description();
            EXPECT_EQ(outcome.value().text, "Focus");
        }
    }
}

TEST_F(SlackClientTest, ErrorCasesCarryTheirPayloads) {
    server.script("/api/emoji.list", FakeSlackServer::rateLimited("30"));
    const auto limited = QCoro::waitFor(client().listEmoji());
    ASSERT_NE(limited.error().as<ServiceError::RateLimited>(), nullptr);
    EXPECT_EQ(limited.error().as<ServiceError::RateLimited>()->retryAfter, 30.0);

    server.script("/api/emoji.list", FakeSlackServer::error("invalid_auth"));
    const auto dead = QCoro::waitFor(client().listEmoji());
    ASSERT_NE(dead.error().slackCode(), nullptr);
    EXPECT_EQ(*dead.error().slackCode(), "invalid_auth");

    server.script("/api/emoji.list", status(418));
    EXPECT_EQ(QCoro::waitFor(client().listEmoji()).error(), ServiceError::http(418));
}

TEST_F(SlackClientTest, TheDeadlineEndsARequestThatIsNeverAnswered) {
    for (int i = 0; i < 3; ++i) {
        server.script("/api/users.profile.set", ScriptedResponse::hang());
    }
    auto task = client().setStatus(SlackStatus{"x", ":zap:", 0});
    const auto outcome = testing::awaitFiringDeadlines(task, *virtualTime.timers, server);
    ASSERT_FALSE(outcome);
    ASSERT_NE(outcome.error().as<TransportError>(), nullptr);
    EXPECT_EQ(outcome.error().as<TransportError>()->kind, TransportError::Kind::timedOut);
    EXPECT_EQ(outcome.error().description(), "The request timed out.");
    EXPECT_EQ(server.requestCount(), 3u);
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
    EXPECT_FALSE(outcome.error().description().empty());
    EXPECT_EQ(virtualTime.retryWaits(), (std::vector<std::chrono::milliseconds>{500ms, 1000ms}));
}

// The one test on real time: the back-off really separates the attempts.
TEST_F(SlackClientTest, TheFirstBackOffTakesHalfASecondOfRealTime) {
    server.script("/api/users.profile.get", status(503));
    const auto session = std::make_shared<HttpSession>(HttpSession::slackOptions(), std::make_shared<SystemTimers>());
    const SlackClient real(kToken, session, 2, testing::url(server.apiBaseURL()));
    ASSERT_TRUE(QCoro::waitFor(real.getStatus()));
    const std::vector<testing::RecordedRequest> sent = server.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_GE(sent[1].arrivedAt - sent[0].arrivedAt, 500ms);
}

TEST(SlackClientBaseURL, ComesFromTheUserDefaultWhenItIsAnHttpAddress) {
    const struct {
        const char* value;
        const char* expected;
    } cases[] = {
        {"  http://127.0.0.1:8080/api\n", "http://127.0.0.1:8080/api/"},
        {"https://slack.example/api/", "https://slack.example/api/"},
        {"slack.example", SlackClient::kDefaultBaseURL},
        {"ftp://slack.example/", SlackClient::kDefaultBaseURL},
    };
    for (const auto& test : cases) {
        ::setenv(UserDefaults::kSlackBaseURL, test.value, 1);
        EXPECT_EQ(SlackClient::baseURL().toString().toStdString(), test.expected) << test.value;
    }
    ::unsetenv(UserDefaults::kSlackBaseURL);
}

} // namespace
} // namespace nimbrel
