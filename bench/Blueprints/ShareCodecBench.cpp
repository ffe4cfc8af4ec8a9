// Share codes of the van application's blueprint.
// Targets: encode under 30 us, decode under 20 us.
// Baselines: the same steps done the obvious way (JSON through a generic
// tree, zero-filled buffers, hex and Base64 fixed up by string edits).

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"
#include "Platform/Base64/Base64.h"
#include "Platform/Crypto/Crypto.h"
#include "Platform/Deflate/Deflate.h"
#include "Platform/Json/CanonicalJson.h"
#include "bench/Blueprints/RatioReporter.h"
#include "bench/Support/AllocationCounter.h"

namespace {

using orvane::Orvane3DBlueprint;
namespace codec = orvane::OrvaneUGCShareCodec;

// The single input of every benchmark here, so all timings refer to the same blueprint. Its title
// holds a double quote, which JSON must escape, and a character outside ASCII.
Orvane3DBlueprint storeVan() {
    return Orvane3DBlueprint{1,
                             orvane::BlueprintSceneKind::roomLayout,
                             "Sprinter 170\" Overland \u00B7 600Ah",
                             "clear",
                             {{"waterGal", 36}, {"batteryAh", 600}, {"sunDeg", 58}},
                             {{"murphyBed", true}, {"clouds", false}},
                             {}};
}

// Builds the code as canonical JSON, raw deflate, the first 8 hex digits of the SHA-256 in upper
// case, then unpadded URL-safe Base64. The hash covers the JSON before compression, so a decoder
// has to inflate before it can verify. The result must match the codec byte for byte, which
// BM_EncodeNaive checks.
std::string naiveEncode(const Orvane3DBlueprint& b) {
    const std::string json = *orvane::platform::writeCanonicalJson(b.toJsonValue());
    // A single deflate call has to fit the whole stream in this buffer, hence the spare room: 100
    // bytes of JSON get 512, and 1000 get 1256.
    std::vector<char> out(std::max<std::size_t>(json.size() + 256, 512));
    z_stream s{};
    // Negative window bits select raw deflate, with no zlib header or checksum. Level and memory
    // level shape the compressed bytes too, so changing either can make the baseline disagree with
    // the codec.
    deflateInit2(&s, 5, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(json.data()));
    s.avail_in = static_cast<uInt>(json.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    const std::string payload(out.data(), s.total_out);
    deflateEnd(&s);
    std::string hash = orvane::platform::sha256Hex(json).substr(0, 8);
    std::transform(hash.begin(), hash.end(), hash.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
    std::string body = orvane::platform::base64Encode(payload);
    std::replace(body.begin(), body.end(), '+', '-');
    std::replace(body.begin(), body.end(), '/', '_');
    body.erase(std::remove(body.begin(), body.end(), '='), body.end());
    return "OV3D-" + hash + "-" + body;
}

// Expects a complete code and cuts it at fixed offsets: 5 prefix characters, 8 hash characters, a
// dash at index 13, and the body from 14. Splitting at dashes would not work, because the URL-safe
// body may contain dashes itself.
std::optional<Orvane3DBlueprint> naiveDecode(const std::string& code) {
    std::string hash = code.substr(5, 8);
    std::string body = code.substr(14);
    // Undoes the URL-safe alphabet, then restores the dropped padding from the length alone: a
    // body of 10 characters gets two '=' to reach 12.
    std::replace(body.begin(), body.end(), '-', '+');
    std::replace(body.begin(), body.end(), '_', '/');
    while (body.size() % 4) body += '=';
    auto payload = orvane::platform::base64Decode(body);
    if (!payload) return std::nullopt;
    // Caps the inflated JSON at 65536 bytes. Anything longer is cut off here and then fails the
    // hash comparison.
    std::vector<char> out(65536);
    z_stream s{};
    inflateInit2(&s, -15);
    s.next_in = reinterpret_cast<Bytef*>(payload->data());
    s.avail_in = static_cast<uInt>(payload->size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    inflate(&s, Z_FINISH);
    const std::string json(out.data(), s.total_out);
    inflateEnd(&s);
    // Only the recomputed hash is upper-cased, so a code whose hash has lower-case letters is
    // rejected.
    std::string actual = orvane::platform::sha256Hex(json).substr(0, 8);
    std::transform(actual.begin(), actual.end(), actual.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
    if (actual != hash) return std::nullopt;
    return Orvane3DBlueprint::fromJSON(json);
}

// Call after the loop, when the iteration count is final, with a count taken just before it so
// that setup stays out: 3000 new allocations over 1000 iterations give 3.
void reportAllocations(benchmark::State& state, std::uint64_t before) {
    state.counters["allocs/op"] = benchmark::Counter(
        static_cast<double>(orvane::bench::allocationCount() - before) / static_cast<double>(state.iterations()));
}

void BM_Encode(benchmark::State& state) {
    const auto blueprint = storeVan();
    const auto before = orvane::bench::allocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(codec::encode(blueprint));
    reportAllocations(state, before);
}

void BM_EncodeNaive(benchmark::State& state) {
    const auto blueprint = storeVan();
    // Compared once, outside the timed loop, since a baseline that produces another code would
    // make the ratio meaningless.
    if (naiveEncode(blueprint) != codec::encode(blueprint).shareCode) state.SkipWithError("baseline disagrees");
    for (auto _ : state) benchmark::DoNotOptimize(naiveEncode(blueprint));
}

void BM_Decode(benchmark::State& state) {
    const std::string code = codec::encode(storeVan()).shareCode;
    const auto before = orvane::bench::allocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(codec::decode(code));
    reportAllocations(state, before);
}

void BM_DecodeDeepLink(benchmark::State& state) {
    // Takes the deep link with a further query parameter instead of the bare code, so the gap to
    // BM_Decode shows what the link form costs.
    const std::string link = codec::encode(storeVan()).deepLinkURL + "&source=chat";
    for (auto _ : state) benchmark::DoNotOptimize(codec::decode(link));
}

void BM_DecodeNaive(benchmark::State& state) {
    const std::string code = codec::encode(storeVan()).shareCode;
    // An empty optional is unequal to any blueprint, so a rejected code also counts as
    // disagreement.
    if (naiveDecode(code) != storeVan()) state.SkipWithError("baseline disagrees");
    for (auto _ : state) benchmark::DoNotOptimize(naiveDecode(code));
}

// The floor under both directions: hashing the JSON alone.
void BM_Sha256OfJson(benchmark::State& state) {
    const std::string json = *storeVan().toJSON();
    for (auto _ : state) benchmark::DoNotOptimize(orvane::platform::sha256(json));
}

}  // namespace

BENCHMARK(BM_Encode);
BENCHMARK(BM_EncodeNaive);
BENCHMARK(BM_Decode);
BENCHMARK(BM_DecodeDeepLink);
BENCHMARK(BM_DecodeNaive);
BENCHMARK(BM_Sha256OfJson);

int main(int argc, char** argv) {
    // These strings must equal the registered function names, or the pair is silently left out of
    // the ratios. With 20 us against 60 us the line shows 0.33 x.
    return orvane::bench::runWithRatios(argc, argv,
                                        {{"BM_Encode", "BM_EncodeNaive"}, {"BM_Decode", "BM_DecodeNaive"}});
}
