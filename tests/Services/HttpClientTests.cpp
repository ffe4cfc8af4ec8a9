/*
 * Drives the HTTP client against a loopback server that each test loads with routes first, each
 * giving a status, body, delay, redirect target and whether the length is sent. The result carries
 * either a response or an error, and the tests pin down which limit or failure gives which error.
 * Tests of routes mostly go through the fixture's get(); those that need a stop token or an
 * address outside the server call the client directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Platform/Http/Http.h"
#include "tests/Services/Support/LoopbackHttpServer.h"

namespace platform = orvane::platform;
using orvane::testing::LoopbackHttpServer;
using platform::HttpError;
using namespace std::chrono_literals;

namespace {

class HttpClient : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.running()); }

    // Overwrites request.url with the server's address for path, so callers fill in only limits
    // such as maxBodyBytes or timeout.
    platform::HttpResult get(const std::string& path, platform::HttpRequest request = {}) {
        request.url = server_.url(path);
        return client_->get(request);
    }

    LoopbackHttpServer server_;
    std::shared_ptr<platform::HttpClient> client_ = platform::makeHttpClient();
};

}  // namespace

// A 404 is a delivered answer, not a failure: the error stays none and the body is kept, so
// callers must look at the status themselves.
TEST_F(HttpClient, DeliversAnyStatusWithItsBody) {
    server_.route("/ok", {200, "hello", 0ms, "", true});
    server_.route("/missing", {404, "gone", 0ms, "", true});
    const auto ok = get("/ok");
    ASSERT_EQ(ok.error, HttpError::none) << ok.detail;
    EXPECT_EQ(ok.response->status, 200);
    EXPECT_EQ(ok.response->body, "hello");
    const auto missing = get("/missing");
    ASSERT_EQ(missing.error, HttpError::none);
    EXPECT_EQ(missing.response->status, 404);
    EXPECT_EQ(missing.response->body, "gone");
}

// The cap is 1000 bytes: 1000 pass and 1001 fail. Without an announced length the excess shows
// only while the body arrives, so both ways of sending are tried at the boundary.
TEST_F(HttpClient, BodyCapIsInclusiveWithOrWithoutALength) {
    struct Row {
        const char* name;
        std::size_t bodyBytes;
        bool sendLength;
        HttpError error;
    };
    const Row rows[] = {
        {"at the cap, announced", 1000, true, HttpError::none},
        {"one over, announced", 1001, true, HttpError::bodyTooLarge},
        {"at the cap, streamed", 1000, false, HttpError::none},
        {"one over, streamed", 1001, false, HttpError::bodyTooLarge},
        {"far over, streamed", 300000, false, HttpError::bodyTooLarge},
    };
    for (const auto& row : rows) {
        // The suffix keeps routes apart that share a size, such as /body1000a and /body1000s.
        const std::string path = std::string("/body") + std::to_string(row.bodyBytes) + (row.sendLength ? "a" : "s");
        server_.route(path, {200, std::string(row.bodyBytes, 'x'), 0ms, "", row.sendLength});
        platform::HttpRequest request;
        request.maxBodyBytes = 1000;
        const auto result = get(path, request);
        EXPECT_EQ(result.error, row.error) << row.name << ": " << result.detail;
        if (row.error == HttpError::none) {
            ASSERT_TRUE(result.response) << row.name;
            EXPECT_EQ(result.response->body.size(), row.bodyBytes) << row.name;
        } else {
            // An oversized body yields no response at all, not one cut off at the cap.
            EXPECT_FALSE(result.response) << row.name;
        }
    }
}

TEST_F(HttpClient, FollowsRedirectsUpToTheLimit) {
    server_.route("/target", {200, "arrived", 0ms, "", true});
    server_.route("/hop1", {302, "", 0ms, server_.url("/target"), true});
    server_.route("/hop2", {302, "", 0ms, server_.url("/hop1"), true});
    server_.route("/loop", {302, "", 0ms, server_.url("/loop"), true});

    // With one redirect allowed, /hop1 reaches /target, while /hop2 needs two and fails. /loop
    // points at itself, so only the default limit can end it.
    platform::HttpRequest oneHop;
    oneHop.maxRedirects = 1;
    const auto followed = get("/hop1", oneHop);
    ASSERT_EQ(followed.error, HttpError::none) << followed.detail;
    EXPECT_EQ(followed.response->body, "arrived");
    EXPECT_EQ(followed.response->effectiveURL, server_.url("/target"));

    EXPECT_EQ(get("/hop2", oneHop).error, HttpError::tooManyRedirects);
    EXPECT_EQ(get("/loop").error, HttpError::tooManyRedirects);
}

TEST_F(HttpClient, ASlowAnswerTimesOut) {
    server_.route("/slow", {200, "late", 3000ms, "", true});
    platform::HttpRequest request;
    request.timeout = 300ms;
    const auto result = get("/slow", request);
    EXPECT_EQ(result.error, HttpError::timedOut) << result.detail;
    EXPECT_FALSE(result.response);
}

TEST_F(HttpClient, AStopRequestEndsAWaitingRequest) {
    // The answer takes 20 s and the timeout is 60 s, so the stop request comes well before either
    // could end the wait.
    server_.route("/slow", {200, "late", 20000ms, "", true});
    std::stop_source stop;
    platform::HttpResult result;
    std::thread caller([&] {
        platform::HttpRequest request;
        request.url = server_.url("/slow");
        request.timeout = 60000ms;
        result = client_->get(request, stop.get_token());
    });
    // Stop only once the request is really waiting on the server.
    while (server_.hits("/slow") == 0) std::this_thread::sleep_for(5ms);
    stop.request_stop();
    // The caller thread writes result, so it may be read only after this join.
    caller.join();
    EXPECT_EQ(result.error, HttpError::cancelled);
    EXPECT_FALSE(result.response);

    // A token stopped before the call gives the same error as one stopped midway.
    std::stop_source already;
    already.request_stop();
    platform::HttpRequest request;
    request.url = server_.url("/slow");
    EXPECT_EQ(client_->get(request, already.get_token()).error, HttpError::cancelled);
}

TEST_F(HttpClient, OnlyHttpAndHttpsAreFetched) {
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "not a url"}) {
        platform::HttpRequest request;
        request.url = url;
        const auto result = client_->get(request);
        EXPECT_EQ(result.error, HttpError::transport) << url;
        EXPECT_FALSE(result.response) << url;
    }
}

TEST_F(HttpClient, ARefusedConnectionIsATransportError) {
    std::string url;
    {
        LoopbackHttpServer gone;
        // The address is copied out before the closing brace destroys the server, so the request
        // goes to a port it has left.
        url = gone.url("/x");
    }
    platform::HttpRequest request;
    request.url = url;
    EXPECT_EQ(client_->get(request).error, HttpError::transport);
}
