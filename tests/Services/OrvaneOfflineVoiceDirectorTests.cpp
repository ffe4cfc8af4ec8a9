/*
 * Checks how a command travels through the director: the phrase is published as a transcript,
 * resolved to an action and a reply, counted in the portfolio graph, handed to the callback and,
 * if asked, spoken. The fixture gives the director a fake synthesiser and a graph over temporary
 * stores, and keeps a shared handle on the fake's log so that tests can read what was asked of it.
 * Subscriptions to the published properties collect the order of notices in a second list. The
 * last test drops the fakes and runs on the default synthesiser and the shared graph.
 */
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "OrvaneNextKit/Ecosystem/Portfolio/OrvanePortfolioGraph.h"
#include "OrvaneNextKit/Voice/Director/OrvaneOfflineVoiceDirector.h"
#include "Platform/Core/Settings.h"
#include "tests/Stores/Support/TempFolder.h"

using orvane::OrvaneAppID;
using orvane::OrvaneOfflineVoiceDirector;
using orvane::OrvanePortfolioGraph;
using orvane::VoiceAppDomain;
using orvane::VoiceCommandResolution;
using orvane::platform::SpeechUtterance;

namespace {

/// Watches the director's synthesiser through its interface: every call in
/// order, and what was handed to speak. It "speaks" from speak() until
/// stopSpeaking() or until the test says it finished.
struct SpeechLog {
    std::vector<std::string> calls;
    std::vector<SpeechUtterance> spoken;
    bool speaking = false;
};

class ObservedSynthesizer final : public orvane::platform::SpeechSynthesizer {
public:
    explicit ObservedSynthesizer(std::shared_ptr<SpeechLog> log) : log_(std::move(log)) {}
    std::string backendName() const override { return "observed"; }
    bool isSpeaking() const override {
        // The query itself is logged, so a test can tell a director that asked and found silence
        // from one that never asked.
        log_->calls.push_back("isSpeaking");
        return log_->speaking;
    }
    void speak(const SpeechUtterance& utterance) override {
        log_->calls.push_back("speak " + utterance.text);
        log_->spoken.push_back(utterance);
        log_->speaking = true;
    }
    void stopSpeaking() override {
        log_->calls.push_back("stop");
        log_->speaking = false;
    }

private:
    // Shared with the fixture: the director owns the synthesiser through a unique_ptr, so this is
    // how the test can still read the log.
    std::shared_ptr<SpeechLog> log_;
};

const std::string kAxleReply = "Evaluating front-to-rear GVWR axle load distribution.";
const std::string kHint = "Say drop Murphy bed, check axle weight, toggle solar clouds, or fill water tank.";

class VoiceDirector : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared below, not in the order written here,
    // so environment_ and log_ exist by the time graph_ and director_ use them.
    VoiceDirector()
        : graph_(std::nullopt, orvane::platform::currentStores(), orvane::platform::Settings::current().makerPrefix),
          director_(OrvaneAppID::brightmoor3D, VoiceAppDomain::trailwick, std::make_unique<ObservedSynthesizer>(log_),
                    graph_) {}

    /// Records each published property's notice, in order.
    void watchAll() {
        // The returned subscription is stored, and the callbacks drop the value and note only the
        // property's name. Subscribing must not itself fire a notice, or the exact lists expected
        // by the tests would start with extra entries.
        watches_.push_back(director_.isListening.subscribe([this](bool) { notices_.push_back("isListening"); }));
        watches_.push_back(
            director_.liveTranscript.subscribe([this](const std::string&) { notices_.push_back("liveTranscript"); }));
        watches_.push_back(director_.lastReply.subscribe([this](const std::string&) { notices_.push_back("lastReply"); }));
        watches_.push_back(director_.lastResolution.subscribe(
            [this](const std::optional<VoiceCommandResolution>&) { notices_.push_back("lastResolution"); }));
        watches_.push_back(
            director_.statusNote.subscribe([this](const std::string&) { notices_.push_back("statusNote"); }));
    }

    std::int64_t commandsCounted() const { return graph_.currentProfile().voiceCommandsExecuted; }

    orvane::testing::ScopedSettingsEnvironment environment_;  // the graph writes to temporary stores
    std::shared_ptr<SpeechLog> log_ = std::make_shared<SpeechLog>();
    OrvanePortfolioGraph graph_;
    OrvaneOfflineVoiceDirector director_;
    std::vector<std::string> notices_;
    // Declared last and so destroyed first: the callbacks write to notices_ and watch properties
    // of director_, and both are still alive while the subscriptions end.
    std::vector<orvane::platform::Subscription> watches_;
};

}  // namespace

TEST_F(VoiceDirector, FreshStateIsReady) {
    EXPECT_EQ(director_.statusNote.get(), "100% On-Device Voice Ready");
    EXPECT_EQ(director_.liveTranscript.get(), "");
    EXPECT_EQ(director_.lastReply.get(), "");
    EXPECT_FALSE(director_.lastResolution.get().has_value());
    EXPECT_FALSE(director_.isListening.get());
    EXPECT_EQ(director_.appID, OrvaneAppID::brightmoor3D);
    EXPECT_EQ(director_.domain, VoiceAppDomain::trailwick);
    EXPECT_TRUE(log_->calls.empty()) << "creating the director says nothing";
}

TEST_F(VoiceDirector, CheckAxleWeightWithoutSpeech) {
    watchAll();
    int calls = 0;
    VoiceCommandResolution seen{};
    const auto returned = director_.executePhrase("Check axle weight", false, [&](const VoiceCommandResolution& r) {
        ++calls;
        seen = r;
    });
    EXPECT_EQ(director_.liveTranscript.get(), "Check axle weight");
    EXPECT_EQ(director_.lastReply.get(), kAxleReply);
    ASSERT_TRUE(director_.lastResolution.get());
    EXPECT_EQ(director_.lastResolution.get()->actionID, "check_axle");
    EXPECT_EQ(*director_.lastResolution.get(), returned);
    EXPECT_TRUE(std::regex_match(director_.statusNote.get(), std::regex(R"(Executed offline in \d+\.\d\d ms)")))
        << director_.statusNote.get();
    // Rebuilding the note from the returned parseMs ties the displayed time to this very
    // resolution, where the pattern above checks only its shape.
    EXPECT_EQ(director_.statusNote.get(), OrvaneOfflineVoiceDirector::executedNote(returned.parseMs));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, returned);
    EXPECT_TRUE(log_->calls.empty()) << "nothing is spoken, and the synthesiser is not even asked";
    // isListening is absent, so a phrase run directly does not pass through a listening state. The
    // status note comes last, when transcript, resolution and reply are already set.
    EXPECT_EQ(notices_, (std::vector<std::string>{"liveTranscript", "lastResolution", "lastReply", "statusNote"}));

    const auto profile = graph_.currentProfile();
    EXPECT_EQ(profile.voiceCommandsExecuted, 1);
    EXPECT_TRUE(profile.milestones.contains("used_handsfree_voice"));
    EXPECT_TRUE(profile.visitedApps.contains(orvane::rawValue(OrvaneAppID::brightmoor3D)));
}

TEST_F(VoiceDirector, UnmatchedPhraseIsStillCountedAndCalledBack) {
    std::optional<VoiceCommandResolution> seen;
    director_.executePhrase("Open the sunroof", false, [&](const VoiceCommandResolution& r) { seen = r; });
    ASSERT_TRUE(seen);
    // An unmatched phrase still yields a resolution, with the action "unknown" and a reply listing
    // what can be said, so callers need no separate failure path.
    EXPECT_EQ(seen->actionID, "unknown");
    EXPECT_EQ(director_.lastReply.get(), kHint);
    EXPECT_EQ(commandsCounted(), 1);
    director_.executePhrase("", false);  // no callback given: fine
    // An empty phrase is counted too: the total goes from 1 to 2.
    EXPECT_EQ(commandsCounted(), 2);
}

TEST_F(VoiceDirector, RecordsThenCallsBackThenSpeaks) {
    std::vector<std::string> order;
    director_.executePhrase("Drop Murphy bed", true, [&](const VoiceCommandResolution&) {
        // The callback samples both counters while it runs. Reading 1 recorded and 0 spoken at
        // that moment places it after the count and before speech; the check after the call then
        // finds 1 spoken.
        order.push_back("callback after " + std::to_string(commandsCounted()) + " recorded, " +
                        std::to_string(log_->spoken.size()) + " spoken");
    });
    EXPECT_EQ(order, (std::vector<std::string>{"callback after 1 recorded, 0 spoken"}));
    ASSERT_EQ(log_->spoken.size(), 1u);
    EXPECT_EQ(log_->spoken[0], (SpeechUtterance{"Lowering hydraulic Murphy bed to check galley walkway.", 0.51f, "en-US"}));
}

TEST_F(VoiceDirector, StatusNoteRoundsToTwoDecimals) {
    struct Row {
        double parseMs;
        const char* note;
    };
    // The rows sit on either side of rounding steps: 0.004 falls to 0.00 and 0.0061 rises to 0.01,
    // while 0.0449 gives 0.04 because it is rounded once, not first to 0.045 and then up. 1.999
    // carries into the whole part, and 1234.5 is padded to two decimals without a thousands
    // separator.
    const Row rows[] = {
        {0.0, "Executed offline in 0.00 ms"},       {0.004, "Executed offline in 0.00 ms"},
        {0.0061, "Executed offline in 0.01 ms"},    {0.0449, "Executed offline in 0.04 ms"},
        {1.999, "Executed offline in 2.00 ms"},     {12.3456, "Executed offline in 12.35 ms"},
        {1234.5, "Executed offline in 1234.50 ms"},
    };
    for (const auto& row : rows) EXPECT_EQ(OrvaneOfflineVoiceDirector::executedNote(row.parseMs), row.note) << row.parseMs;
}

TEST_F(VoiceDirector, TwoPhrasesInARowDescribeTheSecond) {
    director_.executePhrase("Drop Murphy bed", false);
    director_.executePhrase("Fill water tank", false);
    EXPECT_EQ(director_.liveTranscript.get(), "Fill water tank");
    EXPECT_EQ(director_.lastReply.get(), "Updating fresh-water tank load and rear leaf-spring sag.");
    ASSERT_TRUE(director_.lastResolution.get());
    EXPECT_EQ(director_.lastResolution.get()->actionID, "toggle_water");
    EXPECT_EQ(director_.lastResolution.get()->transcript, "Fill water tank");
    EXPECT_EQ(commandsCounted(), 2);
}

TEST_F(VoiceDirector, StartListeningOnlyChangesTheStatus) {
    watchAll();
    int calls = 0;
    director_.startListening([&](const VoiceCommandResolution&) { ++calls; });
    EXPECT_EQ(director_.statusNote.get(), "Tap any quick command below to execute hands-free.");
    EXPECT_FALSE(director_.isListening.get());
    EXPECT_EQ(notices_, (std::vector<std::string>{"statusNote"}));
    director_.executePhrase("Check axle weight", false);
    EXPECT_EQ(calls, 0) << "the listening handler is neither kept nor called";
    EXPECT_EQ(commandsCounted(), 1);

    notices_.clear();
    director_.stopListening();
    EXPECT_FALSE(director_.isListening.get());
    // A notice arrives although the value was false before and stays false, so subscribers cannot
    // take a notice as proof of a change.
    EXPECT_EQ(notices_, (std::vector<std::string>{"isListening"}));
    EXPECT_TRUE(log_->calls.empty());
}

TEST_F(VoiceDirector, SpeakingWhileSpeakingCutsTheEarlierReplyOff) {
    director_.executePhrase("Drop Murphy bed", true);
    EXPECT_EQ(log_->calls,
              (std::vector<std::string>{"isSpeaking", "speak Lowering hydraulic Murphy bed to check galley walkway."}));
    // Only the call list is cleared; speaking stays true, so the next phrase meets a busy
    // synthesiser and must stop it before speaking.
    log_->calls.clear();
    director_.executePhrase("Fill water tank", true);  // the first reply is still being read
    EXPECT_EQ(log_->calls, (std::vector<std::string>{"isSpeaking", "stop",
                                                     "speak Updating fresh-water tank load and rear leaf-spring sag."}));
    log_->calls.clear();
    // Set directly instead of through stopSpeaking(), which would add a "stop" entry to the calls
    // under test.
    log_->speaking = false;  // the reply ended on its own
    director_.speak("Hello");
    EXPECT_EQ(log_->calls, (std::vector<std::string>{"isSpeaking", "speak Hello"}));
    // The spoken list was not cleared along the way, so this covers three utterances: two replies
    // and the direct speak().
    for (const auto& u : log_->spoken) {
        EXPECT_EQ(u.rate, 0.51f);
        EXPECT_EQ(u.language, "en-US");
    }
}

TEST_F(VoiceDirector, EmptyTextDoesNothingNotEvenStopping) {
    director_.speak("Toggling rooftop cumulus cloud cover to inspect live MPPT harvest.");
    // The first utterance leaves speaking true, so an empty text that fell through to the usual
    // path would show up as isSpeaking and stop entries.
    log_->calls.clear();
    director_.speak("");
    EXPECT_TRUE(log_->calls.empty());
    EXPECT_TRUE(log_->speaking);
}

TEST(VoiceDirectorDefaults, RunsOnThePlatformSynthesizerAndSharedGraph) {
    orvane::testing::ScopedSettingsEnvironment environment;
    OrvaneOfflineVoiceDirector director(OrvaneAppID::brightmoor3D, VoiceAppDomain::trailwick);
    EXPECT_FALSE(director.synthesizer().backendName().empty());
    // Taken beforehand and compared as a difference, so the test does not depend on what the
    // shared graph has already counted.
    const auto before = OrvanePortfolioGraph::shared().currentProfile().voiceCommandsExecuted;
    director.executePhrase("Toggle solar clouds", false);
    EXPECT_EQ(OrvanePortfolioGraph::shared().currentProfile().voiceCommandsExecuted, before + 1);
}
