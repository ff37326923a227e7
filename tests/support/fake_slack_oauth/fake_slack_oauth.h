#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace nimbrel::testing {

/// A stand-in for Slack's OAuth v2 on 127.0.0.1, speaking its real HTTP:
///   GET  /oauth/v2/authorize?client_id&user_scope&redirect_uri&state   the consent page, decided at once:
///        302 to redirect_uri?code=…&state=… (approve) or ?error=access_denied&state=… (deny)
///   POST /api/oauth.v2.access   form-encoded code and redirect_uri, client credentials by HTTP Basic (or in the
///        form): the user-token answer, or {"ok":false,"error":…} with HTTP 200 as Slack does.
/// Codes are one-use and must come back with the redirect_uri they were issued for.
class FakeSlackOAuth {
public:
    struct Options {
        std::string clientID = "1111.2222";
        std::string clientSecret = "fake-client-secret";
        std::string token = "xoxp-1111-2222-3333-fake";
        std::string teamID = "T0FAKE";
        std::string teamName = "Fake Workspace";
        std::string userID = "U0FAKE";
        std::string scope = "users.profile:read,users.profile:write,emoji:read";
    };
    /// What the consent page does with the next visitor.
    enum class Decision { approve, deny };

    /// Listens on 127.0.0.1:`port` (0: any free port) and serves on a thread of its own until destroyed.
    explicit FakeSlackOAuth(Options options, int port = 0);
    FakeSlackOAuth()
        : FakeSlackOAuth(Options{}) {}
    ~FakeSlackOAuth();
    FakeSlackOAuth(const FakeSlackOAuth&) = delete;
    FakeSlackOAuth& operator=(const FakeSlackOAuth&) = delete;

    int port() const { return m_port; }
    /// http://127.0.0.1:<port>
    std::string origin() const;
    std::string authorizeURL() const { return origin() + "/oauth/v2/authorize"; }
    std::string accessURL() const { return origin() + "/api/oauth.v2.access"; }

    void setDecision(Decision decision);
    /// The next exchange answers {"ok":false,"error":code} whatever it carries.
    void failNextExchange(std::string code);
    /// Exchanges answered, successful or not.
    std::size_t exchangeCount() const;

private:
    struct Issued {
        std::string redirectURI;
        bool used = false;
    };

    Options m_options;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = -1;
    mutable std::mutex m_mutex;
    Decision m_decision = Decision::approve;
    std::optional<std::string> m_nextError;
    std::map<std::string, Issued> m_codes;
    std::size_t m_exchanges = 0;
    std::size_t m_issued = 0;
};

} // namespace nimbrel::testing
