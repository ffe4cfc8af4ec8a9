// Plan codes: every kind of plan comes back whole from its code and its
// link, every kind of damage is refused by name, and a writer and reader
// written apart from the app (Python's standard library) agree with it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "PlanTestSupport.h"
#include "Platform/Base64/Base64.h"
#include "Platform/Crypto/Crypto.h"
#include "Platform/Deflate/Deflate.h"
#include "Trailwick3D/Plan/PlanCode.h"
#include "Trailwick3D/Plan/PlanFile.h"

using namespace plan_test;
using trailwick::plan::PlanCode::Refusal;
namespace code = trailwick::plan::PlanCode;

namespace {

// Only the id, name and mass vary between the parts made here; category and size are fixed, and
// fields not set keep the defaults of PartSpec.
PartSpec ownPart(std::string id, std::string name, double kg) {
    PartSpec own;
    own.id = std::move(id);
    own.name = std::move(name);
    own.category = PartCategory::storage;
    own.dryMassKg = kg;
    own.sizeM = {0.6, 0.3, 0.2};
    return own;
}

BuildPlan emptyPlan() { return makeEmptyPlan(shippedProfile(std::string(kDefaultProfileId))); }

/// 200 placements of the default plan's parts, each moved and edited a little.
BuildPlan twoHundredParts() {
    BuildPlan plan = defaultPlan();
    // A copy, not a reference: the next line empties plan.parts while the loop still reads the
    // original placements.
    const auto base = plan.parts;
    plan.parts.clear();
    for (int i = 0; i < 200; ++i) {
        // The index wraps round the base parts, so the 200 placements repeat the same few specs in
        // turn. The default plan must hold at least one part, or the remainder would divide by
        // zero.
        PlacedPart p = base[static_cast<std::size_t>(i) % base.size()];
        p.positionM.x += 0.01 * i;
        p.quarterTurns = i % 4;
        // Sevenths give masses that no short decimal holds (i = 1 adds 0.142857...), so the round
        // trip also meets numbers needing full precision.
        p.spec.dryMassKg += i / 7.0;
        plan.parts.push_back(p);
    }
    return plan;
}

BuildPlan ownUnicodeParts() {
    BuildPlan plan = defaultPlan();
    // The ids stay plain ASCII while the names mix an umlaut, a dash, Japanese and an emoji that
    // takes four bytes in UTF-8.
    plan.ownParts.push_back(ownPart("kuechenblock", "Küchenblock – Eiche 🚐", 41.5));
    plan.ownParts.push_back(ownPart("tana", "棚 (収納)", 2.25));
    // The definitions are pushed first because each placement takes its spec from ownParts. The
    // order of these two placements matters too: the Python writer test finds kuechenblock as the
    // last but one.
    plan.parts.push_back({"kuechenblock", plan.ownParts[0], {2.1, -0.5, 0.9}, 1});
    plan.parts.push_back({"tana", plan.ownParts[1], {3.0, 0.6, 1.6}, 0});
    // Renames the placed shelf alone. Its definition in ownParts[1] keeps the Japanese name, so
    // the plan also holds a placement that differs from the part it came from.
    plan.parts.back().spec.name = "Полка над кроватью";
    return plan;
}

// A failed write marks the running test as failed and yields an empty string, so two failed writes
// that compare equal still cannot pass.
std::string fileText(const BuildPlan& plan) {
    const auto text = PlanFile::write(plan, shippedCatalog());
    EXPECT_TRUE(text);
    return text.value_or("");
}

/// A code for any JSON text, made the way the format says, as a second
/// writer: damaged or foreign payloads with a correct hash and length.
std::string codeOfJson(const std::string& json) {
    const std::string compressed = orvane::platform::deflateRaw(json, json.size() + 512, 9);
    const std::string body = orvane::platform::base64UrlEncodeUnpadded(compressed);
    // The hash covers the JSON before compression and keeps 16 of the 64 hex digits, which is 64
    // bits of the SHA-256.
    std::string hash = orvane::platform::sha256Hex(json).substr(0, 16);
    // The format takes upper-case digits only; a lower-case hash is refused as malformed. The cast
    // to unsigned char is needed because toupper is undefined for negative values.
    for (char& c : hash) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The length counts the characters of the encoded body, not the bytes of JSON. The body goes
    // last because its alphabet includes "-", so a reader must split at the first three dashes
    // only.
    return "TW3P1-" + hash + "-" + std::to_string(body.size()) + "-" + body;
}

std::string defaultCode() {
    std::string error;
    const auto encoded = code::encode(defaultPlan(), shippedCatalog(), error);
    EXPECT_TRUE(encoded) << error;
    return encoded ? encoded->code : "";
}

// Replaces the first match only. A missing match fails the test, as otherwise an undamaged text
// would go on to be tested as a damaged one.
std::string replacedOnce(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(PlanCode, EveryPlanComesBackFromItsCodeAndItsLink) {
    const struct {
        const char* name;
        BuildPlan plan;
    } rows[] = {
        {"empty", emptyPlan()},
        {"default", defaultPlan()},
        {"200 parts", twoHundredParts()},
        {"own parts with Unicode names", ownUnicodeParts()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string error;
        const auto encoded = code::encode(row.plan, shippedCatalog(), error);
        // ASSERT leaves the whole test, not just this row, because the lines below dereference the
        // result.
        ASSERT_TRUE(encoded) << error;
        EXPECT_TRUE(encoded->code.starts_with("TW3P1-"));
        EXPECT_EQ(encoded->link, "trailwick3d://plan?code=" + encoded->code);
        EXPECT_LE(encoded->code.size(), code::kMaxTextCharacters);
        // As pasted: alone, with the line break a message adds, and as a link.
        for (const std::string& text : {encoded->code, "  " + encoded->code + "\r\n", encoded->link}) {
            code::Problem problem;
            const auto back = code::decode(text, shippedCatalog(), problem);
            ASSERT_TRUE(back) << problem.message;
            // Compared as a structure and then as file text, so a difference that one comparison
            // overlooks can still show in the other.
            EXPECT_EQ(*back, row.plan);
            EXPECT_EQ(fileText(*back), fileText(row.plan));
        }
    }
}

TEST(PlanCode, ALinkMayCarryFurtherQueryItems) {
    // The code sits between two other items, so the reader has to find it by name and stop at the
    // next "&" instead of taking the rest of the link.
    const std::string c = defaultCode();
    code::Problem problem;
    EXPECT_TRUE(code::decode("trailwick3d://plan?from=forum&code=" + c + "&v=2", shippedCatalog(), problem))
        << problem.message;
}

TEST(PlanCode, DamagedCodesAreRefusedSayingWhich) {
    const std::string good = defaultCode();
    // After "TW3P1-", the hash and "-": the length, "-" and the body (whose
    // alphabet has "-" too).
    const std::string body = good.substr(good.find('-', 6 + 16 + 1) + 1);
    std::string changed = good;
    // Counting back from the end by half the body lands inside the body, whatever the number of
    // digits in the length before it.
    const std::size_t middle = good.size() - body.size() / 2;
    // Swaps one letter of the alphabet for another, and picks B where A already stood so that the
    // text really changes. Length and alphabet stay right, which leaves only the content to give
    // the damage away.
    changed[middle] = changed[middle] == 'A' ? 'B' : 'A';
    std::string changedHash = good;
    // Index 6 is the first hash digit, just after "TW3P1-". A and B are both upper-case hex
    // digits, so the header stays well formed and only the comparison of hashes can fail.
    changedHash[6] = changedHash[6] == 'A' ? 'B' : 'A';
    const std::string defaultJson = fileText(defaultPlan());
    // Must be the id of the first placement, as the unknown-part row expects the message to name
    // parts[0].
    const std::string firstPart = defaultPlan().parts.front().partId;

    // Some rows fix the order of the checks. A stated length of 70000 with four characters behind
    // it must be too large, not cut short, so the limit is tested before the length is compared
    // with the body. Twenty nines exceed a 64-bit integer and must be refused, not wrapped.
    // Positions in messages count from 1, so damage at index 40 is reported as character 41. Rows
    // made by codeOfJson carry a right hash and length, and so reach the checks on the payload
    // itself.
    const struct {
        const char* name;
        std::string text;
        Refusal refusal;
        std::string says;
    } rows[] = {
        {"bad prefix", "TW3X1-" + good.substr(6), Refusal::notAPlanCode, "plan codes start with TW3P1-"},
        {"a blueprint code", "OV3D-0123ABCD-" + body, Refusal::notAPlanCode, "blueprint code, not a plan code"},
        {"another link", "trailwick3d://blueprint?code=" + good, Refusal::notAPlanCode, "is not a plan link"},
        {"a link without a code", "trailwick3d://plan?x=1", Refusal::notAPlanCode, "is not a plan link"},
        {"a changed character", changed, Refusal::doesNotVerify, "does not verify"},
        {"a changed hash digit", changedHash, Refusal::doesNotVerify, "SHA-256 does not match"},
        {"cut short in the body", good.substr(0, good.size() - 10), Refusal::cutShort,
         "cut short: " + std::to_string(body.size() - 10) + " of its " + std::to_string(body.size())},
        {"cut short in the header", good.substr(0, 14), Refusal::cutShort, "ends inside its header"},
        {"cut short in the prefix", "TW3", Refusal::cutShort, "ends inside its prefix"},
        {"too long for its length", good + "AAAA", Refusal::tooLarge, "too long"},
        {"states a length over the limit", "TW3P1-0123456789ABCDEF-70000-AAAA", Refusal::tooLarge,
         "states 70000 characters, at most 65536"},
        {"a length of many digits", "TW3P1-0123456789ABCDEF-" + std::string(20, '9') + "-AAAA", Refusal::tooLarge,
         "too large"},
        {"larger than any code", good + std::string(70000, 'A'), Refusal::tooLarge, "too large"},
        {"white space inside", good.substr(0, 40) + " " + good.substr(40), Refusal::malformed,
         "white space inside it (character 41)"},
        {"a line break inside", good.substr(0, 40) + "\n" + good.substr(40), Refusal::malformed, "white space"},
        {"a character outside the alphabet", good.substr(0, 40) + "+" + good.substr(41), Refusal::malformed,
         "\"+\" at character 41"},
        {"a control character, escaped", good.substr(0, 40) + "\x1b" + good.substr(41), Refusal::malformed,
         "\"\\x1B\" at character 41"},
        {"a hash in lower case", "TW3P1-" + std::string(16, 'a') + good.substr(22), Refusal::malformed,
         "16 upper-case hex digits"},
        {"an unknown part in a valid code",
         codeOfJson(replacedOnce(defaultJson, "\"part\":\"" + firstPart + "\"", "\"part\":\"warp-drive\"")),
         Refusal::unknownPart, "parts[0].part: no part \"warp-drive\""},
        {"a payload that is not JSON", codeOfJson("hello, van"), Refusal::notAPlan, "holds no usable plan"},
        {"a payload that is another format", codeOfJson(R"({"format":"orvane-blueprint","version":1})"),
         Refusal::notAPlan, "is not a plan"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        code::Problem problem;
        EXPECT_FALSE(code::decode(row.text, shippedCatalog(), problem));
        EXPECT_EQ(orvane::rawValue(problem.refusal), orvane::rawValue(row.refusal)) << problem.message;
        // Looks for a fragment of the message, so wording around it may change while the stated
        // reason and its numbers must stay.
        EXPECT_NE(problem.message.find(row.says), std::string::npos) << problem.message;
    }
}

TEST(PlanCode, APlanCodeIsNeverTakenForAFileName) {
    EXPECT_TRUE(code::looksLikeCode(defaultCode()));
    // The code "x" could not be decoded, yet the text counts as a code: the question is what the
    // user meant, and decode then explains the refusal.
    EXPECT_TRUE(code::looksLikeCode("trailwick3d://plan?code=x"));
    EXPECT_TRUE(code::looksLikeCode("OV3D-0123ABCD-AAAA"));  // refused as a blueprint code, not a missing file
    EXPECT_FALSE(code::looksLikeCode("van.plan.json"));
    // The prefix counts only at the start of the text, so a file whose name holds it inside a
    // folder path is still a file.
    EXPECT_FALSE(code::looksLikeCode("plans/TW3P1-old.json"));
}

// [independent] Python's zlib, hashlib, base64 and json, run as a child.
namespace {

// Window bits of -15 mean raw deflate, with no zlib header. Reading restores the base64 padding
// from the length: 10 characters give -10 % 4 = 2 signs. The final split accepts a link or a bare
// code. A failed assert ends Python with a non-zero status, which is how the tests learn of it.
// Being a raw string, the script reaches Python with its backslashes untouched.
constexpr const char* kPythonCodec = R"PY(
import base64, hashlib, json, sys, zlib

def make(text):
    z = zlib.compressobj(9, zlib.DEFLATED, -15)
    packed = z.compress(text) + z.flush()
    body = base64.urlsafe_b64encode(packed).decode().rstrip("=")
    return "TW3P1-%s-%d-%s" % (hashlib.sha256(text).hexdigest()[:16].upper(), len(body), body)

def read(code):
    prefix, digest, length, body = code.split("-", 3)
    assert prefix == "TW3P1" and int(length) == len(body), "header"
    z = zlib.decompressobj(-15)
    text = z.decompress(base64.urlsafe_b64decode(body + "=" * (-len(body) % 4)), 1 << 20)
    assert z.eof and not z.unused_data and not z.unconsumed_tail, "stream"
    assert hashlib.sha256(text).hexdigest()[:16].upper() == digest, "hash"
    return text

verb, source, target = sys.argv[1:4]
if verb == "make":
    plan = json.load(open(source, encoding="utf-8"))
    plan["ownParts"][0]["name"] = "Étagère – 棚 🚐"
    text = json.dumps(plan, ensure_ascii=False, separators=(",", ":")).encode("utf-8")
    open(target, "w").write("trailwick3d://plan?code=" + make(text) + "\n")
else:
    code = open(source).read().strip()
    open(target, "wb").write(read(code.split("code=", 1)[-1]))
)PY";

/// Runs the codec above with python3; its exit status.
int python(const TemporaryFolder& folder, const std::string& verb, const std::filesystem::path& source,
           const std::filesystem::path& target) {
    const auto script = folder.path() / "plan_codec.py";
    // The unnamed stream closes at the end of this statement, so the script is fully on disk
    // before Python starts.
    std::ofstream(script) << kPythonCodec;
    const std::string command = "python3 '" + script.string() + "' " + verb + " '" + source.string() + "' '" +
                                target.string() + "' 2>'" + (folder.path() / "python.err").string() + "'";
    const int status = std::system(command.c_str());
    // system returns a wait status, not an exit code. A shell that cannot find python3 exits with
    // 127, so the tests then fail instead of being skipped.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readAll(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as written for exact comparison. A file that cannot be opened
    // reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(PlanCode, APythonWritersLinkOpensInTheApp) {
    TemporaryFolder folder;
    const BuildPlan plan = ownUnicodeParts();
    std::string error;
    ASSERT_TRUE(PlanFile::save(folder.path() / "van.json", plan, shippedCatalog(), error)) << error;
    ASSERT_EQ(python(folder, "make", folder.path() / "van.json", folder.path() / "link.txt"), 0)
        << readAll(folder.path() / "python.err");

    code::Problem problem;
    const auto opened = code::decode(readAll(folder.path() / "link.txt"), shippedCatalog(), problem);
    ASSERT_TRUE(opened) << problem.message;
    // The script renames ownParts[0] alone, yet two names change here, because the placed
    // kuechenblock takes its name from that definition. The last placement has a name of its own
    // and keeps it.
    BuildPlan expected = plan;
    expected.ownParts[0].name = "Étagère – 棚 🚐";
    expected.parts[expected.parts.size() - 2].spec.name = "Étagère – 棚 🚐";  // placed without a name edit
    EXPECT_EQ(*opened, expected);
}

TEST(PlanCode, TheAppsCodeReadsBackInPython) {
    TemporaryFolder folder;
    const BuildPlan plan = ownUnicodeParts();
    std::string error;
    const auto encoded = code::encode(plan, shippedCatalog(), error);
    ASSERT_TRUE(encoded) << error;
    std::ofstream(folder.path() / "code.txt") << encoded->link << "\n";
    ASSERT_EQ(python(folder, "read", folder.path() / "code.txt", folder.path() / "plan.json"), 0)
        << readAll(folder.path() / "python.err");
    // Byte for byte: the payload must be the very text PlanFile writes, not merely JSON with the
    // same meaning.
    EXPECT_EQ(readAll(folder.path() / "plan.json"), fileText(plan));
}
