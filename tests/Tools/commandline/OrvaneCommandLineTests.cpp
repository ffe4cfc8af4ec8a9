// The `orvane` command line as a script meets it, one row per case: the exit
// status (0 done, 1 failed, 2 bad usage), whether standard output got
// anything, and what standard error says. Each row is a case that once went
// wrong: a data verb refusing --json, a size the encoder refuses found only
// after the work started, a failed write said three ways or not at all, a
// reason left out.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"
#include "tests/Blueprints/BlueprintFixtures.h"
#include "tests/Services/Support/LoopbackHttpServer.h"
#include "tests/Stores/Support/TempFolder.h"
#include "tests/Tools/RunTool.h"

using orvane::testing::runOrvane;
using orvane::testing::StdoutTarget;

namespace {

// Binary mode keeps the bytes as given. The temporary stream is destroyed at the end of the
// statement, so the file is flushed and closed before a child process can open it. An existing
// file is replaced.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

/// A port on loopback where nothing listens: bound by this process and not
/// listened on, so a connection is refused for as long as the object lives.
class RefusingPort {
 public:
    // The address is zeroed, so its port is 0 and bind lets the system pick a free one, which
    // getsockname then reads back. If any step fails, port_ stays 0, and the test using the object
    // has to check for that.
    RefusingPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            // The socket address holds the port in network byte order, while the test puts it into
            // a URL as a plain number.
            port_ = ntohs(address.sin_port);
        }
    }
    // Closing the socket gives the port up, and another process may then listen on it, so the
    // object has to outlive every run that expects a refusal.
    ~RefusingPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    int port() const { return port_; }

 private:
    int fd_;
    int port_ = 0;
};

// What check expects on captured standard output: only whether there was any. The text itself is
// matched by Row::outPattern.
enum class Out { empty, notEmpty };
// The verdict of a check that depends on what it found (audit): 0 or 1, never 2.
constexpr int kVerdict = -1;

// One run of the tool and what it must give. Rows are filled by position, so a row that sets
// outPattern also has to spell out target and input before it, as {} and "". New fields belong at
// the end, with a default, or existing rows shift.
struct Row {
    std::string name;
    std::vector<std::string> args;
    int exitCode;
    Out out;
    std::string err;  // a pattern standard error must hold (ECMAScript); empty: nothing is said
    StdoutTarget target = {};
    std::string input = "";
    std::string outPattern = "";  // a pattern standard output must hold, when set
};

// googletest builds a new fixture for each test, so every test gets its own input files and
// server. The constructor writes the plain inputs, and SetUp then derives the binary ones from
// them by running the tool.
class OrvaneCommandLine : public ::testing::Test {
 protected:
    OrvaneCommandLine() {
        std::filesystem::create_directories(root_);
        writeFile(van_, orvane::testing::kExampleVanJSON);
        std::string blank = orvane::testing::kExampleVanJSON;
        // Swaps the first "Van", 5 characters with its quotes, for a string of two spaces, giving
        // a blueprint whose title is only white space. The fixture JSON must contain "Van" in
        // quotes: if it did not, find would return npos and replace would throw.
        blank.replace(blank.find("\"Van\""), 5, "\"  \"");
        writeFile(untitledVan_, blank);
        writeFile(aFile_, "not a folder");
        writeFile(replayJson_,
                  R"({"appID":"com.orvane.brightmoor3d","createdEpochSec":1735689600,"dailySeedID":"2025-01-01",)"
                  R"("keyframes":[{"actionTag":"jump","tSec":0.5,"valueA":1,"valueB":2}]})");
    }

    // These steps are here and not in the constructor because ASSERT macros return from the
    // function, which a constructor does not allow. A fatal failure here also skips the test body,
    // so no row runs against a missing input.
    void SetUp() override {
        ASSERT_EQ(runOrvane({"replay", "encode", replayJson_.string(), replay_.string()}).exitCode, 0);
        ASSERT_EQ(runOrvane({"lzfse", "encode", van_.string(), lzfse_.string()}).exitCode, 0);
        // Leaves pouredConcrete_albedo.png in the folder, which the audit row reads.
        ASSERT_EQ(runOrvane({"bake", maps_.string(), "--dimension", "8", "--preset", "pouredConcrete"}).exitCode, 0);
        ASSERT_TRUE(server_.running());
    }

    // Runs the tool once and compares exit status, standard output and standard error with the
    // row. It uses EXPECT only, so one failed row does not hide the rows after it, and each
    // message starts with the row's name.
    static void check(const Row& row) {
        const auto r = runOrvane(row.args, row.input, row.target);
        // The marker is never compared with the real status. A tool that could not be started also
        // reports -1, and it still fails here because only 0 and 1 pass.
        if (row.exitCode == kVerdict) {
            EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << row.name << ": exit " << r.exitCode << "\n" << r.err;
        } else {
            EXPECT_EQ(r.exitCode, row.exitCode) << row.name << "\n" << r.err;
        }
        // With a file or a closed pipe as target, nothing comes back to this process and r.out is
        // empty whatever the tool wrote, so Out::empty in such a row checks nothing.
        if (row.target.kind == StdoutTarget::Kind::capture) {
            EXPECT_EQ(r.out.empty(), row.out == Out::empty) << row.name << ": " << r.out.substr(0, 200);
        }
        // Silence needs its own branch, since an empty pattern would match any text.
        if (row.err.empty()) {
            EXPECT_EQ(r.err, "") << row.name;
        } else {
            // The search accepts a match anywhere, so a row that means the whole message has to
            // anchor its pattern with ^ and $.
            EXPECT_TRUE(std::regex_search(r.err, std::regex(row.err))) << row.name << ": " << r.err;
        }
        if (!row.outPattern.empty()) {
            EXPECT_TRUE(std::regex_search(r.out, std::regex(row.outPattern))) << row.name << ": " << r.out;
        }
    }

    // Members are initialised in the order written, and root_ and the paths below are built from
    // this one, so it must stay first. It is also destroyed last, after the server.
    orvane::testing::ScopedSettingsEnvironment environment_;
    std::filesystem::path root_ = environment_.root() / "inputs";
    std::filesystem::path van_ = root_ / "van.json";
    std::filesystem::path untitledVan_ = root_ / "untitled.json";
    std::filesystem::path aFile_ = root_ / "a-file";
    std::filesystem::path replayJson_ = root_ / "replay.json";
    // Only names a path until SetUp has the tool write the file, as with lzfse_ and maps_ below.
    std::filesystem::path replay_ = root_ / "replay.bin";
    std::filesystem::path lzfse_ = root_ / "van.lzfse";
    std::filesystem::path maps_ = root_ / "maps";
    // Encoded in this process by the library, so the share decode rows do not depend on the tool's
    // own encode verb.
    std::string code_ = orvane::OrvaneUGCShareCodec::encode(orvane::testing::exampleVan()).shareCode;
    orvane::testing::LoopbackHttpServer server_;
};

// On Linux /dev/full opens normally but each write to it fails with ENOSPC, so the failure appears
// at the write and not at the open.
const StdoutTarget kFull{StdoutTarget::Kind::file, "/dev/full"};
const StdoutTarget kClosedPipe{StdoutTarget::Kind::closedPipe, ""};
const StdoutTarget kClosed{StdoutTarget::Kind::closed, ""};
// Anchored at both ends, so a second message or a different wording of the same failure fails the
// row.
const std::string kNoSpace = "^orvane: cannot write standard output: No space left on device\n$";
const std::string kIsClosed = "^orvane: cannot write standard output: it is closed\n$";

}  // namespace

TEST_F(OrvaneCommandLine, DataVerbsTakeJson) {
    // Rows are built inside the test because their arguments come from fixture members. The
    // patterns pin the first key of each JSON object, which also rules out any text printed before
    // it. The last row expects a usage error with nothing written, although its output argument is
    // "-".
    const Row rows[] = {
        {"audit --json",
         {"audit", (maps_ / "pouredConcrete_albedo.png").string(), "--json"},
         kVerdict,
         Out::notEmpty,
         "",
         {},
         "",
         "^\\{\"appName\":"},
        {"replay decode --json",
         {"replay", "decode", "--json", replay_.string()},
         0,
         Out::notEmpty,
         "",
         {},
         "",
         "^\\{\"appID\":"},
        {"share decode --json", {"share", "decode", "--json", code_}, 0, Out::notEmpty, "", {}, "", "^\\{\"flags\":"},
        {"replay encode writes bytes",
         {"replay", "encode", "--json", replayJson_.string(), "-"},
         2,
         Out::empty,
         "--json is for decode"},
    };
    for (const Row& row : rows) check(row);
}

// Each bad size isolates a limit where it can: 16x14 is wrong in height only, 16384x16384 has both
// sides in range but is over the combined limit, and 16386x16 is even and small in area, so only
// the side limit refuses it. The 16x16 row shows that the lower bound itself is accepted. Refusals
// must exit with 2, the status for bad usage.
TEST_F(OrvaneCommandLine, ReelExportRefusesWhatTheEncoderWouldBeforeItStarts) {
    const std::string sizeRule = "^orvane: --size needs even WxH, each side 16 to 16384, at most 16384x16000";
    const Row rows[] = {
        {"a picture too small", {"reel", "export", "--size", "2x2", "--frames", "1"}, 2, Out::empty, sizeRule},
        {"one side too small", {"reel", "export", "--size", "16x14", "--frames", "1"}, 2, Out::empty, sizeRule},
        {"a picture too large", {"reel", "export", "--size", "16384x16384", "--frames", "1"}, 2, Out::empty, sizeRule},
        {"a side too long", {"reel", "export", "--size", "16386x16", "--frames", "1"}, 2, Out::empty, sizeRule},
        {"no frames",
         {"reel", "export", "--frames", "0"},
         2,
         Out::empty,
         "^orvane: --frames needs a whole number 1 or more\n"},
        {"the smallest picture",
         {"reel", "export", "--size", "16x16", "--frames", "1", "--out", (root_ / "small.mp4").string()},
         0,
         Out::notEmpty,
         ""},
    };
    for (const Row& row : rows) check(row);
}

TEST_F(OrvaneCommandLine, AFailedWriteIsSaidOneWayWithItsReason) {
    // For the closed pipe the exit status carries the check: a tool killed by SIGPIPE would come
    // back as 128 + 13 = 141, not 1. The clip row's pattern has no ^, so other text may precede
    // the reason on standard error.
    const Row rows[] = {
        {"--help to a full disk", {"--help"}, 1, Out::empty, kNoSpace, kFull},
        {"--version to a full disk", {"--version"}, 1, Out::empty, kNoSpace, kFull},
        {"help VERB to a full disk", {"help", "share"}, 1, Out::empty, kNoSpace, kFull},
        // A reader that went away asked for no more: exit 1, not a signal, nothing said.
        {"--help into a closed pipe", {"--help"}, 1, Out::empty, "", kClosedPipe},
        {"--version into a closed pipe", {"--version"}, 1, Out::empty, "", kClosedPipe},
        {"a verb to a full disk", {"share", "decode", code_}, 1, Out::empty, kNoSpace, kFull},
        {"the built-in lzfse to a full disk",
         {"lzfse", "decode", lzfse_.string(), "-"},
         1,
         Out::empty,
         kNoSpace,
         kFull},
        {"a clip to a full disk",
         {"reel", "export", "--size", "16x16", "--frames", "1", "--out", "-"},
         1,
         Out::empty,
         "cannot write standard output: No space left on device\n$",
         kFull},
        {"--version with standard output closed", {"--version"}, 1, Out::empty, kIsClosed, kClosed},
        {"a verb with standard output closed", {"share", "decode", code_}, 1, Out::empty, kIsClosed, kClosed},
        // Closed, standard output's number went to the input the verb opened.
        {"lzfse decode with standard output closed",
         {"lzfse", "decode", lzfse_.string(), "-"},
         1,
         Out::empty,
         kIsClosed,
         kClosed},
        {"lzfse encode with standard output closed",
         {"lzfse", "encode", van_.string(), "-"},
         1,
         Out::empty,
         kIsClosed,
         kClosed},
    };
    for (const Row& row : rows) check(row);
}

TEST_F(OrvaneCommandLine, FailuresSayWhy) {
    // Has to stay in scope until the last row has run, since its destructor frees the port.
    const RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);
    // This URL and the paths below go into the patterns unescaped. A dot then matches any
    // character, which does no harm, but a path holding a character such as + or ( would change
    // what the pattern means.
    const std::string nowhere = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/catalog.json";
    const std::string missing = (root_ / "nosuch").string();
    // Unusable arguments, such as an unknown preset or a blank TEXT, exit with 2, and failures met
    // while doing the work exit with 1. The two bake rows differ in where the file stands: at the
    // target itself, or as its parent. The liveops rows expect output on standard output even
    // though the refresh failed.
    const Row rows[] = {
        {"bridge send of a missing file",
         {"bridge", "send", missing, "127.0.0.1:9"},
         1,
         Out::empty,
         "^orvane: cannot read " + missing + ": it does not exist\n$"},
        {"bridge send of a code that does not verify",
         {"bridge", "send", "OV3D-nonsense", "127.0.0.1:9"},
         1,
         Out::empty,
         "'OV3D-nonsense' is neither a share code nor a blueprint file"},
        {"bake onto a file",
         {"bake", aFile_.string()},
         1,
         Out::empty,
         "^orvane: cannot create folder " + aFile_.string() + ": something other than a folder stands there\n$"},
        {"bake under a file",
         {"bake", (aFile_ / "maps").string()},
         1,
         Out::empty,
         "cannot create folder .*: a part of the path is not a directory\n$"},
        {"bake with an unknown preset",
         {"bake", maps_.string(), "--preset", "marble"},
         2,
         Out::empty,
         "^orvane: unknown preset 'marble' \\(one of: brushedTitanium, pouredConcrete, .*\\)\n"},
        {"say nothing", {"say", ""}, 2, Out::empty, "^orvane: say needs a TEXT that is not empty\nusage:"},
        {"say nothing to a file",
         {"say", " ", "--wav", (root_ / "x.wav").string()},
         2,
         Out::empty,
         "^orvane: say needs a TEXT that is not empty\n"},
        {"liveops from a port that refuses",
         {"liveops", "fetch", nowhere},
         1,
         Out::notEmpty,
         "^orvane: refresh from " + nowhere + " failed: transport error: .*(refused|connect)"},
        {"liveops from a path that is not there",
         {"liveops", "fetch", server_.url("/missing.json")},
         1,
         Out::notEmpty,
         "^orvane: refresh from " + server_.url("/missing.json") + " failed: status not 200: HTTP status 404\n$"},
    };
    for (const Row& row : rows) check(row);
}

TEST_F(OrvaneCommandLine, ShareCodesSayWhatFailed) {
    std::string wrapped = code_;
    // Puts a CR LF in the middle of a code that decodes when whole, as the --json test shows, so
    // the line break is the only thing wrong with it.
    wrapped.insert(wrapped.size() / 2, "\r\n");
    // An invalid blueprint still gets its output with exit 1. The reason is in the notes on
    // standard output, or on standard error with --code, so that standard output starts with the
    // code. The last row ends its pattern right after the first message: the hint about white
    // space must not appear for a code that has none.
    const Row rows[] = {
        {"an invalid blueprint's notes do not say Verified",
         {"share", "encode", untitledVan_.string()},
         1,
         Out::notEmpty,
         "",
         {},
         "",
         "valid:      no\nnotes:\n  Blueprint title cannot be empty\\.\n  Size within"},
        {"--code of an invalid blueprint still prints the code",
         {"share", "encode", "--code", untitledVan_.string()},
         1,
         Out::notEmpty,
         "^orvane: Blueprint title cannot be empty\\.\n$",
         {},
         "",
         "^OV3D-[0-9A-F]{8}-"},
        {"a code wrapped over two lines",
         {"share", "decode", wrapped},
         1,
         Out::empty,
         "invalid or incomplete OV3D share code\norvane: the code holds white space or a line break; join it into "
         "one line\n$"},
        {"a wrapped code on standard input",
         {"share", "decode"},
         1,
         Out::empty,
         "join it into one line",
         {},
         wrapped + "\n"},
        {"a code that is only wrong",
         {"share", "decode", "OV3D-00000000-AAAA"},
         1,
         Out::empty,
         "^orvane: invalid or incomplete OV3D share code\n$"},
    };
    for (const Row& row : rows) check(row);
}
