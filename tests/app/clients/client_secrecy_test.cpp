#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/clients/itunes_genre_client.h"
#include "app/clients/slack_auth_client.h"
#include "app/clients/slack_client.h"
#include "app/log/app_log.h"
#include "tests/app/clients/client_test_support.h"
#include "tests/support/fake_itunes/fake_itunes_server.h"
#include "tests/support/fake_signin/fake_signin_server.h"
#include "tests/support/fake_slack/fake_slack_server.h"
#include "tests/support/temporary_folder.h"

namespace nimbrel {
namespace {

using testing::FakeSlackServer;
using testing::ScriptedResponse;

constexpr const char* kToken = "xoxp-SECRET-7f3a9c1e-TOKEN";
constexpr const char* kVerifier = "SECRETverifierSECRETverifierSECRETverifier1";

// Every failure a client can report, described and logged the way its callers do, and the genre client's
// own lines: the token and the verifier appear in none of them, nor in any file the program wrote.
TEST(ClientSecrecy, NoErrorPathPutsASecretIntoTheLogOrAFile) {
    testing::TemporaryFolder folder;
    std::mutex mutex;
    std::vector<std::string> systemLines;
    {
        AppLog log({.folder = folder.path(), .debugEnabled = true, .systemLog = [&](LogLevel, std::string_view line) {
                        const std::lock_guard lock(mutex);
                        systemLines.emplace_back(line);
                    }});
        installAppLog(&log);

        FakeSlackServer slack;
        ASSERT_GT(slack.start(), 0);
        testing::FakeSignInServer signIn;
        ASSERT_GT(signIn.start(), 0);
        testing::FakeITunesServer itunes;
        ASSERT_GT(itunes.start(), 0);
        testing::VirtualSession time;

        // Every way an answer can fail, each echoing the secrets back where a careless client might copy them.
        const std::string echo = std::string("{\"ok\":false,\"error\":\"invalid_auth\",\"token\":\"") + kToken + "\"}";
        const std::vector<ScriptedResponse> failures = {
            ScriptedResponse::text(401, kToken),
            ScriptedResponse::text(500, kVerifier),
            FakeSlackServer::rateLimited("30"),
            FakeSlackServer::rateLimited(kToken),
            ScriptedResponse::text(200, echo, "application/json"),
            ScriptedResponse::text(200, std::string("not json ") + kToken),
            ScriptedResponse::text(200, std::string(2u << 20, 'x')),
            ScriptedResponse::drop(),
        };
        const SlackClient client(kToken, time.session, 1, testing::url(slack.apiBaseURL()));
        const SlackAuthClient claims(testing::url(signIn.baseURL() + "/"), time.session, 1);
        ITunesGenreClient genres({.session = std::make_shared<HttpSession>(HttpSession::iTunesOptions(), time.timers),
                                  .timers = time.timers,
                                  .cacheFolder = AppFolder(folder.path()),
                                  .baseURL = testing::url(itunes.baseURL()),
                                  .version = {}});
        int artist = 0;
        for (const ScriptedResponse& failure : failures) {
            for (int call = 0; call < 4; ++call) {
                slack.script("", failure);
            }
            log.write("write: " + QCoro::waitFor(client.setStatus({kToken, ":zap:", 0})).error().description(),
                      LogLevel::error);
            log.write("slack: " + QCoro::waitFor(client.getStatus()).error().description(), LogLevel::error);
            log.write("slack: " + QCoro::waitFor(client.listEmoji()).error().description(), LogLevel::error);
            log.write("disconnect: " + QCoro::waitFor(client.revoke()).error().description(), LogLevel::error);
            signIn.script("", failure);
            log.write("connect: " + QCoro::waitFor(claims.claim(kVerifier)).error().description(), LogLevel::error);
            itunes.script("", failure);
            QCoro::waitFor(genres.genres("Artist " + std::to_string(artist++)));
        }
        // A server that never answers, and a closed port.
        slack.script("", ScriptedResponse::hang());
        auto hanging = client.getStatus();
        log.write("slack: " + testing::awaitFiringDeadlines(hanging, *time.timers, slack).error().description(),
                  LogLevel::error);
        slack.releaseHangs();
        slack.stop();
        log.write("slack: " + QCoro::waitFor(client.getStatus()).error().description(), LogLevel::error);
        time.timers->advance(std::chrono::seconds{10}); // the genre cache's delayed save
        installAppLog(nullptr);
    }

    ASSERT_GE(systemLines.size(), 40u);
    for (const std::string& line : systemLines) {
        EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
    }
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
        ++files;
        EXPECT_EQ(testing::readBytes(entry.path()).find("SECRET"), std::string::npos) << entry.path();
    }
    EXPECT_GE(files, 2u); // app.log and genre-cache.json
}

} // namespace
} // namespace nimbrel
