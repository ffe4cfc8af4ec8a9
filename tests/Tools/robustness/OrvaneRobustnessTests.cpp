// The `orvane` tool as scripts use it: every verb, given a file it cannot use
// or an output that cannot take its result, says why naming the file and
// exits 1, never crashes; every --json output is one JSON document.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/Stores/Support/TempFolder.h"
#include "tests/Tools/RunTool.h"

using orvane::testing::runOrvane;
using orvane::testing::ScopedSettingsEnvironment;
using orvane::testing::StdoutTarget;
using orvane::testing::ToolResult;

namespace {

// Compact, with its members in alphabetical order at each level, because PipelinesCompose compares
// what `share decode` prints with this text byte for byte. Reordering a member or adding a space
// here breaks that comparison even though the blueprint stays the same.
const std::string kVanJSON =
    R"({"flags":{"clouds":false},"kind":"roomLayout","nodes":[{"kind":"bed","scale":1,"x":1,"y":0,"yawDeg":90,"z":-2}],)"
    R"("parameters":{"batteryAh":400},"presetID":"clear","schemaVersion":1,"title":"Van"})";
// A usable replay package that is also valid JSON of the wrong kind for the blueprint verbs: it
// has no "schemaVersion", just as the van has no "appID". ReasonsSayWhy swaps the two files to get
// its messages about members.
const std::string kReplayJSON =
    R"({"appID":"com.orvane.brightmoor3d","createdEpochSec":1735689600,"dailySeedID":"2025-01-01",)"
    R"("keyframes":[{"actionTag":"jump","tSec":0.5,"valueA":1,"valueB":2}]})";
const std::string kUsdz = std::string(ORVANE_TESTDATA_DIR) + "/usdz/BoxAnimated.usdz";

// An empty part is found in any text, so a row whose expected message is empty needs a branch of
// its own, as in the settings test.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Replaces whatever the file held. The stream is a temporary, so it is closed at the end of the
// statement and the bytes are in the file before a tool is started on it.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Swaps the placeholder only where it is a whole argument. The list is taken by value, so the
// caller's table keeps its FILE for the next input, and a row without the placeholder comes back
// as it was.
std::vector<std::string> with(std::vector<std::string> args, const std::string& placeholder, const std::string& value) {
    for (auto& arg : args) {
        if (arg == placeholder) arg = value;
    }
    return args;
}

// A folder of inputs the verbs cannot use, and some they can.
class OrvaneRobustness : public ::testing::Test {
 protected:
    // Creating the directory also creates its parent, the folder the files below are written to,
    // so it has to come first. The unreadable file gets its content before its mode is taken away,
    // since an ordinary user could not open it for writing afterwards.
    OrvaneRobustness() {
        std::filesystem::create_directories(dir_);
        writeFile(unreadable_, kVanJSON);
        ::chmod(unreadable_.c_str(), 0);
        writeFile(invalidJson_, "{\n  \"title\": \"Van\",\n  \"nodes\": [1, 2,]\n}\n");
        writeFile(van_, kVanJSON);
        writeFile(replayJson_, kReplayJSON);
    }

    // Root opens any file whatever its mode, through two capabilities: as
    // root (as CI runs), the rows that need file modes to apply run the tool
    // without them, as an ordinary user would.
    static ToolResult runAsAUser(const std::vector<std::string>& args, const std::string& input) {
        // An ordinary user is already bound by file modes and needs no wrapper, so setpriv has to
        // be installed only where the tests run as root.
        if (::geteuid() != 0) return runOrvane(args, input);
        // The bounding set limits what a root process gains when it starts a program, so the tool
        // comes up without the two capabilities. The "--" ends setpriv's own options; without it,
        // options meant for the tool could be read as setpriv's.
        std::vector<std::string> wrapped = {"--bounding-set", "-dac_override,-dac_read_search", "--",
                                            orvane::testing::orvaneToolPath()};
        wrapped.insert(wrapped.end(), args.begin(), args.end());
        return orvane::testing::runProgram("setpriv", wrapped, input);
    }

    // Declared first because members are initialised in the order of declaration: root_ is built
    // from this object and the paths below from root_. Moving it down would have them read an
    // object that does not exist yet.
    ScopedSettingsEnvironment environment_;
    std::filesystem::path root_ = environment_.root() / "inputs";
    // Stands where a file is expected, as an input in some rows and as an output in others.
    std::filesystem::path dir_ = root_ / "a-directory";
    // Only a name: the constructor creates nothing here, and the tests pass it just to verbs that
    // read it.
    std::filesystem::path missing_ = root_ / "missing.json";
    std::filesystem::path unreadable_ = root_ / "unreadable.json";
    std::filesystem::path invalidJson_ = root_ / "invalid.json";
    std::filesystem::path van_ = root_ / "van.json";
    std::filesystem::path replayJson_ = root_ / "replay.json";
};

}  // namespace

// Crosses the 15 command lines with the 4 inputs and leaves out the 4 pairs that make no sense:
// standard input with three of the inputs, and `lzfse encode` with the broken JSON. A new verb
// that reads a file needs only a row in the first table.
TEST_F(OrvaneRobustness, EveryVerbNamesAnInputItCannotUseAndExits1) {
    // FILE stands for the input of each row below.
    struct Verb {
        const char* name;
        std::vector<std::string> args;
    };
    const Verb verbs[] = {
        {"share encode", {"share", "encode", "FILE"}},
        {"share encode from standard input", {"share", "encode", "-"}},
        {"room invite", {"room", "invite", "FILE"}},
        {"replay encode", {"replay", "encode", "FILE", "-"}},
        {"replay decode", {"replay", "decode", "FILE"}},
        {"physics cargo", {"physics", "cargo", "FILE"}},
        {"physics cable", {"physics", "cable", "FILE"}},
        {"physics flood", {"physics", "flood", "FILE"}},
        {"physics critic", {"physics", "critic", "FILE"}},
        {"audit", {"audit", "FILE"}},
        {"usdz info", {"usdz", "info", "FILE"}},
        {"lzfse encode", {"lzfse", "encode", "FILE", "-"}},
        {"lzfse decode", {"lzfse", "decode", "FILE", "-"}},
        {"reel export --snapshot", {"reel", "export", "--snapshot", "FILE", "--frames", "1", "--size", "16x16"}},
        {"bridge send", {"bridge", "send", "FILE", "127.0.0.1:9"}},
    };
    struct Input {
        const char* name;
        std::string path;
        // True where the refusal depends on the file's mode, which root would bypass; such rows go
        // through runAsAUser.
        bool needsPermissions;
    };
    const Input inputs[] = {
        {"a directory", dir_.string(), false},
        {"a missing file", missing_.string(), false},
        {"an unreadable file", unreadable_.string(), true},
        {"invalid JSON", invalidJson_.string(), false},
    };
    for (const Input& input : inputs) {
        for (const Verb& verb : verbs) {
            // A last argument of "-" is not enough to tell: in the replay and lzfse rows it is the
            // output and follows FILE. Only `share encode -` has three words and reads its input
            // from there.
            const bool stdinRow =
                verb.args.back() == "-" && verb.args.size() == 3 && verb.args[1] == "encode" && verb.args[0] == "share";
            // Standard input cannot be missing or unreadable; a directory and bad JSON it can be.
            std::string stdinText;
            if (stdinRow) {
                // The row has no FILE to replace, so running it for the other inputs would repeat
                // one command without the fault the input stands for.
                if (input.path != invalidJson_.string()) continue;
                // The same text as invalid.json, so the pipe and the file carry the same syntax
                // error.
                stdinText = "{\n  \"title\": \"Van\",\n  \"nodes\": [1, 2,]\n}\n";
            }
            // Any bytes compress.
            if (verb.args[0] == "lzfse" && verb.args[1] == "encode" && input.path == invalidJson_.string()) continue;
            const auto args = with(verb.args, "FILE", input.path);
            const auto r = input.needsPermissions ? runAsAUser(args, stdinText) : runOrvane(args, stdinText);
            const std::string row = std::string(verb.name) + " with " + input.name;
            EXPECT_EQ(r.exitCode, 1) << row << "\n" << r.err;
            // Text from standard input has no path to name, so the message has to say where it
            // came from in words.
            EXPECT_TRUE(contains(r.err, stdinRow ? "standard input" : input.path)) << row << ": " << r.err;
            // On Linux, libstdc++ can open a directory as an input stream and fails only at the
            // first read, with an exception text that names basic_filebuf. The check catches a
            // verb that passes that text on as its reason.
            EXPECT_FALSE(contains(r.err, "basic_filebuf")) << row << ": a library's words are no reason";
        }
    }
}

TEST_F(OrvaneRobustness, ReasonsSayWhy) {
    struct Row {
        const char* name;
        std::vector<std::string> args;
        // Looked for anywhere in standard error. Where it ends in a newline, the row also requires
        // that nothing follows the reason on its line.
        std::string message;
    };
    // Several rows feed a verb a file that is sound in itself but meant for another one.
    // replay.json has no "schemaVersion" at all, and the message is the one for a member that is
    // not a whole number.
    const Row rows[] = {
        {"a directory", {"share", "encode", dir_.string()}, "cannot read " + dir_.string() + ": it is a directory"},
        {"a missing file",
         {"room", "invite", missing_.string()},
         "cannot read " + missing_.string() + ": it does not exist"},
        {"JSON syntax error with line and column",
         {"physics", "cargo", invalidJson_.string()},
         invalidJson_.string() + " is not valid JSON: line 3, column 18: "},
        {"a member of the wrong type",
         {"share", "encode", replayJson_.string()},
         replayJson_.string() + " is not a blueprint: \"schemaVersion\" must be a whole number"},
        {"a replay member missing",
         {"replay", "encode", van_.string(), "-"},
         van_.string() + " is not a replay package: \"appID\" must be a string"},
        {"speech to a directory, said once",
         {"say", "hi", "--wav", dir_.string()},
         "cannot write " + dir_.string() + ": it is a directory\n"},
        {"a cue to a directory",
         {"sound", "render", "subBassThump", dir_.string()},
         "cannot write " + dir_.string() + ": it is a directory\n"},
    };
    for (const Row& row : rows) {
        const auto r = runOrvane(row.args);
        EXPECT_EQ(r.exitCode, 1) << row.name;
        EXPECT_TRUE(contains(r.err, row.message)) << row.name << ": " << r.err;
        // The first and the last place of the prefix are the same when it occurs once; a second
        // message, say from a caller that reports the failure again, would move the last one
        // further on.
        EXPECT_EQ(r.err.find("orvane:"), r.err.rfind("orvane:")) << row.name << ": one message, " << r.err;
    }
}

// Each scenario goes in through standard input, so no files are needed. A refusal and a report
// with issues both exit 1; what tells them apart is that a refusal leaves standard output empty
// and a report is printed there.
TEST_F(OrvaneRobustness, PhysicsRefusesWhatItsModelsCannotUse) {
    struct Row {
        const char* name;
        const char* model;
        std::string scenario;
        std::string message;
    };
    // The node counts lie one outside each end of the range, 2 and 100001 for 3 to 100000. 1e300
    // fits a double, so it is read and then fails the range of "gravity", while 1e400 is above the
    // largest double and is stopped by the JSON reader, at column 21 where the number starts.
    const Row rows[] = {
        {"absurd gravity", "cargo", R"({"gravity": 1e300})", "\"gravity\" must be a number from -1000 to 1000"},
        {"a misspelt member", "cargo", R"({"gravty": 9.81})", "unknown member \"gravty\""},
        {"a misspelt handle member", "cargo", R"({"handles": [{"grap": 1}]})", "unknown member handles[0].grap"},
        {"too few cable nodes", "cable", R"({"nodes": 2})", "\"nodes\" must be a whole number from 3 to 100000"},
        {"too many cable nodes", "cable", R"({"nodes": 100001})", "\"nodes\" must be a whole number from 3 to 100000"},
        {"a breach outside the hull", "flood", R"({"breach": 4})", "\"breach\" must be a whole number from 0 to 3"},
        {"a bulkhead outside the hull", "flood", R"({"seal": [-1]})", "\"seal\" must hold compartment numbers"},
        {"a step the model would clamp", "flood", R"({"dt": 0.5})", "\"dt\" must be a number from 0.001 to 0.05"},
        {"a frame that is no number", "critic", R"({"viewport": [0, 0, 1e400, 1]})",
         "is not valid JSON: line 1, column 21: number overflow parsing '1e400'"},
    };
    for (const Row& row : rows) {
        const auto r = runOrvane({"physics", row.model, "-"}, row.scenario);
        EXPECT_EQ(r.exitCode, 1) << row.name;
        EXPECT_TRUE(contains(r.err, row.message)) << row.name << ": " << r.err;
        EXPECT_EQ(r.out, "") << row.name << ": nothing is printed for a refused scenario";
    }
    // The box starts at 5 and is 10 wide and high, so it reaches 15 in a viewport that ends at 10.
    const auto issues = runOrvane({"physics", "critic", "-"},
                                  R"({"viewport": [0, 0, 10, 10], "boxes": [{"id": "a", "frame": [5, 5, 10, 10]}]})");
    EXPECT_EQ(issues.exitCode, 1) << "a report with issues can stop a script";
    EXPECT_TRUE(contains(issues.out, "outOfBounds,a,")) << issues.out;
    // This box spans 1 to 3 on both axes and lies inside the viewport, so there is no issue to
    // report and the status is 0.
    const auto clean = runOrvane({"physics", "critic", "-"},
                                 R"({"viewport": [0, 0, 10, 10], "boxes": [{"id": "a", "frame": [1, 1, 2, 2]}]})");
    EXPECT_EQ(clean.exitCode, 0) << clean.err;
}

// The setup makes real inputs for the verbs that need one, so that the output is the only thing
// left to fail. With an input missing, a row would still exit 1, but for the wrong reason.
TEST_F(OrvaneRobustness, AFailedWriteToStandardOutputIsAnErrorNotASuccess) {
    // Bake two small maps to audit.
    const auto maps = root_ / "maps";
    ASSERT_EQ(runOrvane({"bake", maps.string(), "--dimension", "8", "--preset", "pouredConcrete"}).exitCode, 0);
    const std::string png = (maps / "pouredConcrete_albedo.png").string();
    const auto replayBytes = root_ / "replay.bin";
    ASSERT_EQ(runOrvane({"replay", "encode", replayJson_.string(), replayBytes.string()}).exitCode, 0);
    // Cuts the code at the end of its line, because it is passed on below as a command-line
    // argument, where a newline would be part of the word.
    const std::string code = [&] {
        auto r = runOrvane({"share", "encode", "--code", van_.string()});
        return r.out.substr(0, r.out.find('\n'));
    }();

    struct Row {
        const char* name;
        std::vector<std::string> args;
        // Sent to standard input. Only the two physics rows read it; in the other rows a "-" is
        // the output.
        std::string input;
    };
    const Row rows[] = {
        {"share encode", {"share", "encode", van_.string()}, ""},
        {"share encode --json", {"share", "encode", "--json", van_.string()}, ""},
        {"share decode", {"share", "decode", code}, ""},
        {"room invite", {"room", "invite", van_.string()}, ""},
        {"replay encode", {"replay", "encode", replayJson_.string(), "-"}, ""},
        {"replay decode", {"replay", "decode", replayBytes.string()}, ""},
        {"physics cargo", {"physics", "cargo", "-"}, "{}"},
        {"physics critic", {"physics", "critic", "-"}, R"({"viewport": [0, 0, 10, 10]})"},
        {"audit", {"audit", png}, ""},
        {"usdz info", {"usdz", "info", kUsdz}, ""},
        {"lzfse encode", {"lzfse", "encode", van_.string(), "-"}, ""},
        {"voice parse", {"voice", "parse", "fill", "water", "tank"}, ""},
        {"voice commands", {"voice", "commands"}, ""},
        {"voice domains", {"voice", "domains"}, ""},
        {"contracts", {"contracts", "--date", "2025-01-01"}, ""},
        {"profile show", {"profile", "show"}, ""},
        {"ledger show", {"ledger", "show"}, ""},
        {"say --wav -", {"say", "hi", "--wav", "-"}, ""},
        {"sound render -", {"sound", "render", "subBassThump", "-"}, ""},
        {"bake", {"bake", (root_ / "more-maps").string(), "--dimension", "8", "--preset", "pouredConcrete"}, ""},
    };
    for (const Row& row : rows) {
        // Opening /dev/full works and writing to it fails as on a full disk. A short output can
        // sit in a buffer until the program ends, so a verb passes only if it also checks the last
        // flush.
        const auto full = runOrvane(row.args, row.input, StdoutTarget{StdoutTarget::Kind::file, "/dev/full"});
        EXPECT_EQ(full.exitCode, 1) << row.name << " > /dev/full\n" << full.err;
        // Standard output named in words, or as the "-" the command line gave.
        EXPECT_TRUE(contains(full.err, "standard output") || contains(full.err, " -: "))
            << row.name << ": " << full.err;
        // A reader that went away asked for no more: exit 1, no signal, no message needed.
        const auto closed = runOrvane(row.args, row.input, StdoutTarget{StdoutTarget::Kind::closedPipe, ""});
        // By default SIGPIPE ends a process at the failed write, before it can choose a status.
        // Exit 1 therefore needs the tool to take the failure as an ordinary write error.
        EXPECT_EQ(closed.exitCode, 1) << row.name << " into a closed pipe\n" << closed.err;
    }
}

// The closed pipe above is closed before the child starts: even one byte,
// which any pipe's buffer would hold, fails to go out.
TEST(OrvaneRobustnessHarness, AClosedPipeRefusesTheFirstByte) {
    // Repeated because a pipe closed only after the child had started would let the byte through
    // on some runs and not on others.
    for (int run = 0; run < 20; ++run) {
        // With SIGPIPE ignored, the shell outlives the failed write and printf returns an error,
        // which selects exit 7. If the byte were accepted, the shell would exit 0.
        const auto r = orvane::testing::runProgram("sh", {"-c", "trap '' PIPE; printf x || exit 7"}, "",
                                                   nullptr, StdoutTarget{StdoutTarget::Kind::closedPipe, ""});
        ASSERT_EQ(r.exitCode, 7) << "run " << run << ": the byte went out";
    }
}

TEST_F(OrvaneRobustness, EveryJsonOutputIsOneDocument) {
    const auto replayBytes = root_ / "replay.bin";
    ASSERT_EQ(runOrvane({"replay", "encode", replayJson_.string(), replayBytes.string()}).exitCode, 0);
    struct Row {
        const char* name;
        std::vector<std::string> args;
        // Not 0 throughout: the fetch from an address where no server is expected fails with 1 and
        // must still print a document for a script to read.
        int exitCode;
    };
    // The order matters at one place: `profile sync` has to run before the profile is read again
    // after the loop, where its local state is expected to be present.
    const Row rows[] = {
        {"share encode", {"share", "encode", "--json", van_.string()}, 0},
        {"room invite", {"room", "invite", "--json", van_.string()}, 0},
        {"replay decode", {"replay", "decode", replayBytes.string()}, 0},
        {"usdz info", {"usdz", "info", "--json", kUsdz}, 0},
        {"voice parse", {"voice", "parse", "--json", "fill", "water", "tank"}, 0},
        {"voice commands", {"voice", "commands", "--json"}, 0},
        {"voice domains", {"voice", "domains", "--json"}, 0},
        {"contracts", {"contracts", "--json", "--date", "2025-01-01"}, 0},
        {"profile show", {"profile", "show", "--json"}, 0},
        {"profile sync", {"profile", "sync", "--json"}, 0},
        {"ledger show", {"ledger", "show", "--json"}, 0},
        {"liveops fetch from nowhere", {"liveops", "fetch", "http://127.0.0.1:9/catalog.json", "--json"}, 1},
    };
    for (const Row& row : rows) {
        const auto r = runOrvane(row.args);
        EXPECT_EQ(r.exitCode, row.exitCode) << row.name << "\n" << r.err;
        // The last argument turns exceptions off, so bad text gives a discarded value and the loop
        // can go on to name the row. The parser requires the text to end after one value, so two
        // documents in a row, or a stray line after the first, are discarded too.
        const auto document = nlohmann::json::parse(r.out, nullptr, false);
        EXPECT_FALSE(document.is_discarded()) << row.name << ": " << r.out;
    }
    const auto profile = nlohmann::json::parse(runOrvane({"profile", "show", "--json"}).out);
    EXPECT_EQ(profile["local"]["state"], "present") << "sync above wrote it";
    EXPECT_TRUE(profile["profile"].is_object());
}

// Exit 2 stands for a command line the verb does not accept and exit 1 for a run that failed. The
// rows hold flags that exist but do not belong to that verb, or two that cannot be combined.
TEST_F(OrvaneRobustness, UnusedFlagsAreUsageErrors) {
    const std::vector<std::vector<std::string>> rows = {
        {"voice", "run", "--json", "hi"},
        {"voice", "parse", "--speak", "hi"},
        {"voice", "domains", "--domain", "trailwick"},
        {"share", "decode", "--code", "x"},
        {"share", "encode", "--json", "--code"},
    };
    for (const auto& args : rows) {
        const auto r = runOrvane(args);
        // The label reads the first three words, so a row added above needs at least three.
        EXPECT_EQ(r.exitCode, 2) << args[0] << " " << args[1] << " " << args[2];
        EXPECT_TRUE(contains(r.err, "usage:")) << r.err;
    }
    const auto voice = runOrvane({"voice"});
    EXPECT_TRUE(contains(voice.err, "parse, commands, run or domains")) << voice.err;
    // The byte 0xFF occurs nowhere in UTF-8, and JSON text has to be UTF-8. The command line
    // itself is well formed, so this is a failed run with status 1 and not a usage error.
    const auto phrase = runOrvane({"voice", "parse", "--json", "fill \xff tank"});
    EXPECT_EQ(phrase.exitCode, 1);
    EXPECT_EQ(phrase.out, "") << "text that is not UTF-8 is refused, not copied into JSON";
    // A wrong value for a known option counts as a usage error too, and the message lists the
    // names that would be accepted.
    for (const auto& args : std::vector<std::vector<std::string>>{{"contracts", "--app", "nowhere"},
                                                                  {"ledger", "show", "--app", "nowhere"}}) {
        const auto r = runOrvane(args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_TRUE(contains(r.err, "unknown application 'nowhere' (one of: roomCraft3D, ")) << r.err;
    }
}

TEST_F(OrvaneRobustness, PipelinesCompose) {
    // A share code goes through a pipe and comes back as the blueprint.
    const auto code = runOrvane({"share", "encode", "--code", "-"}, kVanJSON);
    ASSERT_EQ(code.exitCode, 0) << code.err;
    // A script captures this output as the code itself, so a second line, such as a label or a
    // note, would spoil it.
    ASSERT_EQ(std::count(code.out.begin(), code.out.end(), '\n'), 1) << "the code alone, one line: " << code.out;
    EXPECT_TRUE(code.out.starts_with("OV3D-")) << code.out;
    // Without a code argument the verb reads standard input. The text still ends in the newline
    // that encode printed, so decode has to tolerate it.
    const auto decoded = runOrvane({"share", "decode"}, code.out);
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    // Compares bytes, not values, so it also fixes the member order and the spacing that decode
    // prints.
    EXPECT_EQ(decoded.out, kVanJSON + "\n");

    // Speech on standard output is a WAV file sox reads.
    const std::string command =
        orvane::testing::orvaneToolPath() + " say hello there --wav - 2>/dev/null | sox -t wav - -n stat 2>&1";
    // The tool's own messages are dropped, and sox's statistics, which go to standard error, are
    // sent to standard output, where the checks look for them. The status of a pipeline is that of
    // its last command, here sox.
    const auto sox = orvane::testing::runProgram("sh", {"-c", command});
    EXPECT_EQ(sox.exitCode, 0) << sox.out << sox.err;
    EXPECT_TRUE(contains(sox.out, "Samples read:")) << sox.out;
    EXPECT_TRUE(contains(sox.out, "Length (seconds):")) << sox.out;
    // A WAV header with no samples after it is still a file sox accepts, so the length must be
    // seen to differ from zero.
    EXPECT_FALSE(contains(sox.out, "Length (seconds):      0.000000")) << sox.out;

    // A cue on standard output is the same file as one written to disk.
    const auto file = root_ / "cue.wav";
    ASSERT_EQ(runOrvane({"sound", "render", "subBassThump", file.string()}).exitCode, 0);
    const auto piped = runOrvane({"sound", "render", "subBassThump", "-"});
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::string onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(piped.out.size(), onDisk.size());
    // Compared inside EXPECT_TRUE so that a failure does not print two binary files; the sizes
    // above give a readable first hint.
    EXPECT_TRUE(piped.out == onDisk);
}

TEST_F(OrvaneRobustness, ASettingsFileThatDoesNotReadLeavesEveryProgramOnItsDefaults) {
    // Any key, even one no program knows: the file is read before it is looked at.
    struct Settings {
        const char* name;
        std::string file;
        std::string said;  // on standard error; empty when the file reads
    };
    // The integer is about 1.2e29, past 64 bits but far below a double's limit, so the reader
    // keeps it as a floating-point number and the file is accepted. The last file is also nested
    // too deeply and is not valid JSON, so the size message shows that its length is checked
    // before it is parsed.
    const Settings files[] = {
        {"a number above a double's range", R"({"x": 1e400})", "number overflow parsing '1e400'"},
        {"a number below it", R"({"prefix": "com.orvane.", "x": -1e400})", "number overflow parsing '-1e400'"},
        {"an integer past 64 bits reads as a number", R"({"x": 123456789012345678901234567890})", ""},
        {"nesting past the limit", std::string(R"({"x": )") + std::string(5000, '[') + std::string(5000, ']') + "}",
         "nested deeper than 64 levels"},
        {"a file too large", std::string(3u << 20, '['), "larger than the 1048576 bytes a settings file may hold"},
    };
    const std::string code = [&] {
        auto r = runOrvane({"share", "encode", "--code", van_.string()});
        return r.out.substr(0, r.out.find('\n'));
    }();
    const std::string app = std::string(ORVANE_BINARY_DIR) + "/bin/trailwick3d";
    struct Program {
        const char* name;
        std::string path;
        std::vector<std::string> args;
    };
    // Each of these is started with each settings file, 25 runs in all. They cover verbs run
    // through the dispatcher, one built into it, and an application that is a program of its own.
    const Program programs[] = {
        {"profile show", orvane::testing::orvaneToolPath(), {"profile", "show"}},
        {"share decode", orvane::testing::orvaneToolPath(), {"share", "decode", code}},
        {"lzfse encode (built into the dispatcher)",
         orvane::testing::orvaneToolPath(),
         {"lzfse", "encode", van_.string(), "-"}},
        {"contracts", orvane::testing::orvaneToolPath(), {"contracts", "--date", "2025-01-01"}},
        {"trailwick3d --headless", app, {"--headless", "--frames", "1"}},
    };
    // Lies under the fixture's environment and not in the inputs folder, at the place where the
    // programs look for their settings.
    const auto settingsFile = environment_.root() / "config" / "orvane" / "settings.json";
    std::filesystem::create_directories(settingsFile.parent_path());
    for (const Settings& settings : files) {
        writeFile(settingsFile, settings.file);
        for (const Program& program : programs) {
            const std::string row = std::string(program.name) + " with " + settings.name;
            const auto r = orvane::testing::runProgram(program.path, program.args);
            // A settings file that cannot be read costs the user the settings and not the command:
            // the run succeeds and still prints its result.
            EXPECT_EQ(r.exitCode, 0) << row << "\n" << r.err;
            EXPECT_FALSE(r.out.empty()) << row;
            // The file that does read must cause no remark about settings at all; the others must
            // name the file, the reason and what is used in its place.
            if (settings.said.empty()) {
                EXPECT_FALSE(contains(r.err, "settings")) << row << ": " << r.err;
            } else {
                EXPECT_TRUE(contains(r.err, settingsFile.string() + ": ")) << row << ": " << r.err;
                EXPECT_TRUE(contains(r.err, settings.said)) << row << ": " << r.err;
                EXPECT_TRUE(contains(r.err, "using the built-in defaults")) << row << ": " << r.err;
            }
        }
    }
}

TEST_F(OrvaneRobustness, HostileInputsAreRefusedBeforeTheyAreParsed) {
    const auto brackets = root_ / "brackets.json";  // 30 MB: larger than any blueprint
    // If this were parsed, each bracket would open another level, more than 31 million of them.
    writeFile(brackets, std::string(30u << 20, '['));
    const auto deep = root_ / "deep.json";  // small, but nested past the reader's limit
    // The object counts as the first level, so the 64th bracket opens level 65. The brackets start
    // at column 7, which puts that one at column 70, the position expected below.
    writeFile(deep, "{\"x\": " + std::string(100, '[') + std::string(100, ']') + "}");
    const auto bigReplay = root_ / "big.replay";  // no package is 50 000 bytes
    // One byte over the limit of 49999 that the message names.
    writeFile(bigReplay, std::string(50'000, 'x'));
    const auto bracketStream = root_ / "brackets.lzfse";  // 30 MB of "[" in a small stream
    ASSERT_EQ(runOrvane({"lzfse", "encode", brackets.string(), bracketStream.string()}).exitCode, 0);
    // Keeps the last row meaningful: the stream must be small enough to pass the size limit of
    // `replay decode`, so that its refusal comes from what the file holds and not from its length.
    ASSERT_LT(std::filesystem::file_size(bracketStream), 50'000u);
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::string message;
    };
    const Row rows[] = {
        {"share encode", {"share", "encode", brackets.string()}, "it is larger than 1048576 bytes"},
        {"room invite", {"room", "invite", brackets.string()}, "it is larger than 1048576 bytes"},
        {"bridge send",
         {"bridge", "send", brackets.string(), "127.0.0.1:9"},
         "is neither a share code nor a blueprint"},
        {"share encode, nested", {"share", "encode", deep.string()}, "line 1, column 70: nested deeper than 64 levels"},
        {"physics cargo, nested", {"physics", "cargo", deep.string()}, "nested deeper than 64 levels"},
        {"replay encode, nested", {"replay", "encode", deep.string(), "-"}, "nested deeper than 64 levels"},
        {"replay decode", {"replay", "decode", bigReplay.string()}, "it is larger than 49999 bytes"},
        {"replay decode of a stream of brackets",
         {"replay", "decode", bracketStream.string()},
         "is not a replay package"},
    };
    for (const Row& row : rows) {
        const auto r = runOrvane(row.args);
        EXPECT_EQ(r.exitCode, 1) << row.name << "\n" << r.err;
        EXPECT_TRUE(contains(r.err, row.message)) << row.name << ": " << r.err;
    }
}

TEST_F(OrvaneRobustness, TextFromOutsideIsShownWithItsControlCharactersEscaped) {
    // Each input holds ESC ] 0 ; … BEL (retitles a terminal) or ESC [ 2 J
    // (clears it); what the verbs say about it holds the escapes instead.
    const auto oddName = root_ / "missing\x1B[2J.json";
    const auto farNode = root_ / "far-node.json";
    writeFile(farNode,
              R"({"flags":{},"kind":"roomLayout","nodes":[{"kind":"bed\u001b]0;owned\u0007","scale":1,)"
              R"("x":20000,"y":0,"yawDeg":0,"z":0}],"parameters":{},"presetID":"p","schemaVersion":1,"title":"Van"})");
    // The kind is none the tool knows, and the refusal quotes it.
    const auto oddKind = root_ / "odd-kind.json";
    writeFile(oddKind, R"({"flags":{},"kind":"loft\u001b[2J","nodes":[],"parameters":{},"presetID":"p",)"
                       R"("schemaVersion":1,"title":"Van"})");
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        // The backslashes are doubled in the rows because the tool prints a visible backslash, an
        // x and two upper-case hexadecimal digits in place of the control character.
        std::string shown;  // on standard output or standard error
    };
    const Row rows[] = {
        {"a file name", {"share", "encode", oddName.string()}, "", "missing\\x1B[2J.json: it does not exist"},
        {"a file name, to the built-in lzfse", {"lzfse", "encode", oddName.string(), "-"}, "", "missing\\x1B[2J.json"},
        {"a node kind in a sharing note",
         {"share", "encode", farNode.string()},
         "",
         "Node 'bed\\x1B]0;owned\\x07' coordinates out of playable bounds."},
        {"a scene kind in a refusal", {"share", "encode", oddKind.string()}, "", "not a scene kind: \"loft\\x1B[2J\""},
        {"a member name of a scenario",
         {"physics", "cargo", "-"},
         "{\"gr\\u001bavity\": 1}",
         "unknown member \"gr\\x1Bavity\""},
        {"a box id of a scenario",
         {"physics", "critic", "-"},
         R"({"viewport": [0, 0, 10, 10], "boxes": [{"id": "a\u001b[2J", "frame": [50, 50, 1, 1]}]})",
         "outOfBounds,a\\x1B[2J,"},
        {"a spoken phrase", {"voice", "run", "drop\x1B[2J", "bed"}, "", "transcript:  drop\\x1B[2J bed"},
        {"a word the verb does not know", {"share", "encode", "--x\x1B[2J"}, "", "unknown option --x\\x1B[2J"},
    };
    for (const Row& row : rows) {
        const auto r = runOrvane(row.args, row.input);
        // Both streams are searched together and the status is left unchecked, since the text may
        // turn up in a result as well as in a refusal.
        EXPECT_TRUE(contains(r.out + r.err, row.shown)) << row.name << ":\n" << r.out << r.err;
        // Finding the escaped form once is not enough: the same text may be printed in a second
        // place, so no raw ESC may be left anywhere in the output.
        EXPECT_EQ((r.out + r.err).find('\x1B'), std::string::npos) << row.name << ": " << r.out << r.err;
        // Only the node kind carries a BEL, so that row is the one that tests this byte.
        EXPECT_EQ((r.out + r.err).find('\x07'), std::string::npos) << row.name << ": " << r.out << r.err;
    }
}
