// Binary crate layers. The file is a header, a table of sections (tokens,
// strings, fields, field sets, paths, specs) and the value data the fields
// point into. Only the fields the scene conversion needs are unpacked; every
// offset, count and index is checked against the bytes actually present.
//
// [SECTION] Byte cursor
// [SECTION] Value types and scalars
// [SECTION] Reader records
// [SECTION] Structure: header, sections, tokens, fields, paths, specs
// [SECTION] Values
// [SECTION] Building the layer
// [SECTION] Entry points

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <string_view>

#include "Platform/Usd/CrateCompression.h"
#include "Platform/Usd/LayerReaders.h"

namespace orvane::platform::usd {

namespace {

// Decodes a binary crate into a Layer in two phases. CrateReader::read first fills tables of
// tokens, strings, fields, field sets, paths and specs, which refer to one another by index, so
// its calls run in a fixed order. buildLayer then walks the specs and unpacks a field only when
// its name is one it uses. File bytes are reached through Cursor or through spans taken from it,
// and a check that fails throws Failure, which readCrateLayer turns into an empty result and a
// message. Numbers come out as double whatever width they were stored in.
constexpr std::size_t kHeaderSize = 88;
// A 16-byte name, an 8-byte start and an 8-byte size.
constexpr std::size_t kSectionEntrySize = 32;
constexpr std::size_t kMaxSections = 64;
// Longest single path in bytes, 65536; kMaxPathBytes limits the sum.
constexpr std::size_t kMaxPathLength = 1 << 16;
// All path texts together; a deep tree of long names would otherwise grow
// quadratically in the file size.
constexpr std::size_t kMaxPathBytes = std::size_t{1} << 26;
// Nested values (time samples holding values) never go deeper than this.
constexpr int kMaxValueDepth = 4;

// Thrown by value from the reading code and caught in readCrateLayer. It does not derive from
// std::exception, so a handler for that type would miss it.
struct Failure {
    std::string message;
};

// ---------------------------------------------------------------------------
// [SECTION] Byte cursor
// ---------------------------------------------------------------------------

class Cursor {
public:
    // An offset equal to the size is accepted and leaves nothing to read. This keeps at_ <=
    // bytes_.size(), which the other methods rely on.
    Cursor(std::span<const std::uint8_t> bytes, std::size_t at) : bytes_(bytes), at_(at) {
        if (at > bytes.size()) throw Failure{"crate offset lies outside the file"};
    }

    std::size_t position() const { return at_; }
    // Cannot wrap below zero, because the constructor, seek and take keep at_ within the span.
    std::size_t remaining() const { return bytes_.size() - at_; }
    // Takes an absolute offset into the span, not a distance from the current position.
    void seek(std::size_t at) {
        if (at > bytes_.size()) throw Failure{"crate offset lies outside the file"};
        at_ = at;
    }

    // Copies the bytes instead of casting the pointer, since values in the file need not be
    // aligned for T. The bytes are taken in the host's order.
    template <typename T>
    T read() {
        T value;
        std::memcpy(&value, take(sizeof(T)).data(), sizeof(T));
        return value;
    }

    // Returns a view into the file's bytes, not a copy, so it is valid only as long as they are.
    // The size is checked before at_ moves, so a failed take leaves the position as it was.
    std::span<const std::uint8_t> take(std::size_t size) {
        if (size > remaining()) throw Failure{"crate data is truncated"};
        auto out = bytes_.subspan(at_, size);
        at_ += size;
        return out;
    }

    /// A count of elements of `elementSize` bytes each that must still fit.
    std::size_t readCount(std::size_t elementSize, bool wideCount = true) {
        const std::uint64_t count = wideCount ? read<std::uint64_t>() : read<std::uint32_t>();
        // Dividing avoids the overflow that count * elementSize could have. With 100 bytes left
        // and 8-byte elements, 12 passes and 13 fails. An elementSize of 0 turns the check off,
        // and those callers set a limit of their own.
        if (elementSize != 0 && count > remaining() / elementSize) throw Failure{"crate count exceeds the file"};
        return static_cast<std::size_t>(count);
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_;
};

// Reads a 64-bit byte size and then that many compressed bytes. The cursor ends just past the
// block, so calls in a row read arrays stored back to back. `wide` selects the coded width; the
// results are 64-bit either way.
std::vector<std::int64_t> readCompressedIntegers(Cursor& cursor, std::size_t count, bool wide) {
    const auto compressedSize = cursor.read<std::uint64_t>();
    // Comparing in 64 bits first means the cast to size_t below cannot cut the size down to a
    // smaller one that would pass.
    if (compressedSize > cursor.remaining()) throw Failure{"crate compressed integers are truncated"};
    auto out = decompressCrateIntegers(cursor.take(static_cast<std::size_t>(compressedSize)), count, wide);
    if (!out) throw Failure{"crate compressed integers are malformed"};
    return std::move(*out);
}

// ---------------------------------------------------------------------------
// [SECTION] Value types and scalars
// ---------------------------------------------------------------------------

enum class Scalar { none, boolean, u8, i32, u32, i64, u64, half, f32, f64 };

// How one element is stored: `components` scalars of one kind, so a 4x4 matrix has 16. A scalar of
// `none` marks a type that is not numeric, and unpack uses that to choose its path.
struct TypeInfo {
    Scalar scalar = Scalar::none;
    int components = 1;
    bool isQuaternion = false;
    bool isMatrix = false;
};

// Type numbers of the crate's value representations.
enum TypeId : int {
    // The enumerators count up from 1, so their order is the file format: kToken is 11 and
    // kTimeCode is 56. Inserting or removing one in the middle would shift the types after it.
    kBool = 1, kUChar, kInt, kUInt, kInt64, kUInt64, kHalf, kFloat, kDouble, kString, kToken, kAssetPath,
    kMatrix2d, kMatrix3d, kMatrix4d, kQuatd, kQuatf, kQuath, kVec2d, kVec2f, kVec2h, kVec2i, kVec3d, kVec3f,
    kVec3h, kVec3i, kVec4d, kVec4f, kVec4h, kVec4i, kDictionary, kTokenListOp, kStringListOp, kPathListOp,
    kReferenceListOp, kIntListOp, kInt64ListOp, kUIntListOp, kUInt64ListOp, kPathVector, kTokenVector,
    kSpecifier, kPermission, kVariability, kVariantSelectionMap, kTimeSamples, kPayload, kDoubleVector,
    kLayerOffsetVector, kStringVector, kValueBlock, kValue, kUnregisteredValue, kUnregisteredValueListOp,
    kPayloadListOp, kTimeCode
};

// Type numbers without a case, including ones outside TypeId, give Scalar::none. A time code is
// treated as a plain double.
TypeInfo numericType(int type) {
    switch (type) {
        case kBool: return {Scalar::boolean};
        case kUChar: return {Scalar::u8};
        case kInt: return {Scalar::i32};
        case kUInt: return {Scalar::u32};
        case kInt64: return {Scalar::i64};
        case kUInt64: return {Scalar::u64};
        case kHalf: return {Scalar::half};
        case kFloat: return {Scalar::f32};
        case kDouble: case kTimeCode: return {Scalar::f64};
        case kMatrix2d: return {Scalar::f64, 4, false, true};
        case kMatrix3d: return {Scalar::f64, 9, false, true};
        case kMatrix4d: return {Scalar::f64, 16, false, true};
        case kQuatd: return {Scalar::f64, 4, true};
        case kQuatf: return {Scalar::f32, 4, true};
        case kQuath: return {Scalar::half, 4, true};
        case kVec2d: return {Scalar::f64, 2};
        case kVec2f: return {Scalar::f32, 2};
        case kVec2h: return {Scalar::half, 2};
        case kVec2i: return {Scalar::i32, 2};
        case kVec3d: return {Scalar::f64, 3};
        case kVec3f: return {Scalar::f32, 3};
        case kVec3h: return {Scalar::half, 3};
        case kVec3i: return {Scalar::i32, 3};
        case kVec4d: return {Scalar::f64, 4};
        case kVec4f: return {Scalar::f32, 4};
        case kVec4h: return {Scalar::half, 4};
        case kVec4i: return {Scalar::i32, 4};
        default: return {};
    }
}

// Gives 0 only for `none`. unpackNumeric is not called with that kind, so its element sizes are
// above zero and readCount's limit stays in force.
std::size_t scalarSize(Scalar scalar) {
    switch (scalar) {
        case Scalar::boolean: case Scalar::u8: return 1;
        case Scalar::half: return 2;
        case Scalar::i32: case Scalar::u32: case Scalar::f32: return 4;
        case Scalar::i64: case Scalar::u64: case Scalar::f64: return 8;
        case Scalar::none: return 0;
    }
    return 0;
}

// Splits the 16 bits into 1 sign bit, 5 exponent bits and 10 mantissa bits. For 0x3E00 the
// exponent is 15 and the mantissa 512, giving 1536 * 2^-10 = 1.5.
double halfToDouble(std::uint16_t bits) {
    const int sign = bits >> 15;
    const int exponent = (bits >> 10) & 0x1F;
    const int mantissa = bits & 0x3FF;
    double value;
    if (exponent == 0) {
        // Zero and subnormals have no implied leading bit. The smallest, mantissa 1, is 2^-24.
        value = std::ldexp(mantissa, -24);
    } else if (exponent == 31) {
        value = mantissa == 0 ? INFINITY : NAN;
    } else {
        // 1024 restores the implied leading bit; 25 is the exponent bias of 15 plus the 10
        // mantissa bits.
        value = std::ldexp(mantissa + 1024, exponent - 25);
    }
    // Negating at the end also keeps the sign of a negative zero or infinity.
    return sign ? -value : value;
}

// The caller must have made sure that scalarSize(scalar) bytes exist at `at`; nothing is checked
// here. 64-bit integers beyond 2^53 are rounded, since a double cannot hold them exactly.
double readScalar(const std::uint8_t* at, Scalar scalar) {
    // The argument only tells the lambda which type to read; its value is ignored.
    auto get = [at]<typename T>(T) {
        T value;
        std::memcpy(&value, at, sizeof(T));
        return value;
    };
    switch (scalar) {
        case Scalar::boolean: return *at != 0 ? 1 : 0;
        case Scalar::u8: return *at;
        case Scalar::half: return halfToDouble(get(std::uint16_t{}));
        case Scalar::i32: return get(std::int32_t{});
        case Scalar::u32: return get(std::uint32_t{});
        case Scalar::f32: return get(float{});
        case Scalar::i64: return static_cast<double>(get(std::int64_t{}));
        case Scalar::u64: return static_cast<double>(get(std::uint64_t{}));
        case Scalar::f64: return get(double{});
        case Scalar::none: return 0;
    }
    return 0;
}

// Quaternions are stored imaginary part first; the layer model puts the real
// part first, as text layers write them.
void moveRealPartFirst(std::vector<double>& numbers, std::size_t from) {
    // Handles whole groups of four from `from` on; a shorter remainder is left alone.
    for (std::size_t q = from; q + 3 < numbers.size(); q += 4) {
        // Rotates the fourth number to the front of its group, so (1, 2, 3, 4) becomes (4, 1, 2,
        // 3).
        std::rotate(numbers.begin() + static_cast<std::ptrdiff_t>(q),
                    numbers.begin() + static_cast<std::ptrdiff_t>(q + 3),
                    numbers.begin() + static_cast<std::ptrdiff_t>(q + 4));
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Reader records
// ---------------------------------------------------------------------------

struct ValueRep {
    // Bit 63 marks an array, 62 an inlined value, 61 compression; bits 48 to 55 hold the type and
    // the low 48 the payload. The payload is the value itself when inlined, otherwise an offset
    // from the start of the file. 0x400800003F800000 is inlined, has type 8 (kFloat) and low bits
    // 0x3F800000, which is 1.0.
    std::uint64_t bits;
    bool isArray() const { return (bits >> 63) & 1; }
    bool isInlined() const { return (bits >> 62) & 1; }
    bool isCompressed() const { return (bits >> 61) & 1; }
    int type() const { return static_cast<int>((bits >> 48) & 0xFF); }
    std::uint64_t payload() const { return bits & ((std::uint64_t{1} << 48) - 1); }
};

// `token` is the index of the field's name. It is not checked while reading; token() checks it
// when the field is visited.
struct Field {
    std::uint32_t token;
    ValueRep rep;
};

// `path` indexes paths_, while `fieldSet` is the position in fieldSets_ where the spec's run of
// fields begins. `type` is compared with SpecType.
struct Spec {
    std::uint32_t path;
    std::uint32_t fieldSet;
    std::uint32_t type;
};

// The spec types buildLayer acts on; specs of other types match no branch there and are skipped.
enum SpecType : std::uint32_t { kSpecAttribute = 1, kSpecPrim = 6, kSpecPseudoRoot = 7, kSpecRelationship = 8 };

class CrateReader {
public:
    // Keeps a view of the bytes, so they must outlive the reader.
    explicit CrateReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // The section table comes first because the other steps find their data through it. Tokens
    // must precede strings, which are checked against them, and paths, which are built from them.
    // buildLayer needs the complete tables.
    Layer read() {
        readHeaderAndSections();
        readTokens();
        readStrings();
        readFields();
        readFieldSets();
        readPaths();
        readSpecs();
        return buildLayer();
    }

private:
    std::span<const std::uint8_t> bytes_;
    // Major, minor and patch. It decides whether the file is accepted and how wide array counts
    // are.
    std::array<std::uint8_t, 3> version_{};
    // Section name to its start offset and size, in bytes.
    std::map<std::string, std::pair<std::size_t, std::size_t>> sections_;
    std::vector<std::string> tokens_;
    // Each string is stored as the index of the token with its text.
    std::vector<std::uint32_t> strings_;
    std::vector<Field> fields_;
    // The field sets laid end to end as field indices, each run closed by 0xFFFFFFFF.
    std::vector<std::uint32_t> fieldSets_;
    // Full path texts by path index. An index that no entry of the path tree names keeps an empty
    // string.
    std::vector<std::string> paths_;
    std::vector<Spec> specs_;

    // Ignores the patch number. For (0, 7), versions 0.7.0, 0.8.0 and 1.0.0 pass and 0.6.9 does
    // not.
    bool versionAtLeast(int major, int minor) const {
        return version_[0] > major || (version_[0] == major && version_[1] >= minor);
    }

    // -----------------------------------------------------------------------
    // [SECTION] Structure: header, sections, tokens, fields, paths, specs
    // -----------------------------------------------------------------------

    void readHeaderAndSections() {
        // With the size known to be at least 88, the version bytes and the table offset at byte 16
        // can be read without further checks.
        if (bytes_.size() < kHeaderSize || std::memcmp(bytes_.data(), "PXR-USDC", 8) != 0) {
            throw Failure{"not a binary crate layer"};
        }
        version_ = {bytes_[8], bytes_[9], bytes_[10]};
        if (!versionAtLeast(0, 4)) throw Failure{"crate version before 0.4 is not supported"};
        Cursor header(bytes_, 16);
        // An offset past the end is clamped to size + 1, which Cursor still rejects. Without the
        // clamp, a 64-bit offset could shrink to a valid-looking one where size_t is narrower. The
        // other offsets in this class are handled the same way.
        Cursor toc(bytes_, static_cast<std::size_t>(std::min<std::uint64_t>(header.read<std::uint64_t>(), bytes_.size() + 1)));
        const std::size_t count = toc.readCount(kSectionEntrySize);
        if (count > kMaxSections) throw Failure{"crate has too many sections"};
        for (std::size_t i = 0; i < count; ++i) {
            auto nameBytes = toc.take(16);
            std::string name(reinterpret_cast<const char*>(nameBytes.data()), 16);
            // Names shorter than 16 bytes are padded with zeros; cutting at the first zero lets
            // sections_ be searched by plain name. A name that fills all 16 bytes stays whole.
            name.resize(std::strlen(name.c_str()));
            const auto start = toc.read<std::int64_t>();
            const auto size = toc.read<std::int64_t>();
            // The order matters: signs first, then start against the file size, so that the
            // subtraction cannot wrap. In a 1000-byte file a section at 900 may be 100 bytes long
            // but not 101.
            if (start < 0 || size < 0 || static_cast<std::uint64_t>(start) > bytes_.size() ||
                static_cast<std::uint64_t>(size) > bytes_.size() - static_cast<std::uint64_t>(start)) {
                throw Failure{"crate section lies outside the file"};
            }
            // If a name occurs twice, the later entry replaces the earlier one.
            sections_[name] = {static_cast<std::size_t>(start), static_cast<std::size_t>(size)};
        }
    }

    Cursor section(const char* name) const {
        auto found = sections_.find(name);
        // Only the sections that are asked for must exist; other names in the table are ignored.
        if (found == sections_.end()) throw Failure{std::string("crate section missing: ") + name};
        // The section's own bytes bound every read inside it.
        return Cursor(bytes_.subspan(0, found->second.first + found->second.second), found->second.first);
    }

    void readTokens() {
        Cursor cursor = section("TOKENS");
        // The section opens with three 64-bit numbers, in this order, followed by the compressed
        // text.
        const auto count = cursor.read<std::uint64_t>();
        const auto uncompressedSize = cursor.read<std::uint64_t>();
        const auto compressedSize = cursor.read<std::uint64_t>();
        // A token takes at least its closing zero byte, so there cannot be more tokens than
        // uncompressed bytes.
        if (compressedSize > cursor.remaining() || count > uncompressedSize) throw Failure{"crate tokens are truncated"};
        // A declared size above the cap is passed on as the cap plus one, so it is still too large
        // after narrowing to size_t.
        auto text = decompressCrateBlocks(cursor.take(static_cast<std::size_t>(compressedSize)),
                                          static_cast<std::size_t>(std::min<std::uint64_t>(uncompressedSize, kMaxDecompressedBytes + 1)));
        if (!text) throw Failure{"crate tokens are malformed"};
        tokens_.reserve(static_cast<std::size_t>(count));
        std::size_t at = 0;
        for (std::uint64_t i = 0; i < count; ++i) {
            const auto* start = text->data() + at;
            // Tokens are zero-terminated and back to back. The text "a\0bc\0" yields "a" and "bc"
            // for a count of 2; a count of 3 fails, because no further zero is found.
            const auto* end = static_cast<const std::uint8_t*>(std::memchr(start, 0, text->size() - at));
            if (end == nullptr) throw Failure{"crate tokens are malformed"};
            tokens_.emplace_back(reinterpret_cast<const char*>(start), static_cast<std::size_t>(end - start));
            // The extra 1 steps over the closing zero. Two zeros in a row therefore give an empty
            // token, which still takes up an index.
            at += static_cast<std::size_t>(end - start) + 1;
        }
    }

    // Range checks happen here, at the point of use, so callers may pass an index straight from
    // the file. The reference points into tokens_, which does not change once readTokens is done.
    const std::string& token(std::uint64_t index) const {
        if (index >= tokens_.size()) throw Failure{"crate token index out of range"};
        return tokens_[static_cast<std::size_t>(index)];
    }
    // Takes two steps: the string index gives a token index, and that gives the text.
    const std::string& string(std::uint64_t index) const {
        if (index >= strings_.size()) throw Failure{"crate string index out of range"};
        return token(strings_[static_cast<std::size_t>(index)]);
    }
    const std::string& path(std::uint64_t index) const {
        if (index >= paths_.size()) throw Failure{"crate path index out of range"};
        return paths_[static_cast<std::size_t>(index)];
    }

    void readStrings() {
        Cursor cursor = section("STRINGS");
        const std::size_t count = cursor.readCount(4);
        strings_.resize(count);
        for (auto& s : strings_) {
            s = cursor.read<std::uint32_t>();
            if (s >= tokens_.size()) throw Failure{"crate string names a missing token"};
        }
    }

    void readFields() {
        Cursor cursor = section("FIELDS");
        // The entries are compressed, so their number cannot be compared with the bytes left
        // directly; passing 0 skips that test and the looser limit below replaces it.
        const std::size_t count = cursor.readCount(0);
        // Each field needs at least a fraction of a byte of compressed data.
        if (count > cursor.remaining() * 64) throw Failure{"crate field count exceeds the file"};
        // Names and values are two parallel arrays: all the token indices come first, then a
        // separate block of 8-byte value representations. Entry i of both makes field i.
        auto tokenIndices = readCompressedIntegers(cursor, count, false);
        const auto repsSize = cursor.read<std::uint64_t>();
        if (repsSize > cursor.remaining()) throw Failure{"crate field values are truncated"};
        auto reps = decompressCrateBlocks(cursor.take(static_cast<std::size_t>(repsSize)), count * 8);
        if (!reps) throw Failure{"crate field values are malformed"};
        fields_.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            // A negative index turns into a very large unsigned one, which token() rejects when
            // the field is visited.
            fields_[i].token = static_cast<std::uint32_t>(tokenIndices[i]);
            std::memcpy(&fields_[i].rep.bits, reps->data() + i * 8, 8);
        }
    }

    void readFieldSets() {
        Cursor cursor = section("FIELDSETS");
        const std::size_t count = cursor.readCount(0);
        if (count > cursor.remaining() * 64) throw Failure{"crate field set count exceeds the file"};
        auto sets = readCompressedIntegers(cursor, count, false);
        // Narrowing to 32 bits turns a stored -1 into 0xFFFFFFFF, the end mark that forEachField
        // looks for.
        fieldSets_.assign(sets.begin(), sets.end());
    }

    void readPaths() {
        Cursor cursor = section("PATHS");
        // pathCount sizes the table and `encoded` is the number of tree entries. There may be
        // fewer entries than paths, but not more.
        const std::size_t pathCount = cursor.readCount(0);
        const std::size_t encoded = cursor.readCount(0);
        if (pathCount > cursor.remaining() * 64 || encoded > pathCount) throw Failure{"crate path count exceeds the file"};
        // Three parallel arrays describe the tree: where each entry's path is stored, the token of
        // its last element, and its jump.
        auto pathIndices = readCompressedIntegers(cursor, encoded, false);
        auto elementTokens = readCompressedIntegers(cursor, encoded, false);
        auto jumps = readCompressedIntegers(cursor, encoded, false);
        paths_.assign(pathCount, std::string{});
        // Leaves before entry 0 is queued, since an empty tree has no such entry and the walk
        // would reject it.
        if (encoded == 0) return;

        // Walk the encoded tree: each entry names one path; its jump says
        // whether a child follows directly and where its next sibling is.
        std::vector<bool> visited(encoded, false);
        std::size_t pathBytes = 0;
        // A sibling still to be visited, with the path of the parent it shares.
        struct Pending {
            std::size_t index;
            std::string parent;
        };
        // An explicit stack takes the place of recursion, so a deep tree does not use up the call
        // stack. The empty parent marks the top level.
        std::vector<Pending> pending{{0, std::string{}}};
        while (!pending.empty()) {
            Pending item = std::move(pending.back());
            pending.pop_back();
            std::size_t current = item.index;
            std::string parent = std::move(item.parent);
            for (;;) {
                // Each entry may be visited once, so jumps that lead back to an earlier entry are
                // rejected and the walk ends after at most `encoded` steps. Jump targets are
                // range-checked here too.
                if (current >= encoded || visited[current]) throw Failure{"crate path tree is malformed"};
                visited[current] = true;
                std::string thisPath;
                // At the top level the path is just "/", and the entry's element token is not
                // looked at.
                if (parent.empty()) {
                    thisPath = "/";
                } else {
                    const std::int64_t element = elementTokens[current];
                    // The sign tells properties from prims and the magnitude is the token index.
                    // If token 5 is "size" and the parent is "/World", -5 gives "/World.size" and
                    // 5 gives "/World/size".
                    const std::string& name = token(static_cast<std::uint64_t>(element < 0 ? -element : element));
                    if (element < 0) {
                        thisPath = parent + "." + name;
                    } else {
                        // The root already ends in a slash, so a second one is not added.
                        thisPath = parent == "/" ? "/" + name : parent + "/" + name;
                    }
                    if (thisPath.size() > kMaxPathLength) throw Failure{"crate path is too long"};
                }
                // Counts each path in full, although neighbours share their beginnings, because
                // each is stored in full.
                pathBytes += thisPath.size();
                if (pathBytes > kMaxPathBytes) throw Failure{"crate paths are too long"};
                const std::int64_t pathIndex = pathIndices[current];
                if (pathIndex < 0 || static_cast<std::uint64_t>(pathIndex) >= pathCount) {
                    throw Failure{"crate path index out of range"};
                }
                // If two entries name the same index, the later one visited wins.
                paths_[static_cast<std::size_t>(pathIndex)] = thisPath;
                const std::int64_t jump = jumps[current];
                // A positive jump means a child follows and the next sibling is that many entries
                // ahead; 0 means only a sibling, which follows directly; -1 only a child; anything
                // lower neither. With jumps -1, 2, -2, -2, entry 1 lies under the root, entry 2
                // under entry 1, and entry 3 = 1 + 2 is entry 1's sibling.
                const bool hasChild = jump > 0 || jump == -1;
                const bool hasSibling = jump >= 0;
                if (hasChild && hasSibling) {
                    // Must run before `parent` is replaced below, because the sibling belongs to
                    // the current parent and not to this entry. Its index is checked when it is
                    // taken from the stack.
                    pending.push_back({current + static_cast<std::size_t>(jump), parent});
                }
                // thisPath has already been copied into paths_, so it can be moved from here.
                if (hasChild) parent = std::move(thisPath);
                if (!hasChild && !hasSibling) break;
                // The next entry is the child if there is one, otherwise the sibling; `parent` has
                // been set to match.
                ++current;
            }
        }
    }

    void readSpecs() {
        Cursor cursor = section("SPECS");
        const std::size_t count = cursor.readCount(0);
        if (count > cursor.remaining() * 64) throw Failure{"crate spec count exceeds the file"};
        auto pathIndices = readCompressedIntegers(cursor, count, false);
        auto fieldSetIndices = readCompressedIntegers(cursor, count, false);
        auto types = readCompressedIntegers(cursor, count, false);
        specs_.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            // The numbers are stored unchecked. path() tests the path index in buildLayer, and a
            // field set position past the end simply yields no fields.
            specs_[i] = {static_cast<std::uint32_t>(pathIndices[i]), static_cast<std::uint32_t>(fieldSetIndices[i]),
                         static_cast<std::uint32_t>(types[i])};
        }
    }

    // -----------------------------------------------------------------------
    // [SECTION] Values
    // -----------------------------------------------------------------------

    Value unpack(ValueRep rep, int depth = 0) const {
        if (depth > kMaxValueDepth) throw Failure{"crate values nest too deeply"};
        Value value;
        const int type = rep.type();
        const TypeInfo numeric = numericType(type);
        // Numeric types leave here, so the switch below deals only with the others.
        if (numeric.scalar != Scalar::none) return unpackNumeric(rep, numeric);
        switch (type) {
            case kToken: case kString: case kAssetPath:
                return unpackTexts(rep, type);
            case kSpecifier: case kVariability: case kPermission:
                value.kind = Value::Kind::number;
                // The low 32 bits hold the enumerator's number. One that is not inlined is read as
                // 0.
                value.numbers.push_back(static_cast<double>(rep.isInlined() ? rep.payload() & 0xFFFFFFFF : 0));
                return value;
            case kTokenVector: case kPathVector: case kStringVector: {
                if (rep.isInlined()) return value;
                Cursor cursor(bytes_, static_cast<std::size_t>(std::min<std::uint64_t>(rep.payload(), bytes_.size() + 1)));
                // These vectors have a 64-bit count in each version read here, unlike arrays,
                // whose count width depends on the version. The elements are 32-bit table indices.
                const std::size_t count = cursor.readCount(4);
                value.kind = type == kTokenVector ? Value::Kind::token : type == kPathVector ? Value::Kind::path : Value::Kind::string;
                value.isArray = true;
                value.texts.reserve(count);
                for (std::size_t i = 0; i < count; ++i) {
                    const auto index = cursor.read<std::uint32_t>();
                    value.texts.push_back(type == kTokenVector ? token(index) : type == kPathVector ? path(index) : string(index));
                }
                return value;
            }
            case kDoubleVector: {
                if (rep.isInlined()) return value;
                Cursor cursor(bytes_, static_cast<std::size_t>(std::min<std::uint64_t>(rep.payload(), bytes_.size() + 1)));
                const std::size_t count = cursor.readCount(8);
                value.kind = Value::Kind::number;
                value.isArray = true;
                value.numbers.reserve(count);
                for (std::size_t i = 0; i < count; ++i) value.numbers.push_back(cursor.read<double>());
                return value;
            }
            // Both kinds share one layout and differ only in the table their indices refer to.
            case kPathListOp: case kTokenListOp:
                return unpackListOp(rep, type == kPathListOp);
            // Time samples end up here as well and give an empty value; buildLayer sends the field
            // of that name to unpackTimeSamples instead.
            default:
                // Dictionaries, references, payloads and the rest are not
                // used by the scene; they are skipped unread.
                return value;
        }
    }

    // Handles four layouts: the value inside the payload, one element at an offset, a compressed
    // array, and a plain array. `info` must describe a numeric type.
    Value unpackNumeric(ValueRep rep, TypeInfo info) const {
        Value value;
        value.kind = info.scalar == Scalar::boolean ? Value::Kind::boolean : Value::Kind::number;
        value.isArray = rep.isArray();
        const std::uint64_t payload = rep.payload();
        if (rep.isInlined()) {
            if (info.components == 1) {
                const auto low = static_cast<std::uint32_t>(payload);
                switch (info.scalar) {
                    // An inlined double is stored as a 32-bit float, so both types decode the same
                    // four bytes.
                    case Scalar::f32: case Scalar::f64: {
                        float f;
                        std::memcpy(&f, &low, 4);
                        value.numbers.push_back(f);
                        break;
                    }
                    case Scalar::half: value.numbers.push_back(halfToDouble(static_cast<std::uint16_t>(low))); break;
                    // The cast restores the sign: 0xFFFFFFFF becomes -1.
                    case Scalar::i32: value.numbers.push_back(static_cast<std::int32_t>(low)); break;
                    case Scalar::boolean: value.numbers.push_back(low != 0 ? 1 : 0); break;
                    default: value.numbers.push_back(static_cast<double>(payload)); break;
                }
            } else if (info.isMatrix) {
                // Inlined matrices are diagonal, one signed byte per entry.
                const int dimension = info.components == 16 ? 4 : info.components == 9 ? 3 : 2;
                value.numbers.assign(static_cast<std::size_t>(info.components), 0.0);
                for (int i = 0; i < dimension; ++i) {
                    // Steps along the diagonal, with the entries off it left at zero. For a 4x4
                    // matrix a payload of 0x01010101 sets entries 0, 5, 10 and 15 to 1, the
                    // identity. The signed byte limits entries to -128 through 127.
                    value.numbers[static_cast<std::size_t>(i * dimension + i)] = static_cast<std::int8_t>(payload >> (8 * i));
                }
            } else {
                // Inlined vectors hold one signed byte per component.
                for (int i = 0; i < info.components; ++i) value.numbers.push_back(static_cast<std::int8_t>(payload >> (8 * i)));
            }
            return value;
        }

        // Bytes per whole element: 3 * 4 = 12 for kVec3f, 16 * 8 = 128 for kMatrix4d.
        const std::size_t elementSize = scalarSize(info.scalar) * static_cast<std::size_t>(info.components);
        if (!rep.isArray()) {
            Cursor cursor(bytes_, static_cast<std::size_t>(std::min<std::uint64_t>(payload, bytes_.size() + 1)));
            auto raw = cursor.take(elementSize);
            for (int i = 0; i < info.components; ++i) {
                value.numbers.push_back(readScalar(raw.data() + static_cast<std::size_t>(i) * scalarSize(info.scalar), info.scalar));
            }
            if (info.isQuaternion) moveRealPartFirst(value.numbers, 0);
            return value;
        }
        // Offset 0 is the file's header, so it cannot be the place of an array. Without this test
        // the header's first bytes would be taken for a count.
        if (payload == 0) return value;  // an empty array
        Cursor cursor(bytes_, static_cast<std::size_t>(std::min<std::uint64_t>(payload, bytes_.size() + 1)));
        // Array counts are 64-bit from version 0.7 on and 32-bit before it.
        const bool wideCount = versionAtLeast(0, 7);
        // The compressed form is read only for single-component elements; vectors, quaternions and
        // matrices take the plain path below.
        if (rep.isCompressed() && info.components == 1) {
            const std::uint64_t count = wideCount ? cursor.read<std::uint64_t>() : cursor.read<std::uint32_t>();
            // Compressed arrays still cost at least two bits per element.
            if (count > cursor.remaining() * 4) throw Failure{"crate array count exceeds the file"};
            readCompressedArray(cursor, static_cast<std::size_t>(count), info.scalar, value.numbers);
            return value;
        }
        const std::size_t count = cursor.readCount(elementSize, wideCount);
        // readCount has already established that this many elements fit, so neither the product
        // nor the take can go out of range.
        auto raw = cursor.take(count * elementSize);
        const std::size_t scalars = count * static_cast<std::size_t>(info.components);
        value.numbers.resize(scalars);
        const std::size_t step = scalarSize(info.scalar);
        for (std::size_t i = 0; i < scalars; ++i) value.numbers[i] = readScalar(raw.data() + i * step, info.scalar);
        // Runs over the whole flat list, since each quaternion fills exactly four numbers.
        if (info.isQuaternion) moveRealPartFirst(value.numbers, 0);
        return value;
    }

    // Appends `count` numbers to `out`. Integer arrays are coded directly, while floating-point
    // arrays start with a one-byte code naming one of two schemes.
    void readCompressedArray(Cursor& cursor, std::size_t count, Scalar scalar, std::vector<double>& out) const {
        switch (scalar) {
            case Scalar::i32: case Scalar::u32: case Scalar::i64: case Scalar::u64: {
                const bool wide = scalar == Scalar::i64 || scalar == Scalar::u64;
                auto integers = readCompressedIntegers(cursor, count, wide);
                out.reserve(count);
                for (auto v : integers) {
                    // The decoded integers are signed, so for u32 a -1 has to become 4294967295
                    // before the conversion to double.
                    out.push_back(scalar == Scalar::u32 ? static_cast<double>(static_cast<std::uint32_t>(v))
                                                        : static_cast<double>(v));
                }
                return;
            }
            case Scalar::half: case Scalar::f32: case Scalar::f64: {
                const auto code = cursor.read<char>();
                // The floating-point values were whole numbers and are stored as 32-bit integers.
                if (code == 'i') {
                    auto integers = readCompressedIntegers(cursor, count, false);
                    out.assign(integers.begin(), integers.end());
                } else if (code == 't') {
                    // A table of distinct values comes first, then one index per element. With the
                    // table 0.5, 2.0 and the indices 0, 1, 1 the result is 0.5, 2.0, 2.0. The
                    // table's count is 32-bit in each version.
                    const std::size_t tableSize = cursor.readCount(scalarSize(scalar), false);
                    auto raw = cursor.take(tableSize * scalarSize(scalar));
                    auto indices = readCompressedIntegers(cursor, count, false);
                    out.reserve(count);
                    for (auto index : indices) {
                        // The table is read by pointer arithmetic below, with no further check, so
                        // a bad index has to be stopped here.
                        if (index < 0 || static_cast<std::uint64_t>(index) >= tableSize) {
                            throw Failure{"crate lookup index out of range"};
                        }
                        out.push_back(readScalar(raw.data() + static_cast<std::size_t>(index) * scalarSize(scalar), scalar));
                    }
                } else {
                    throw Failure{"crate compressed array has an unknown code"};
                }
                return;
            }
            default:
                // Reached for booleans and unsigned bytes, which have no compressed form here.
                throw Failure{"crate compressed array of an uncompressible type"};
        }
    }

    Value unpackTexts(ValueRep rep, int type) const {
        Value value;
        value.kind = type == kToken ? Value::Kind::token : type == kString ? Value::Kind::string : Value::Kind::asset;
        value.isArray = rep.isArray();
        // Strings go through the string table first; tokens and asset paths index the token table
        // directly.
        auto name = [&](std::uint64_t index) -> const std::string& { return type == kString ? string(index) : token(index); };
        if (rep.isInlined()) {
            // An inlined text is not the characters themselves but their index, in the low 32
            // bits.
            value.texts.push_back(name(rep.payload() & 0xFFFFFFFF));
            return value;
        }
        Cursor cursor(bytes_, static_cast<std::size_t>(std::min<std::uint64_t>(rep.payload(), bytes_.size() + 1)));
        if (!rep.isArray()) {
            value.texts.push_back(name(cursor.read<std::uint32_t>()));
            return value;
        }
        // As with numbers, offset 0 stands for an empty array. The cursor above has read nothing
        // yet, so building it first does no harm.
        if (rep.payload() == 0) return value;
        const std::size_t count = cursor.readCount(4, versionAtLeast(0, 7));
        value.texts.reserve(count);
        for (std::size_t i = 0; i < count; ++i) value.texts.push_back(name(cursor.read<std::uint32_t>()));
        return value;
    }

    // Flattens the edit lists into one: prepended items, then explicit, added and appended ones in
    // file order, without those deleted. Prepended C, added A and B, and deleted B give C, A.
    // Repeated items are kept.
    Value unpackListOp(ValueRep rep, bool isPaths) const {
        Value value;
        value.kind = isPaths ? Value::Kind::path : Value::Kind::token;
        value.isArray = true;
        if (rep.isInlined()) return value;
        Cursor cursor(bytes_, static_cast<std::size_t>(std::min<std::uint64_t>(rep.payload(), bytes_.size() + 1)));
        // Each bit tells whether the matching list is present; an absent list takes no bytes at
        // all.
        const auto header = cursor.read<std::uint8_t>();
        // Lists in the order they are written: explicit, added, deleted,
        // ordered, prepended, appended. Deleted ones are dropped.
        const std::array<std::uint8_t, 6> bits{2, 4, 8, 16, 32, 64};
        std::vector<std::string> prepended, rest, deleted;
        for (std::uint8_t bit : bits) {
            if ((header & bit) == 0) continue;
            // The lists lie back to back, so even the ordered one (16), whose items are dropped,
            // must be read to reach those after it.
            const std::size_t count = cursor.readCount(4);
            for (std::size_t i = 0; i < count; ++i) {
                const auto index = cursor.read<std::uint32_t>();
                const std::string& item = isPaths ? path(index) : token(index);
                if (bit == 8) {
                    deleted.push_back(item);
                } else if (bit == 32) {
                    prepended.push_back(item);
                } else if (bit != 16) {
                    rest.push_back(item);
                }
            }
        }
        for (auto* list : {&prepended, &rest}) {
            for (auto& item : *list) {
                // Deletion waits until the lists are all read, because the deleted one (8) is
                // stored before the prepended (32) and appended (64) ones it also applies to.
                if (std::find(deleted.begin(), deleted.end(), item) == deleted.end()) value.texts.push_back(item);
            }
        }
        return value;
    }

    // Returns (time, value) pairs sorted by time. An inlined representation has no data to follow
    // and gives an empty list.
    std::vector<std::pair<double, Value>> unpackTimeSamples(ValueRep rep) const {
        std::vector<std::pair<double, Value>> samples;
        if (rep.isInlined()) return samples;
        Cursor cursor(bytes_, static_cast<std::size_t>(std::min<std::uint64_t>(rep.payload(), bytes_.size() + 1)));
        // A jump to the times, then a jump to the value count and values.
        const std::size_t timesJumpAt = cursor.position();
        const auto timesJump = cursor.read<std::int64_t>();
        if (timesJump < 0) throw Failure{"crate time samples are malformed"};
        // A jump counts from its own position, not from the byte after it: one of 24 read at
        // offset 1000 leads to 1024. Clamping it first keeps the sum from wrapping, and seek then
        // rejects a target past the end.
        cursor.seek(timesJumpAt + std::min<std::size_t>(static_cast<std::size_t>(timesJump), bytes_.size() + 1));
        // The times are an ordinary value stored elsewhere in the file. Reading its 8-byte
        // representation leaves the cursor on the second jump.
        const Value times = unpack(ValueRep{cursor.read<std::uint64_t>()}, 1);
        const std::size_t valuesJumpAt = cursor.position();
        const auto valuesJump = cursor.read<std::int64_t>();
        if (valuesJump < 0) throw Failure{"crate time samples are malformed"};
        cursor.seek(valuesJumpAt + std::min<std::size_t>(static_cast<std::size_t>(valuesJump), bytes_.size() + 1));
        const std::size_t count = cursor.readCount(8);
        // Values are matched with times by position, so the two counts must agree.
        if (count != times.numbers.size()) throw Failure{"crate time samples are malformed"};
        samples.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            // The representations lie in a row, 8 bytes each, while the values they point to may
            // be anywhere in the file.
            samples.emplace_back(times.numbers[i], unpack(ValueRep{cursor.read<std::uint64_t>()}, 1));
        }
        // A stable sort keeps samples with equal times in file order.
        std::stable_sort(samples.begin(), samples.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return samples;
    }

    // -----------------------------------------------------------------------
    // [SECTION] Building the layer
    // -----------------------------------------------------------------------

    template <typename Visit>
    void forEachField(std::uint32_t fieldSet, Visit visit) const {
        // `fieldSet` is a position in the flat list, not the number of a set. With 3, 7, end, 2,
        // end, a start of 0 visits fields 3 and 7 and a start of 3 visits field 2. The last run
        // may also stop at the end of the list.
        for (std::size_t i = fieldSet; i < fieldSets_.size(); ++i) {
            const std::uint32_t fieldIndex = fieldSets_[i];
            if (fieldIndex == 0xFFFFFFFF) return;
            if (fieldIndex >= fields_.size()) throw Failure{"crate field index out of range"};
            visit(token(fields_[fieldIndex].token), fields_[fieldIndex].rep);
        }
    }

    Layer buildLayer() const {
        Layer layer;
        // Child names in their declared order, by parent path. They are only collected here,
        // because specs for the children may come later than their parent's.
        std::map<std::string, std::vector<std::string>> childOrder;
        for (const Spec& spec : specs_) {
            const std::string& specPath = path(spec.path);
            // Variant selections and relational targets are not used.
            if (specPath.find_first_of("{[") != std::string::npos) continue;
            if (spec.type == kSpecPseudoRoot) {
                forEachField(spec.fieldSet, [&](const std::string& name, ValueRep rep) {
                    if (name == "upAxis") layer.upAxis = unpack(rep).text();
                    if (name == "metersPerUnit") {
                        const Value v = unpack(rep);
                        // Assigned only when a number was found; otherwise the layer keeps the
                        // value it had.
                        if (!v.numbers.empty()) layer.metersPerUnit = v.numbers.front();
                    }
                    if (name == "defaultPrim") layer.defaultPrim = unpack(rep).text();
                    // applyChildOrder recognises the key "/" and sorts the layer's root prims with
                    // it.
                    if (name == "primChildren") childOrder["/"] = unpack(rep).texts;
                });
            } else if (spec.type == kSpecPrim) {
                Prim* prim = layer.primAt(specPath);
                if (prim == nullptr) continue;
                std::string typeName;
                // A prim without a specifier field counts as an over.
                Specifier specifier = Specifier::over;
                std::vector<std::string> order;
                forEachField(spec.fieldSet, [&](const std::string& name, ValueRep rep) {
                    if (name == "typeName") typeName = unpack(rep).text();
                    if (name == "specifier") {
                        const auto v = static_cast<int>(unpack(rep).number(1));
                        // 0 is def and 2 is class; 1 and other numbers become over.
                        specifier = v == 0 ? Specifier::def : v == 2 ? Specifier::classSpec : Specifier::over;
                    }
                    if (name == "primChildren") order = unpack(rep).texts;
                });
                prim = layer.primAt(specPath);
                prim->typeName = typeName;
                prim->specifier = specifier;
                if (!order.empty()) childOrder[specPath] = std::move(order);
            } else if (spec.type == kSpecAttribute || spec.type == kSpecRelationship) {
                auto [primPath, propertyName] = splitPropertyPath(specPath);
                // A path without a property part cannot be attached to a prim and is passed over.
                if (propertyName.empty()) continue;
                Prim* prim = layer.primAt(primPath);
                if (prim == nullptr) continue;
                Property property;
                property.isRelationship = spec.type == kSpecRelationship;
                // Set before the fields are read, so a typeName field, if present, replaces it.
                if (property.isRelationship) property.typeName = "rel";
                forEachField(spec.fieldSet, [&](const std::string& name, ValueRep rep) {
                    if (name == "typeName") property.typeName = unpack(rep).text();
                    if (name == "default") property.defaultValue = unpack(rep);
                    // The field's name, not the type in its representation, selects the time
                    // sample decoder.
                    if (name == "timeSamples") property.timeSamples = unpackTimeSamples(rep);
                    if (name == "interpolation") property.interpolation = unpack(rep).text();
                    // Relationship targets and attribute connections share one list; if a spec had
                    // both fields, the later one would replace the earlier.
                    if (name == "targetPaths" || name == "connectionPaths") property.targets = unpack(rep).texts;
                });
                // A second spec for the same property replaces the first completely instead of
                // merging with it.
                layer.primAt(primPath)->properties[propertyName] = std::move(property);
            }
        }
        // Runs after the loop, when the prims the orders refer to have been added.
        applyChildOrder(layer, childOrder);
        return layer;
    }

    static void applyChildOrder(Layer& layer, const std::map<std::string, std::vector<std::string>>& childOrder) {
        // Sorts children by their place in `order`. With the order B, A the children A, X, B
        // become B, A, X: unlisted ones rank last and keep their relative order, thanks to the
        // stable sort.
        auto reorder = [&](std::vector<std::size_t>& children, const std::vector<std::string>& order) {
            std::map<std::string_view, std::size_t> ranks;
            // emplace keeps the first rank if a name is listed twice. The keys are views into
            // `order`, which outlives the map.
            for (std::size_t i = 0; i < order.size(); ++i) ranks.emplace(order[i], i);
            auto rank = [&](std::size_t child) {
                auto found = ranks.find(layer.prims[child].name);
                return found == ranks.end() ? order.size() : found->second;
            };
            std::stable_sort(children.begin(), children.end(),
                             [&](std::size_t a, std::size_t b) { return rank(a) < rank(b); });
        };
        // An order whose parent is not in the layer is ignored.
        for (const auto& [parentPath, order] : childOrder) {
            if (parentPath == "/") {
                reorder(layer.rootPrims, order);
            } else if (auto found = layer.primByPath.find(parentPath); found != layer.primByPath.end()) {
                reorder(layer.prims[found->second].children, order);
            }
        }
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Entry points
// ---------------------------------------------------------------------------

bool looksLikeCrate(std::span<const std::uint8_t> bytes) {
    // Looks at the 8-byte signature only, so a match does not mean that readCrateLayer will accept
    // the version or the contents.
    return bytes.size() >= 8 && std::memcmp(bytes.data(), "PXR-USDC", 8) == 0;
}

// On failure returns nothing and, if `error` is not null, sets its message; on success `error` is
// left untouched.
std::optional<Layer> readCrateLayer(std::span<const std::uint8_t> bytes, std::string* error) {
    try {
        return CrateReader(bytes).read();
    } catch (const Failure& failure) {
        if (error) *error = failure.message;
    } catch (const std::bad_alloc&) {
        // Counts that pass the checks can still ask for more memory than there is; that is
        // reported like malformed data.
        if (error) *error = "crate layer is too large";
    }
    return std::nullopt;
}

}  // namespace orvane::platform::usd
