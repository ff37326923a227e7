#include <cstdlib>

#include "tests/support/fake_signin/fake_signin_server.h"

using namespace nimbrel::testing;

// nimbrel-fake-signin [--port N] [--token T] [--team-id T…] [--team-name NAME] [--user-id U…]
// Every sign-in started at /slack/start is granted at once with that token (default xoxp-fake-token) and
// workspace. Point the program at it with NimbrelAPIBaseURL=http://127.0.0.1:N/.
int main(int argc, char** argv) {
    const auto last = [&](std::string_view name, std::string fallback) {
        const std::vector<std::string> values = optionValues(argc, argv, name);
        return values.empty() ? fallback : values.back();
    };
    FakeSignInServer server;
    server.setAutomaticGrant(FakeSignInServer::Grant{last("token", "xoxp-fake-token"),
                                                     last("team-name", "Fake Workspace"),
                                                     last("team-id", "T0001"),
                                                     last("user-id", "U0001"),
                                                     {"users.profile:read", "users.profile:write", "emoji:read"}});
    return runUntilSignalled(server, std::atoi(last("port", "0").c_str()), "fake Nimbrel sign-in service");
}
