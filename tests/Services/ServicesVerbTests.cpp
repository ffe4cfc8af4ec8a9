/*
 * Runs the command-line tool's verbs through runOrvane and checks the exit code, the output and
 * the error text they leave. The expected codes follow one pattern: 0 when the work is done, 1
 * when a document or a fetch fails, 2 when the arguments are missing or unacceptable. Every test
 * first creates a ScopedSettingsEnvironment, which must live as long as its runs, because one run
 * can read what an earlier one stored. The season test also serves its own documents from a
 * loopback server.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "Platform/Audio/WavFile.h"
#include "tests/Services/Support/LoopbackHttpServer.h"
#include "tests/Stores/Support/TempFolder.h"
#include "tests/Tools/RunTool.h"

using orvane::testing::LoopbackHttpServer;
using orvane::testing::runOrvane;
using orvane::testing::ScopedSettingsEnvironment;
using namespace std::chrono_literals;

namespace {

// Two adjacent raw literals that join into one JSON line. The expected room codes below are pinned
// to this document, so an edit here may call for new ones.
const std::string kExampleVanJSON =
    R"({"flags":{"clouds":false},"kind":"roomLayout","nodes":[{"kind":"bed","scale":1,"x":1,"y":0,"yawDeg":90,"z":-2}],)"
    R"("parameters":{"batteryAh":400},"presetID":"clear","schemaVersion":1,"title":"Van"})";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(OrvaneSayVerb, WritesSpeechToAWav) {
    ScopedSettingsEnvironment environment;
    const auto wav = (environment.root() / "reply.wav").string();
    // The phrase comes as three separate arguments, so the verb has to gather the words up to the
    // option.
    const auto r = runOrvane({"say", "Check", "axle", "weight", "--wav", wav});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "wrote " + wav)) << r.out;
    const auto buffer = orvane::platform::readWavFile(wav);
    ASSERT_TRUE(buffer);
    // Frames divided by frames per second give seconds: at 22050 Hz this asks for more than 11025
    // frames.
    EXPECT_GT(buffer->frameLength() / buffer->format().sampleRate, 0.5);
}

TEST(OrvaneSayVerb, SpeaksWithoutSpeakersAndRejectsBadRates) {
    ScopedSettingsEnvironment environment;
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // inherited by the tool: plays at real-time pace, to nowhere
    const auto spoken = runOrvane({"say", "Hi."});
    EXPECT_EQ(spoken.exitCode, 0) << spoken.err;
    EXPECT_TRUE(contains(spoken.err, "speaking with espeak-ng")) << spoken.err;
    EXPECT_EQ(spoken.out, "") << "the note on the audio device is no result";
    // Just above the scale, just below it, not a number, and empty. The synthesiser's own mapping
    // clamps rates outside 0 to 1, so the refusal has to come before the rate gets that far.
    for (const char* rate : {"1.5", "-0.1", "fast", ""}) {
        const auto r = runOrvane({"say", "Hi.", "--rate", rate});
        EXPECT_EQ(r.exitCode, 2) << rate;
    }
    EXPECT_EQ(runOrvane({"say"}).exitCode, 2);
}

TEST(OrvaneRoomVerb, InvitesTheExampleVanToBri3NV) {
    ScopedSettingsEnvironment environment;
    const auto r = runOrvane({"room", "invite", "-"}, kExampleVanJSON);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "room:     BRI-3NV\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "/room/BRI-3NV\n")) << r.out;
    // The two-letter prefix comes out in capitals and three letters long, ABS, while the 3NV after
    // the dash stays as it was without a prefix.
    const auto prefixed = runOrvane({"room", "invite", "-", "--prefix", "ab"}, kExampleVanJSON);
    EXPECT_TRUE(contains(prefixed.out, "room:     ABS-3NV\n")) << prefixed.out;
    // Well-formed JSON that is no blueprint fails as input with 1; leaving out the document
    // altogether is a usage error, 2.
    EXPECT_EQ(runOrvane({"room", "invite", "-"}, R"({"title":"not a blueprint"})").exitCode, 1);
    EXPECT_EQ(runOrvane({"room", "invite"}).exitCode, 2);
}

TEST(OrvaneContractsVerb, PrintsTheDaysThreeContracts) {
    ScopedSettingsEnvironment environment;
    const auto r = runOrvane({"contracts", "--app", "brightmoor3D", "--date", "2025-01-01"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "day:   2025-01-01\n")) << r.out;
    for (const char* id : {"2025-01-01_0", "2025-01-01_1", "2025-01-01_2"}) EXPECT_TRUE(contains(r.out, id)) << r.out;
    // The app can be given by its short name or its full identifier, and the whole output must
    // match, not just the ids.
    const auto byRaw = runOrvane({"contracts", "--app", "com.orvane.brightmoor3d", "--date", "2025-01-01"});
    EXPECT_EQ(byRaw.out, r.out);
    // A day that February lacks, missing zero padding, a word, a year below the range, and two
    // signs where digits belong. The signed ones have the right length of ten characters, and
    // common number parsers accept a sign, so length and parsing alone would let them through.
    for (const char* date : {"2025-02-30", "2025-1-1", "yesterday", "0000-01-01", "-001-01-01", "2025-+1-01"}) {
        const auto refused = runOrvane({"contracts", "--date", date});
        EXPECT_EQ(refused.exitCode, 2) << date;
        EXPECT_TRUE(contains(refused.err, "from 0001-01-01 to 9999-12-31")) << date << ": " << refused.err;
    }
    // Calendar days, not clock instants: the clock's nanoseconds end in 2262
    // and begin in 1677, and a day past them must not wrap.
    for (const char* date : {"2262-04-11", "2262-04-12", "9999-12-31", "0001-01-01", "1677-09-21"}) {
        // Signed 64-bit nanoseconds reach about 106751 days either side of 1970, which ends during
        // 2262-04-11. The list therefore has the last day reached, the first day past it, and
        // 1677-09-21, whose midnight lies just before the earliest instant.
        const auto day = runOrvane({"contracts", "--date", date});
        EXPECT_EQ(day.exitCode, 0) << date << ": " << day.err;
        EXPECT_TRUE(contains(day.out, std::string("day:   ") + date + "\n")) << date << ": " << day.out;
        // The trailing space closes the id, so the first contract must be numbered exactly 0 and
        // carry the requested day.
        EXPECT_TRUE(contains(day.out, std::string(date) + "_0 ")) << date << ": " << day.out;
    }
    EXPECT_EQ(runOrvane({"contracts", "--app", "nope"}).exitCode, 2);
}

TEST(OrvaneLiveOpsVerb, PrintsTheFetchedSeasonOrTheBuiltInOne) {
    ScopedSettingsEnvironment environment;
    LoopbackHttpServer server;
    ASSERT_TRUE(server.running());
    server.route("/api/liveops-catalog.json",
                 {200,
                  R"({"schemaVersion":1,"seasonTitle":"Spring Overland Drop","drops":[{"id":"drop_cedar","title":"Cedar",)"
                  R"("subtitle":"s","badge":"NEW","presetKey":"cedar","priceLabel":"Free"}]})",
                  0ms, "", true});
    const auto fetched = runOrvane({"liveops", "fetch", server.url("/api/liveops-catalog.json")});
    ASSERT_EQ(fetched.exitCode, 0) << fetched.err;
    EXPECT_TRUE(contains(fetched.out, "season:   Spring Overland Drop\n")) << fetched.out;
    EXPECT_TRUE(contains(fetched.out, "drop_cedar")) << fetched.out;

    // A failed fetch still prints a usable season; only the exit code and the error text tell it
    // from a fetched one.
    const auto missing = runOrvane({"liveops", "fetch", server.url("/elsewhere")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(contains(missing.out, "season:   Winter Studio Collection\n")) << missing.out;
    EXPECT_TRUE(contains(missing.err, "status not 200")) << missing.err;

    // A document that is refused says which member is wrong.
    server.route("/api/no-title.json", {200, R"({"schemaVersion":1,"drops":[]})", 0ms, "", true});
    const auto refused = runOrvane({"liveops", "fetch", server.url("/api/no-title.json"), "--json"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(contains(refused.err, "\"seasonTitle\" is missing or not a string")) << refused.err;
    // With exceptions turned off, bad JSON gives a discarded value, so the next check can show the
    // output instead of the test ending in a throw.
    const auto season = nlohmann::json::parse(refused.out, nullptr, false);
    ASSERT_FALSE(season.is_discarded()) << refused.out;
    EXPECT_TRUE(season["source"].is_null()) << "the built-in season is shown";
    EXPECT_EQ(season["season"], "Winter Studio Collection");

    // The server's texts are shown, never obeyed by the terminal.
    server.route("/api/hostile.json",
                 {200,
                  R"({"schemaVersion":1,"seasonTitle":"Drop\u001b]0;owned\u0007","drops":[{"id":"d\u001b[2J",)"
                  R"("title":"T\u009b2J","subtitle":"line\nforged","badge":"\u007f","presetKey":"p","priceLabel":"Free"}]})",
                  0ms, "", true});
    const auto hostile = runOrvane({"liveops", "fetch", server.url("/api/hostile.json")});
    ASSERT_EQ(hostile.exitCode, 0) << hostile.err;
    // The JSON escapes in the served document decode to real control characters, which must come
    // out as visible text: ESC as the four characters \x1B, and the line break as a backslash and
    // an n, so the subtitle cannot start a line of its own.
    EXPECT_TRUE(contains(hostile.out, "season:   Drop\\x1B]0;owned\\x07\n")) << hostile.out;
    EXPECT_TRUE(contains(hostile.out, "- d\\x1B[2J [\\x7F] T\\u009B2J\n  line\\nforged\n")) << hostile.out;
    const auto hostileJson = runOrvane({"liveops", "fetch", server.url("/api/hostile.json"), "--json"});
    // In this raw literal the escape is six plain characters, as the JSON output must spell it.
    // The ordinary literal in the next check holds the real character U+009B, which parsing has to
    // give back.
    EXPECT_TRUE(contains(hostileJson.out, R"("title":"T\u009b2J")")) << hostileJson.out;
    EXPECT_EQ(nlohmann::json::parse(hostileJson.out, nullptr, false)["drops"][0]["title"], "T\u009b2J")
        << "the same document";
    for (const std::string& text : {hostile.out, hostileJson.out}) {
        EXPECT_EQ(text.find_first_of(std::string("\x1B\x07\x7F", 3)), std::string::npos) << text;
        // U+009B is the two bytes C2 9B in UTF-8, so it is searched for as a pair; C2 alone also
        // begins other, printable characters.
        EXPECT_EQ(text.find("\xC2\x9B"), std::string::npos) << text;
    }
}

TEST(OrvaneVoiceRunVerb, RunsThePhraseThroughTheDirector) {
    ScopedSettingsEnvironment environment;
    const auto r = runOrvane({"voice", "run", "Check", "axle", "weight"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "transcript:  Check axle weight\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "action:      check_axle\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "reply:       Evaluating front-to-rear GVWR axle load distribution.\n")) << r.out;
    // The time differs from run to run, so only its shape is fixed: 0.42 matches, 0.4 does not.
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(status:      Executed offline in \d+\.\d\d ms\n)"))) << r.out;
    // The command was counted in the studio profile the tool shares with the app.
    const auto profile = runOrvane({"profile", "show"});
    // A count of 1 needs both a profile that starts empty in this environment and a voice run that
    // saved its count before exiting.
    EXPECT_TRUE(contains(profile.out, "\"voiceCommandsExecuted\":1")) << profile.out;
    EXPECT_EQ(runOrvane({"voice", "run"}).exitCode, 2);
}
