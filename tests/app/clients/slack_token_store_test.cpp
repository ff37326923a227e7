#include "app/clients/slack_token_store.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QTimer>
#include <algorithm>
#include <map>

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include "app/clients/no_prompt_secret_service.h"
#include "tests/support/keyring_lock.h"
#include "tests/support/keyring_test_support.h"
#include "tests/support/system_prompter_recorder.h"

// Every case runs against a real gnome-keyring-daemon on a private session bus, its login keyring unlocked
// and empty, and reads back through secret-tool, the keyring's own command-line client.

namespace nimbrel {
namespace {

using testing::CapturedLog;
using testing::lockDefaultKeyring;
using testing::secretTool;
using testing::settled;

const std::string kService = SlackTokenStore::kService;

std::optional<std::string> tokenOf(SlackTokenStore& store, const std::string& teamID) {
    const SecretLookup lookup = settled(store.read(teamID));
    EXPECT_FALSE(lookup.failed()) << lookup.error->description();
    return lookup.found() ? std::optional<std::string>(lookup.secret->view()) : std::nullopt;
}

void write(SlackTokenStore& store, const std::string& token, const std::string& teamID) {
    const auto error = settled(store.write(SecretText(token), teamID));
    ASSERT_FALSE(error) << error->description();
}

/// "key = value" lines of secret-tool's listing, counted.
std::map<std::string, int> listedLines(const QByteArray& text) {
    std::map<std::string, int> lines;
    for (const QByteArray& line : text.split('\n')) {
        if (line.contains(" = ") && !line.startsWith("created") && !line.startsWith("modified")) {
            ++lines[line.toStdString()];
        }
    }
    return lines;
}

TEST(SlackTokenStore, ReplacingKeepsOneItemAndTheLabelItWasCreatedWith) {
    SlackTokenStore store;
    write(store, "xoxp-first", "T1");
    write(store, "xoxp-second", "T1");
    EXPECT_EQ(tokenOf(store, "T1"), "xoxp-second");

    // An item someone else created keeps their label when we replace its token.
    ASSERT_EQ(secretTool({"store", "--label=Made by hand", "service", kService, "account", "T2"}, "xoxp-hand").exitCode,
              0);
    write(store, "xoxp-ours", "T2");

    for (const auto& [teamID, label, token] :
         {std::tuple{"T1", "Nimbrel — Slack (T1)", "xoxp-second"}, std::tuple{"T2", "Made by hand", "xoxp-ours"}}) {
        const auto listing = secretTool({"search", "--all", "service", kService, "account", teamID});
        const auto lines = listedLines(listing.out);
        EXPECT_EQ(lines.count("label = " + std::string(label)), 1u) << listing.out.toStdString();
        EXPECT_EQ(lines.count("secret = " + std::string(token)), 1u) << listing.out.toStdString();
        EXPECT_EQ(listing.out.count("[/"), 1) << "exactly one item for " << teamID;
    }
    // Our item's attributes; secret-tool prints them on its error stream, the rest on its output.
    const auto listing = secretTool({"search", "--all", "service", kService, "account", "T1"});
    const std::map<std::string, int> attributes{{"attribute.service = com.quillmoor.nimbrel", 1},
                                                {"attribute.account = T1", 1},
                                                {"attribute.description = Slack user token", 1}};
    EXPECT_EQ(listedLines(listing.err), attributes);
    EXPECT_EQ(listedLines(listing.out).at("schema = com.quillmoor.nimbrel.SlackToken"), 1);
}

TEST(SlackTokenStore, SharesItemsWithSecretToolAndMissingItemsAreSilent) {
    CapturedLog log;
    SlackTokenStore store;
    ASSERT_EQ(secretTool({"store", "--label=x", "service", kService, "account", "T1"}, "xoxp-from-tool").exitCode, 0);
    EXPECT_EQ(tokenOf(store, "T1"), "xoxp-from-tool");
    write(store, "xoxp-from-nimbrel", "T2");
    const auto lookup = secretTool({"lookup", "service", kService, "account", "T2"});
    EXPECT_EQ(lookup.exitCode, 0);
    EXPECT_EQ(lookup.out, "xoxp-from-nimbrel");

    EXPECT_FALSE(settled(store.deleteToken("T2")));
    EXPECT_FALSE(settled(store.deleteToken("T404")));
    EXPECT_TRUE(settled(store.read("T2")).notFound());
    EXPECT_EQ(secretTool({"lookup", "service", kService, "account", "T2"}).exitCode, 1);
    EXPECT_TRUE(log.messages().empty());
    EXPECT_TRUE(log.file().empty());

    // A secret that is not text is a failure, not a token and not a missing item.
    ASSERT_EQ(secretTool({"store", "--label=x", "service", kService, "account", "T3"}, "\xff\xfe").exitCode, 0);
    const SecretLookup binary = settled(store.read("T3"));
    ASSERT_TRUE(binary.failed());
    EXPECT_EQ(binary.error->status, KeychainError::kStatusBadSecret);
}

TEST(SlackTokenStore, AwaitedInACoroutineWhileTheEventLoopRuns) {
    SlackTokenStore store;
    std::optional<std::string> token;
    bool done = false;
    auto flow = [&]() -> QCoro::Task<> {
        const auto error = co_await store.write(SecretText(std::string_view("xoxp-awaited")), "T1");
        const SecretLookup lookup = co_await store.read("T1");
        token = !error && lookup.found() ? std::optional<std::string>(lookup.secret->view()) : std::nullopt;
        done = true;
    };
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(0);
    const QCoro::Task<> running = flow();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(token, "xoxp-awaited");
    EXPECT_GT(ticks, 0) << "the event loop kept running while the keyring was asked";
}

/// Asks the service to unlock the default keyring through a client of type `serviceType`; answers the
/// GError code.
int unlockThrough(GType serviceType) {
    SecretService* service = secret_service_open_sync(serviceType, nullptr, SECRET_SERVICE_NONE, nullptr, nullptr);
    SecretCollection* collection =
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, nullptr);
    GList objects{collection, nullptr, nullptr};
    GError* error = nullptr;
    secret_service_unlock_sync(service, &objects, nullptr, nullptr, &error);
    const int code = error != nullptr ? error->code : 0;
    g_clear_error(&error);
    g_object_unref(collection);
    g_object_unref(service);
    return code;
}

TEST(SlackTokenStore, LockedKeyringIsAFailureWithAStatusAndNeverPrompts) {
    const testing::SystemPrompterRecorder prompts;
    CapturedLog log;
    SlackTokenStore store;
    write(store, "xoxp-locked-away-4711", "T1");
    ASSERT_TRUE(lockDefaultKeyring());

    const SecretLookup read = settled(store.read("T1"));
    ASSERT_TRUE(read.failed());
    EXPECT_FALSE(read.found());
    EXPECT_EQ(read.error->status, KeychainError::kStatusLocked);
    EXPECT_EQ(read.error->description(),
              "Keyring error 2: The keyring is locked; Nimbrel does not unlock it or ask to");

    // Replacing, creating and deleting fail alike.
    for (const auto& attempt : {store.write(SecretText(std::string_view("xoxp-new")), "T1"),
                                store.write(SecretText(std::string_view("xoxp-new")), "T2"), store.deleteToken("T1")}) {
        const auto error = settled(attempt);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->status, KeychainError::kStatusLocked);
    }
    // Even an explicit request to unlock is refused without a prompt by the store's kind of client.
    EXPECT_EQ(unlockThrough(noPromptSecretServiceType()), SECRET_ERROR_IS_LOCKED);
    EXPECT_EQ(prompts.calls(), 0);
    EXPECT_EQ(log.messages(), std::vector<std::string>{"SlackTokenStore: read failed for T1 (2)"});
    EXPECT_EQ(log.file().find("xoxp-"), std::string::npos);

    // The recorder does hear prompts: libsecret's own client, as secret-tool uses it, asks for one.
    unlockThrough(secret_service_get_type());
    const int fromLibsecret = prompts.calls();
    EXPECT_GT(fromLibsecret, 0);
    secretTool({"lookup", "service", kService, "account", "T1"});
    EXPECT_GT(prompts.calls(), fromLibsecret);
}

} // namespace
} // namespace nimbrel
