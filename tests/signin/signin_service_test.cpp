#include "signin/signin_service.h"

#include <atomic>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "core/slack/slack_auth.h"
#include "signin/http_slack_oauth_exchange.h"
#include "signin/signin_server.h"
#include "tests/support/fake_slack_oauth/fake_slack_oauth.h"

namespace nimbrel {
namespace {

using testing::FakeSlackOAuth;

// The reverse proxy in front of the service would strip this prefix; the test browser does it instead.
constexpr std::string_view kPublicURL = "http://127.0.0.1/nimbrel";

struct Reply {
    int status = 0;
    std::string location;
    std::string body;
};

// The service on a loopback port with the fake Slack behind it, a virtual clock, and a browser that follows
// redirects by hand so each hop can be checked.
class SigninTest : public ::testing::Test {
protected:
    explicit SigninTest(std::string accessURL = {}) {
        config.clientID = FakeSlackOAuth::Options{}.clientID;
        config.clientSecret = FakeSlackOAuth::Options{}.clientSecret;
        config.publicURL = *Url::parse(kPublicURL);
        config.slackAuthorizeURL = *Url::parse(slack.authorizeURL());
        config.slackAccessURL = *Url::parse(accessURL.empty() ? slack.accessURL() : accessURL);
        config.maxSignIns = 1000;
        exchange = std::make_unique<HttpSlackOAuthExchange>(config.slackAccessURL, config.clientID, config.clientSecret,
                                                            std::chrono::seconds(5));
        service = std::make_unique<SigninService>(
            config, *exchange, [this] { return now.load(); },
            [this](std::string_view line) {
                const std::lock_guard lock(logMutex);
                log += std::string(line) + "\n";
            });
        server = std::make_unique<SigninServer>(*service);
        port = server->bind("127.0.0.1", 0);
        thread = std::thread([this] { server->run(); });
    }
    ~SigninTest() override {
        server->stop();
        thread.join();
    }

    void advance(double seconds) { now = Instants::adding(now.load(), seconds); }

    Reply send(const std::string& method, const std::string& target, const std::string& body = {},
               const httplib::Headers& headers = {}, const std::string& origin = {}) {
        httplib::Client client(origin.empty() ? "http://127.0.0.1:" + std::to_string(port) : origin);
        client.set_url_encode(false);
        httplib::Request request;
        request.method = method;
        request.path = target;
        request.headers = headers;
        request.body = body;
        request.set_header("Content-Type", "application/json");
        const auto result = client.send(request);
        EXPECT_TRUE(result) << method << " " << target;
        return result ? Reply{result->status, result->get_header_value("Location"), result->body} : Reply{};
    }

    // A browser GET of an address of the service (behind its public prefix) or of the fake Slack.
    Reply browse(const std::string& address) {
        const bool ours = address.rfind(kPublicURL, 0) == 0;
        const std::string origin = ours ? std::string(kPublicURL) : slack.origin();
        return send("GET", address.substr(origin.size()), {}, {}, ours ? "" : origin);
    }

    // Start → Slack's consent page → callback; returns the callback's reply (a redirect to nimbrel://auth).
    Reply signIn(const std::string& verifier) {
        const Reply toSlack = send("GET", "/slack/start?state=" + SlackAuth::challenge(verifier));
        EXPECT_EQ(toSlack.status, 302);
        const Reply fromSlack = browse(toSlack.location);
        EXPECT_EQ(fromSlack.status, 302);
        return browse(fromSlack.location);
    }

    Reply claim(const std::string& verifier) {
        return send("POST", "/slack/claim", nlohmann::json{{"verifier", verifier}}.dump());
    }

    FakeSlackOAuth slack;
    SigninConfig config;
    std::atomic<Instant> now{*Instants::fromSecondsSince1970(1'800'000'000)};
    std::mutex logMutex;
    std::string log;
    std::unique_ptr<HttpSlackOAuthExchange> exchange;
    std::unique_ptr<SigninService> service;
    std::unique_ptr<SigninServer> server;
    int port = -1;
    std::thread thread;
};

std::string queryValue(const std::string& address, std::string_view name) {
    for (const auto& item : Url::parse(address)->queryItems().value_or(std::vector<UrlQueryItem>{})) {
        if (item.name == name) {
            return item.value.value_or("");
        }
    }
    return "<absent>";
}

TEST_F(SigninTest, StartCallbackClaimHandsTheTokenOverOnce) {
    const std::string verifier = SlackAuth::makeVerifier();
    const std::string challenge = SlackAuth::challenge(verifier);

    const Reply toSlack = send("GET", "/slack/start?state=" + challenge);
    ASSERT_EQ(toSlack.status, 302);
    EXPECT_EQ(toSlack.location.rfind(slack.authorizeURL() + "?", 0), 0u) << toSlack.location;
    EXPECT_EQ(queryValue(toSlack.location, "user_scope"), "users.profile:read,users.profile:write,emoji:read");
    EXPECT_EQ(queryValue(toSlack.location, "redirect_uri"), "http://127.0.0.1/nimbrel/slack/callback");
    EXPECT_EQ(queryValue(toSlack.location, "state"), challenge);

    const Reply back = browse(browse(toSlack.location).location);
    ASSERT_EQ(back.status, 302);
    EXPECT_EQ(back.location, "nimbrel://auth?state=" + challenge);

    EXPECT_EQ(claim(SlackAuth::makeVerifier()).status, 404) << "a wrong verifier";
    const Reply claimed = claim(verifier);
    ASSERT_EQ(claimed.status, 200);
    const nlohmann::json grant = nlohmann::json::parse(claimed.body);
    EXPECT_EQ(grant["access_token"], "xoxp-1111-2222-3333-fake");
    EXPECT_EQ(grant["scopes"], (nlohmann::json{"users.profile:read", "users.profile:write", "emoji:read"}));
    EXPECT_EQ(claim(verifier).status, 404) << "exactly once";
    EXPECT_EQ(browse(browse(toSlack.location).location).status, 400) << "a replayed callback";
    EXPECT_EQ(slack.exchangeCount(), 1u);
    EXPECT_EQ(log.find("xoxp-"), std::string::npos) << log;
    EXPECT_EQ(service->signInsInFlight(), 0u);
}

TEST_F(SigninTest, SignInsLastTenMinutesOnTheClock) {
    const std::string justInTime = SlackAuth::makeVerifier();
    ASSERT_EQ(signIn(justInTime).status, 302);
    advance(599);
    EXPECT_EQ(claim(justInTime).status, 200);

    const std::string late = SlackAuth::makeVerifier();
    ASSERT_EQ(signIn(late).status, 302);
    advance(600);
    EXPECT_EQ(claim(late).status, 404);

    // A start whose callback comes too late is not exchanged at all.
    const Reply toSlack = send("GET", "/slack/start?state=" + SlackAuth::challenge(late + "x"));
    const Reply fromSlack = browse(toSlack.location);
    advance(600);
    EXPECT_EQ(browse(fromSlack.location).status, 400);
    EXPECT_EQ(slack.exchangeCount(), 2u);
    EXPECT_EQ(service->signInsInFlight(), 0u);
}

TEST_F(SigninTest, RefusalsReachNimbrelAsErrorCallbacks) {
    const struct {
        FakeSlackOAuth::Decision decision;
        std::string exchangeError;
        std::string location;
        SlackAuthError parsed;
    } cases[] = {
        {FakeSlackOAuth::Decision::deny, "", "nimbrel://auth?error=access_denied", SlackAuthError::accessDenied()},
        {FakeSlackOAuth::Decision::approve, "invalid_code", "nimbrel://auth?error=invalid_code",
         SlackAuthError::slack("invalid_code")},
        {FakeSlackOAuth::Decision::approve, "<b>evil</b>", "nimbrel://auth?error=exchange_failed",
         SlackAuthError::slack("exchange_failed")},
    };
    for (const auto& c : cases) {
        slack.setDecision(c.decision);
        if (!c.exchangeError.empty()) {
            slack.failNextExchange(c.exchangeError);
        }
        const std::string verifier = SlackAuth::makeVerifier();
        const Reply back = signIn(verifier);
        EXPECT_EQ(back.status, 302);
        EXPECT_EQ(back.location, c.location);
        EXPECT_EQ(SlackAuth::parseCallback(back.location), SlackAuth::CallbackResult::failure(c.parsed));
        EXPECT_NE(back.body.find(c.parsed.description()), std::string::npos) << back.body;
        EXPECT_EQ(claim(verifier).status, 404);
    }
    EXPECT_EQ(service->signInsInFlight(), 0u);
}

class UnreachableSlackTest : public SigninTest {
protected:
    UnreachableSlackTest()
        : SigninTest("http://127.0.0.1:1/api/oauth.v2.access") {}
};

TEST_F(UnreachableSlackTest, AnExchangeThatCannotReachSlackFailsTheSignIn) {
    const Reply back = signIn(SlackAuth::makeVerifier());
    EXPECT_EQ(back.location, "nimbrel://auth?error=exchange_failed");
    EXPECT_NE(log.find("callback: code exchange failed \u2014 could not reach http://127.0.0.1:1"), std::string::npos)
        << log;
}

TEST_F(SigninTest, MalformedRequestsAreRefused) {
    const struct {
        std::string method;
        std::string target;
        std::string body;
        int status;
    } cases[] = {
        {"POST", "/slack/claim", "not json", 400},
        {"POST", "/slack/claim", "{}", 400},
        {"POST", "/slack/claim", R"({"verifier": 5})", 400},
        {"POST", "/slack/claim", R"({"verifier": "short"})", 400},
        {"POST", "/slack/claim", std::string(SigninService::kMaxBodyBytes + 1, 'x'), 413},
        {"GET", "/slack/claim", "", 405},
        {"POST", "/slack/start", "{}", 405},
        {"GET", "/slack/start", "", 400},
        {"GET", "/slack/start?state=" + std::string(42, 'a'), "", 400},
        {"GET", "/slack/start?state=" + std::string(42, 'a') + "%2B", "", 400},
        {"GET", "/slack/start?state=" + std::string(41, 'a') + "%C3%A9", "", 400},
        {"GET", "/slack/start?state=" + std::string(43, 'a') + "%0D%0ALocation:%20https://evil.example", "", 400},
        {"GET", "/slack/start?state=" + std::string(3000, 'a'), "", 414},
        {"GET", "/slack/callback?state=" + std::string(43, 'a'), "", 400},
        {"GET", "/slack/callback?code=x%0D%0Ay&state=" + std::string(43, 'a'), "", 400},
        {"GET", "/elsewhere", "", 404},
        {"GET", "/health", "", 200},
    };
    for (const auto& c : cases) {
        const Reply reply = send(c.method, c.target, c.body);
        EXPECT_EQ(reply.status, c.status) << c.method << " " << c.target.substr(0, 80);
        EXPECT_EQ(reply.location, "") << c.target.substr(0, 80);
    }
    // A stranger's error text is not carried into the program's address or the page.
    const Reply injected = send("GET", "/slack/callback?error=access_denied%0D%0ASet-Cookie:%20x=1");
    EXPECT_EQ(injected.location, "nimbrel://auth?error=exchange_failed");
    EXPECT_EQ(service->signInsInFlight(), 0u);
    EXPECT_EQ(slack.exchangeCount(), 0u);
}

TEST_F(SigninTest, EachAddressHasItsBudgetBehindTheTrustedProxy) {
    const auto startFrom = [&](const std::string& address) {
        return send("GET", "/slack/start?state=" + SlackAuth::challenge(SlackAuth::makeVerifier()), {},
                    {{"X-Forwarded-For", "1.2.3.4, " + address}});
    };
    for (int i = 0; i < config.rateLimitPerMinute; ++i) {
        ASSERT_EQ(startFrom("192.0.2.1").status, 302) << i;
    }
    EXPECT_EQ(startFrom("192.0.2.1").status, 429);
    EXPECT_EQ(startFrom("192.0.2.2").status, 302) << "another address has its own budget";
    EXPECT_EQ(claim(SlackAuth::makeVerifier()).status, 404) << "each endpoint has its own budget";
    advance(60);
    EXPECT_EQ(startFrom("192.0.2.1").status, 302);

    const struct {
        std::string peer;
        std::string forwardedFor;
        std::string counted;
    } addresses[] = {
        {"127.0.0.1", "203.0.113.9", "203.0.113.9"},
        {"::1", "spoofed, 2001:db8::1 ", "2001:db8::1"},
        {"127.0.0.1", "not an address", "127.0.0.1"},
        {"198.51.100.7", "203.0.113.9", "198.51.100.7"},
    };
    for (const auto& a : addresses) {
        EXPECT_EQ(service->clientAddress({"GET", "/", "", a.peer, a.forwardedFor}), a.counted) << a.forwardedFor;
    }
}

TEST_F(SigninTest, AHundredThousandStartsStayWithinTheCaps) {
    int accepted = 0;
    int busy = 0;
    for (int i = 0; i < 100'000; ++i) {
        const std::string peer =
            "10." + std::to_string(i / 65536) + "." + std::to_string(i / 256 % 256) + "." + std::to_string(i % 256);
        const SigninResponse response =
            service->handle({"GET", "/slack/start?state=" + SlackAuth::challenge(std::to_string(i)), "", peer, ""});
        accepted += response.status == 302;
        busy += response.status == 503;
    }
    EXPECT_EQ(accepted, 1000);
    EXPECT_EQ(busy, 99'000);
    EXPECT_EQ(service->signInsInFlight(), config.maxSignIns);
    EXPECT_EQ(log, "start: refusing new sign-ins: 1000 are already in flight\n") << "one line, not 99,000";
    advance(SigninService::kSignInLifetime);
    EXPECT_EQ(service->signInsInFlight(), 0u);
    EXPECT_EQ(signIn(SlackAuth::makeVerifier()).status, 302) << "room again once the old ones expired";
}

TEST(SlackOAuthAnswer, ReadsTheUserTokenOrTheRefusal) {
    const struct {
        int status;
        std::string body;
        std::string errorCode; // "" for success
    } cases[] = {
        {500, R"({"ok":true})", "exchange_failed"},
        {200, "<html>", "exchange_failed"},
        {200, R"({"ok":false,"error":"bad_client_secret"})", "bad_client_secret"},
        {200, R"({"ok":true,"access_token":"xoxb-bot-only"})", "exchange_failed"},
        {200, R"({"ok":true,"authed_user":{"access_token":"xoxp-1","scope":" a,,b "}})", ""},
    };
    for (const auto& c : cases) {
        const SlackExchangeResult result = SlackOAuthExchange::readAnswer(c.status, c.body);
        EXPECT_EQ(result.errorCode, c.errorCode) << c.body;
        EXPECT_EQ(result.grant.has_value(), c.errorCode.empty()) << c.body;
    }
    const auto grant = SlackOAuthExchange::readAnswer(200, cases[4].body).grant;
    EXPECT_EQ(*grant, (SlackGrant{"xoxp-1", "", "", "", {"a", "b"}}));
}

} // namespace
} // namespace nimbrel
