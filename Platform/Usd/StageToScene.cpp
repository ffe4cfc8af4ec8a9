// From the layer model to scene nodes: one node per transformable prim, with
// its transform ops collapsed into position, Euler angles and scale, its mesh
// triangulated and its bound preview-surface material converted to a
// physically based material.
//
// [SECTION] Transforms
// [SECTION] Geometry helpers
// [SECTION] The builder: prims to nodes
// [SECTION] Meshes
// [SECTION] Materials and textures
// [SECTION] Entry point

#include "Platform/Usd/StageToScene.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Platform/Image/ImageFile.h"
#include "Platform/Usd/TriangleMeshGeometry.h"

namespace orvane::platform::usd {

namespace {

// Largest texture side we decode (PNG and JPEG, the kinds a package may
// hold); bigger images are refused rather than allocated.
constexpr std::int64_t kMaxTextureSide = 8192;

// Thrown from helpers throughout the build and caught in buildSceneFromLayer, which hands the
// message to its caller. One bad prim therefore ends the whole conversion; no partial scene is
// returned.
struct Failure {
    std::string message;
};

using Matrix = glm::dmat4;

// ---------------------------------------------------------------------------
// [SECTION] Transforms
// ---------------------------------------------------------------------------

Matrix rotationAbout(int axis, double degrees) {
    // The axis number indexes the unit vector directly, so it must be 0, 1 or 2 for X, Y or Z.
    // Positive degrees turn counter-clockwise about that axis.
    glm::dvec3 direction(0);
    direction[axis] = 1;
    return glm::rotate(Matrix(1), glm::radians(degrees), direction);
}

// The minimum counts single numbers, not vectors: 3 for a translation, 16 for a matrix. Extra
// numbers are accepted and ignored. The result refers to the stored value without copying, so it
// must not outlive the property it came from.
const std::vector<double>& numbersOf(const Property* property, std::size_t minimum, const std::string& what) {
    const Value* value = property ? property->value() : nullptr;
    if (value == nullptr || value->numbers.size() < minimum) throw Failure{"transform op " + what + " has no usable value"};
    return value->numbers;
}

// The name must already begin with "xformOp:", as localTransform makes sure, because the first
// eight characters are cut off unchecked. The suffix plays no part in choosing the kind:
// "xformOp:rotateXYZ:tilt" gives "rotateXYZ". The full name is still used to find the value.
Matrix opMatrix(const Prim& prim, const std::string& opName) {
    const Property* property = prim.property(opName);
    // "xformOp:<kind>[:<suffix>]"
    const std::string rest = opName.substr(8);
    const std::string kind = rest.substr(0, rest.find(':'));
    if (kind == "translate") {
        const auto& v = numbersOf(property, 3, opName);
        return glm::translate(Matrix(1), glm::dvec3(v[0], v[1], v[2]));
    }
    if (kind == "scale") {
        const auto& v = numbersOf(property, 3, opName);
        return glm::scale(Matrix(1), glm::dvec3(v[0], v[1], v[2]));
    }
    if (kind == "rotateX" || kind == "rotateY" || kind == "rotateZ") {
        const auto& v = numbersOf(property, 1, opName);
        // The last letter minus 'X' gives the axis number, so rotateY yields 1.
        return rotationAbout(kind.back() - 'X', v[0]);
    }
    // Nine characters means "rotate" plus three axis letters. The single-axis names have seven and
    // were handled above.
    if (kind.size() == 9 && kind.starts_with("rotate")) {
        // rotateXYZ turns about X first: R = Rz · Ry · Rx for XYZ.
        const auto& v = numbersOf(property, 3, opName);
        // The angles are stored in X, Y, Z order whatever the turning order, so each is picked by
        // its axis and not by its place in the name. For rotateZYX with (10, 20, 30) the first
        // pass takes axis 2 and 30 degrees. Multiplying on the left makes later letters act after
        // earlier ones.
        Matrix r(1);
        for (int i = 0; i < 3; ++i) {
            const int axis = kind[6 + static_cast<std::size_t>(i)] - 'X';
            if (axis < 0 || axis > 2) throw Failure{"unknown rotation op " + opName};
            r = rotationAbout(axis, v[static_cast<std::size_t>(axis)]) * r;
        }
        return r;
    }
    if (kind == "orient") {
        const auto& v = numbersOf(property, 4, opName);
        // The real part comes first, both in the stored numbers and in glm's constructor.
        glm::dquat q(v[0], v[1], v[2], v[3]);
        // A quaternion of length zero names no direction to turn, so it counts as no rotation.
        if (glm::length(q) == 0) return Matrix(1);
        return glm::mat4_cast(glm::normalize(q));
    }
    if (kind == "transform") {
        const auto& v = numbersOf(property, 16, opName);
        // Stored row by row for row vectors: read as columns for column vectors.
        Matrix m;
        // The two conventions are transposes of each other, so copying the numbers in sequence is
        // enough. Numbers 12 to 14 land in column 3, where glm keeps the translation.
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) m[c][r] = v[static_cast<std::size_t>(c * 4 + r)];
        }
        return m;
    }
    return Matrix(1);  // an op we do not know leaves the transform alone
}

// Ops are multiplied in listed order, so the last one listed acts on a point first. With translate
// 5 and then scale 2, a point at 1 goes to 2 and then to 7. Without an xformOpOrder value the
// result is the identity, even if the prim has op properties.
Matrix localTransform(const Prim& prim) {
    Matrix m(1);
    const Property* order = prim.property("xformOpOrder");
    const Value* ops = order ? order->value() : nullptr;
    if (ops == nullptr) return m;
    for (const std::string& entry : ops->texts) {
        if (entry == "!resetXformStack!") {
            m = Matrix(1);
            continue;
        }
        // An inverted entry reuses the value of the plain op it names. Listing a pivot
        // translation, a rotation and then the inverted pivot translation turns the prim about the
        // pivot. The prefix is eight characters long, hence the cut.
        const bool invert = entry.starts_with("!invert!");
        const std::string name = invert ? entry.substr(8) : entry;
        // This check also guarantees the prefix that opMatrix strips by length.
        if (!name.starts_with("xformOp:")) continue;
        Matrix op = opMatrix(prim, name);
        if (invert) {
            // A determinant this close to zero means the op flattens space and has no usable
            // inverse. A uniform scale of 0.00001 has a determinant of about 1e-15 and is refused
            // here, though the same op is accepted when it is not inverted.
            if (std::abs(glm::determinant(op)) < 1e-12) throw Failure{"singular inverted transform op " + name};
            op = glm::inverse(op);
        }
        m = m * op;
    }
    return m;
}

// Splits the matrix by its columns: their lengths are the scale, their directions the rotation,
// and column 3 the position. A node stores just these three parts, so the split presumes a matrix
// made of translation, rotation and scale.
void applyTransform(SceneNode& node, const Matrix& m) {
    glm::dvec3 columns[3] = {glm::dvec3(m[0]), glm::dvec3(m[1]), glm::dvec3(m[2])};
    glm::dvec3 scale(glm::length(columns[0]), glm::length(columns[1]), glm::length(columns[2]));
    // A negative determinant means the matrix mirrors, which no rotation can express, so one scale
    // factor has to carry the sign. For a mirror in Z the scale becomes (-1, 1, 1) and the
    // rotation a half turn about Y, and their product is the mirror again.
    if (glm::determinant(glm::dmat3(m)) < 0) scale.x = -scale.x;
    Float3x3 rotation(1.0f);
    for (int i = 0; i < 3; ++i) {
        // Dividing by the signed scale also flips the X column of a mirrored matrix, which leaves
        // a proper rotation. A zero-length column would divide by zero, so it keeps the identity
        // axis.
        if (scale[i] != 0) rotation[i] = Float3(columns[i] / scale[i]);
    }
    node.position = Float3(m[3]);
    node.scale = Float3(scale);
    node.eulerAngles = eulerAnglesFromRotation(rotation);
}

// ---------------------------------------------------------------------------
// [SECTION] Geometry helpers
// ---------------------------------------------------------------------------

Float3 safeNormalize(Float3 v, Float3 fallback) {
    // The comparison is false for NaN, so NaN, infinite and nearly zero vectors all end in the
    // fallback.
    const float length = glm::length(v);
    return length > 1e-12f && std::isfinite(length) ? v / length : fallback;
}

// Sums a tangent and a bitangent per triangle onto its vertices, then makes each tangent
// perpendicular to the normal and stores the handedness in w. It needs one normal per position and
// finished indices. Without one uv per position the sums stay zero and each tangent becomes an
// arbitrary direction perpendicular to the normal.
void fillTangents(TriangleMesh& mesh) {
    mesh.tangents.assign(mesh.positions.size(), Float4(0));
    std::vector<Float3> bitangents(mesh.positions.size(), Float3(0));
    const bool hasUvs = mesh.uvs.size() == mesh.positions.size();
    for (std::size_t t = 0; hasUvs && t + 2 < mesh.indices.size(); t += 3) {
        const auto a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        const Float3 e1 = mesh.positions[b] - mesh.positions[a], e2 = mesh.positions[c] - mesh.positions[a];
        const Float2 d1 = mesh.uvs[b] - mesh.uvs[a], d2 = mesh.uvs[c] - mesh.uvs[a];
        // The determinant is twice the signed area of the triangle in uv space. With uv edges (1,
        // 0) and (0, 1) it is 1, and the tangent and bitangent are simply e1 and e2. A triangle
        // with collapsed uvs has no such directions and would divide by zero, so it adds nothing.
        const float det = d1.x * d2.y - d2.x * d1.y;
        if (std::abs(det) < 1e-20f) continue;
        const Float3 tangent = (e1 * d2.y - e2 * d1.y) / det;
        const Float3 bitangent = (e2 * d1.x - e1 * d2.x) / det;
        // buildMesh gives each face its own vertices, so these sums blend the triangles of one
        // polygon and do not reach across to its neighbours.
        for (auto i : {a, b, c}) {
            mesh.tangents[i] += Float4(tangent, 0);
            bitangents[i] += bitangent;
        }
    }
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const Float3 n = mesh.normals[i];
        Float3 t = Float3(mesh.tangents[i]);
        // Removes the part of the summed tangent that lies along the normal.
        t = t - n * glm::dot(n, t);
        // The helper axis must not be nearly parallel to the normal, or the cross product would
        // vanish. For a normal of (1, 0, 0) the Y axis is taken instead of X.
        const Float3 helper = std::abs(n.x) < 0.9f ? Float3(1, 0, 0) : Float3(0, 1, 0);
        t = safeNormalize(t, glm::normalize(glm::cross(helper, n)));
        // The sign lets a shader rebuild the bitangent as cross(n, t) times w, which keeps
        // mirrored uvs correct. A zero bitangent sum gives +1.
        const float w = glm::dot(glm::cross(n, t), bitangents[i]) < 0 ? -1.0f : 1.0f;
        mesh.tangents[i] = Float4(t, w);
    }
}

// A primvar resolved to one value per face corner.
struct Primvar {
    // Borrowed from the layer's value and not owned. Null means the primvar is absent, and then
    // only present() may be called.
    const std::vector<double>* numbers = nullptr;
    std::vector<std::int64_t> indices;  // empty when not indexed
    std::string interpolation;
    // Numbers per element, 3 for normals and 2 for uvs. The element count divides by it, so it
    // must be set together with the numbers.
    std::size_t width = 0;

    bool present() const { return numbers != nullptr; }
    std::size_t elementCount() const { return indices.empty() ? numbers->size() / width : indices.size(); }
    // The position must be below elementCount(). The indices were range-checked in findPrimvar, so
    // no further check is made here.
    const double* element(std::size_t i) const {
        const std::size_t at = indices.empty() ? i : static_cast<std::size_t>(indices[i]);
        return numbers->data() + at * width;
    }
};

// A missing, non-numeric or too short value gives an absent primvar, which lets the caller try
// another name or compute a substitute. A bad index is an error instead. The result points into
// the prim's value, so the layer must outlive it.
Primvar findPrimvar(const Prim& prim, const std::string& name, std::size_t width, const std::string& fallbackInterpolation) {
    Primvar primvar;
    const Property* property = prim.property(name);
    const Value* value = property ? property->value() : nullptr;
    if (value == nullptr || value->numbers.size() < width || !value->isNumeric()) return primvar;
    primvar.numbers = &value->numbers;
    primvar.width = width;
    primvar.interpolation = property->interpolation.empty() ? fallbackInterpolation : property->interpolation;
    if (const Property* indices = prim.property(name + ":indices"); indices && indices->value()) {
        // Indices count whole elements: eight numbers of width 2 make four elements, so 0 to 3 are
        // valid. An empty index list leaves the primvar unindexed.
        const std::size_t count = value->numbers.size() / width;
        for (double i : indices->value()->numbers) {
            // Written as a negated range test so that NaN fails too, before the cast to an
            // integer.
            if (!(i >= 0 && i < static_cast<double>(count))) throw Failure{name + " index out of range in " + prim.path};
            primvar.indices.push_back(static_cast<std::int64_t>(i));
        }
    }
    return primvar;
}

// Which element of a primvar a face corner uses, by interpolation.
std::optional<std::size_t> primvarElement(const Primvar& primvar, std::size_t face, std::size_t corner, std::size_t point) {
    // The corner is counted across the whole mesh and not within its face, as faceVarying data
    // needs. An unrecognised interpolation is read per point.
    const std::string& mode = primvar.interpolation;
    const std::size_t element = mode == "constant" ? 0
                                : mode == "uniform" ? face
                                : mode == "faceVarying" ? corner
                                                        : point;  // vertex, varying
    // Data that is too short is not an error: the caller keeps its substitute for that corner, the
    // computed normal or a zero uv.
    if (element >= primvar.elementCount()) return std::nullopt;
    return element;
}

// ---------------------------------------------------------------------------
// [SECTION] The builder: prims to nodes
// ---------------------------------------------------------------------------

class StageBuilder {
public:
    // The layer and the archive entries are held by reference and must outlive the builder.
    StageBuilder(const Layer& layer, const std::vector<ZipEntry>& entries, const std::string& rootLayerName)
        : layer_(layer), entries_(entries) {
        const auto slash = rootLayerName.rfind('/');
        // The trailing slash is kept so that a relative asset path can be appended directly:
        // "a/b/model.usdc" gives "a/b/", and a name without a folder gives an empty prefix.
        layerFolder_ = slash == std::string::npos ? "" : rootLayerName.substr(0, slash + 1);
    }

    std::shared_ptr<Scene> build() {
        auto scene = std::make_shared<Scene>();
        // USD defines one unit as a centimetre when a layer does not say otherwise.
        const double metersPerUnit = layer_.metersPerUnit.value_or(0.01);
        if (!(metersPerUnit > 0) || !std::isfinite(metersPerUnit)) throw Failure{"metersPerUnit must be positive"};
        // The unit and up-axis correction goes into the root prims' own transforms. Descendants
        // inherit it through the node tree, so applying it again below would scale them twice.
        Matrix correction = glm::scale(Matrix(1), glm::dvec3(metersPerUnit));
        // Turning by -90 degrees about X carries (0, 0, 1) to (0, 1, 0), so Z-up content stands
        // upright in a Y-up scene.
        if (layer_.upAxis == "Z") correction = correction * rotationAbout(0, -90);
        for (std::size_t index : layer_.rootPrims) {
            const Prim& prim = layer_.prims[index];
            NodeHandle node = buildPrim(prim, std::string{}, correction);
            if (node) scene->rootNode()->addChildNode(node);
        }
        return scene;
    }

private:
    const Layer& layer_;
    const std::vector<ZipEntry>& entries_;
    std::string layerFolder_;
    // Converted materials by prim path, so meshes bound to the same material share one object.
    std::map<std::string, MaterialHandle> materials_;
    // Decoded images by cleaned package name. A null entry records a texture that was not found or
    // could not be decoded, so it is not tried again.
    std::map<std::string, ImageHandle> textures_;

    // These prims get no node, and buildPrim does not descend into them. Materials and shaders are
    // reached by path when a geometry needs them, and subsets are read by buildMesh from their
    // parent mesh.
    static bool isSkippedType(const std::string& type) {
        static const std::set<std::string> skipped{"Material", "Shader", "NodeGraph", "Skeleton", "SkelAnimation",
                                                   "GeomSubset", "BlendShape", "Camera"};
        return skipped.count(type) != 0;
    }

    // The bound material is passed by value: a prim's own binding replaces the inherited one for
    // itself and its descendants without touching its siblings. Returns null for class prims and
    // skipped types, and callers must test for that.
    NodeHandle buildPrim(const Prim& prim, std::string boundMaterial, const Matrix& parentCorrection) {
        if (prim.specifier == Specifier::classSpec || isSkippedType(prim.typeName)) return nullptr;
        NodeHandle node = SceneNode::make(prim.name);
        applyTransform(*node, parentCorrection * localTransform(prim));
        if (const Property* visibility = prim.property("visibility"); visibility && visibility->value()) {
            node->isHidden = visibility->value()->text() == "invisible";
        }
        if (const Property* binding = prim.property("material:binding"); binding && !binding->targets.empty()) {
            boundMaterial = binding->targets.front();
        }
        if (prim.typeName == "Mesh") {
            buildMesh(prim, boundMaterial, *node);
        } else if (prim.typeName == "Sphere") {
            const Property* radius = prim.property("radius");
            // The radius is 1 when none is authored. Negative, NaN and infinite values fail, while
            // zero is accepted.
            const double r = radius && radius->value() ? radius->value()->number(1) : 1;
            if (!(r >= 0) || !std::isfinite(r)) throw Failure{"bad sphere radius in " + prim.path};
            node->geometry = std::make_shared<SphereGeometry>(static_cast<float>(r));
            node->geometry->setMaterials({materialFor(prim, boundMaterial)});
        } else if (prim.typeName == "Cube") {
            const Property* size = prim.property("size");
            // The size is the full edge length and not half of it, with 2 as the default.
            const double s = size && size->value() ? size->value()->number(2) : 2;
            if (!(s >= 0) || !std::isfinite(s)) throw Failure{"bad cube size in " + prim.path};
            const auto side = static_cast<float>(s);
            node->geometry = std::make_shared<BoxGeometry>(side, side, side, 0.0f);
            node->geometry->setMaterials({materialFor(prim, boundMaterial)});
        }
        for (std::size_t child : prim.children) {
            // Children get an identity correction because their parent node already carries it.
            // Nodes made for mesh subsets were added by buildMesh, so they come before these.
            if (NodeHandle childNode = buildPrim(layer_.prims[child], boundMaterial, Matrix(1))) node->addChildNode(childNode);
        }
        return node;
    }

    // -----------------------------------------------------------------------
    // [SECTION] Meshes
    // -----------------------------------------------------------------------

    static std::vector<std::int64_t> integers(const Prim& prim, const char* name) {
        std::vector<std::int64_t> out;
        const Property* property = prim.property(name);
        const Value* value = property ? property->value() : nullptr;
        if (value == nullptr) return out;
        out.reserve(value->numbers.size());
        for (double v : value->numbers) {
            if (!(v >= 0 && v < 4294967296.0)) throw Failure{std::string(name) + " holds a bad value in " + prim.path};
            out.push_back(static_cast<std::int64_t>(v));
        }
        return out;
    }

    // Checks the topology, resolves normals and uvs, sorts faces into material groups, computes
    // missing normals, and then writes one triangle mesh per group. The later loops index points
    // and corners without bounds checks, so the checks at the top must stay ahead of them.
    void buildMesh(const Prim& prim, const std::string& boundMaterial, SceneNode& node) {
        const Property* pointsProperty = prim.property("points");
        const Value* points = pointsProperty ? pointsProperty->value() : nullptr;
        if (points == nullptr || points->numbers.empty()) return;  // nothing to draw
        if (points->numbers.size() % 3 != 0) throw Failure{"points are not triples in " + prim.path};
        const std::size_t pointCount = points->numbers.size() / 3;
        const auto counts = integers(prim, "faceVertexCounts");
        const auto indices = integers(prim, "faceVertexIndices");
        std::size_t corners = 0;
        for (auto c : counts) corners += static_cast<std::size_t>(c);
        // Both face loops below step through the indices by these counts, and this equality keeps
        // them inside the list.
        if (corners != indices.size()) throw Failure{"face vertex counts do not match the indices in " + prim.path};
        for (auto i : indices) {
            if (static_cast<std::size_t>(i) >= pointCount) throw Failure{"face vertex index out of range in " + prim.path};
        }

        // Normals authored as a primvar take precedence over the plain attribute.
        Primvar normals = findPrimvar(prim, "primvars:normals", 3, "vertex");
        if (!normals.present()) normals = findPrimvar(prim, "normals", 3, "vertex");
        Primvar uvs = findPrimvar(prim, "primvars:st", 2, "faceVarying");
        if (!uvs.present()) {
            // Without the usual "st" name, the first texture-coordinate primvar found is used,
            // whatever it is called.
            for (const auto& [name, property] : prim.properties) {
                if (name.starts_with("primvars:") && property.typeName.starts_with("texCoord2") &&
                    !name.ends_with(":indices")) {
                    uvs = findPrimvar(prim, name, 2, "faceVarying");
                    break;
                }
            }
        }
        const Property* orientation = prim.property("orientation");
        const bool leftHanded = orientation && orientation->value() && orientation->value()->text() == "leftHanded";
        const Property* scheme = prim.property("subdivisionScheme");
        // An absent scheme counts as smooth, because USD meshes are subdivision surfaces by
        // default. The surface is not subdivided here; the scheme only decides between shared
        // point normals and flat face normals.
        const bool smooth = !(scheme && scheme->value() && scheme->value()->text() == "none");

        // Faces bound to a material through a subset are drawn by a child.
        std::vector<std::size_t> faceGroup(counts.size(), 0);
        // Group 0 holds the faces left on the mesh's own material, and each bound subset adds one
        // group. If the first subset lists faces 2 and 3 of four, faceGroup becomes 0, 0, 1, 1.
        std::vector<std::string> groupMaterials{boundMaterial};
        for (std::size_t child : prim.children) {
            const Prim& subset = layer_.prims[child];
            const Property* binding = subset.property("material:binding");
            if (subset.typeName != "GeomSubset" || binding == nullptr || binding->targets.empty()) continue;
            groupMaterials.push_back(binding->targets.front());
            for (auto face : integers(subset, "indices")) {
                // A face named by several subsets goes to the last of them. Face numbers beyond
                // the mesh are ignored.
                if (static_cast<std::size_t>(face) < faceGroup.size()) faceGroup[static_cast<std::size_t>(face)] = groupMaterials.size() - 1;
            }
        }

        // Smooth normals shared by points, when none are authored.
        std::vector<Float3> pointNormals;
        auto pointAt = [&](std::size_t i) {
            return Float3(static_cast<float>(points->numbers[i * 3]), static_cast<float>(points->numbers[i * 3 + 1]),
                          static_cast<float>(points->numbers[i * 3 + 2]));
        };
        std::vector<Float3> faceNormals(counts.size(), Float3(0, 1, 0));
        {
            std::size_t corner = 0;
            // Point normals are filled only when they will be used, so an empty list later means
            // flat shading or authored normals.
            if (!normals.present() && smooth) pointNormals.assign(pointCount, Float3(0));
            for (std::size_t f = 0; f < counts.size(); ++f) {
                const auto c = static_cast<std::size_t>(counts[f]);
                // Newell's method sums over the edges, so it also copes with polygons that are not
                // quite flat. The length is twice the area: a unit square in the XY plane, wound
                // counter-clockwise, gives (0, 0, 2).
                Float3 newell(0);
                for (std::size_t k = 0; k < c; ++k) {
                    const Float3 p = pointAt(static_cast<std::size_t>(indices[corner + k]));
                    const Float3 q = pointAt(static_cast<std::size_t>(indices[corner + (k + 1) % c]));
                    newell += Float3((p.y - q.y) * (p.z + q.z), (p.z - q.z) * (p.x + q.x), (p.x - q.x) * (p.y + q.y));
                }
                // Left-handed faces are wound the other way round, so the normal is turned over
                // here. The triangle order is reversed further down to agree with it.
                if (leftHanded) newell = -newell;
                faceNormals[f] = safeNormalize(newell, Float3(0, 1, 0));
                if (!pointNormals.empty()) {
                    // The sum is added before normalising, so larger faces pull harder on a shared
                    // point's normal.
                    for (std::size_t k = 0; k < c; ++k) pointNormals[static_cast<std::size_t>(indices[corner + k])] += newell;
                }
                corner += c;
            }
        }

        std::vector<TriangleMesh> meshes(groupMaterials.size());
        std::size_t corner = 0;
        for (std::size_t f = 0; f < counts.size(); ++f) {
            const auto c = static_cast<std::size_t>(counts[f]);
            TriangleMesh& mesh = meshes[faceGroup[f]];
            // Faces with fewer than three corners draw nothing, but their corners are still
            // stepped over below so that later faces stay aligned with the indices.
            if (c >= 3) {
                // Each corner becomes a vertex of its own, even where faces share a point, so
                // normals and uvs may differ from face to face. Positions, normals and uvs must be
                // pushed in step, since fillTangents reads them by the same index.
                const auto base = static_cast<std::uint32_t>(mesh.positions.size());
                for (std::size_t k = 0; k < c; ++k) {
                    const auto point = static_cast<std::size_t>(indices[corner + k]);
                    mesh.positions.push_back(pointAt(point));
                    // Starts with the face normal, which stays in place if the authored or
                    // smoothed normal is missing or too short to normalise.
                    Float3 n = faceNormals[f];
                    if (normals.present()) {
                        if (auto e = primvarElement(normals, f, corner + k, point)) {
                            const double* v = normals.element(*e);
                            n = safeNormalize(Float3(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])), n);
                        }
                    } else if (!pointNormals.empty()) {
                        n = safeNormalize(pointNormals[point], n);
                    }
                    mesh.normals.push_back(n);
                    if (uvs.present()) {
                        // A corner without uv data still gets a zero uv, because fillTangents uses
                        // the uvs only if there is one for each position.
                        Float2 uv(0);
                        if (auto e = primvarElement(uvs, f, corner + k, point)) {
                            const double* v = uvs.element(*e);
                            // USD measures v from the bottom of the image while image rows start
                            // at the top, so 0.25 becomes 0.75.
                            uv = Float2(static_cast<float>(v[0]), 1.0f - static_cast<float>(v[1]));
                        }
                        mesh.uvs.push_back(uv);
                    }
                }
                // Splits the polygon into a fan around its first corner. A quad starting at vertex
                // 8 gives 8, 9, 10 and 8, 10, 11; when left-handed, it gives 8, 10, 9 and 8, 11,
                // 10.
                for (std::uint32_t k = 1; k + 1 < c; ++k) {
                    if (leftHanded) {
                        mesh.indices.insert(mesh.indices.end(), {base, base + k + 1, base + k});
                    } else {
                        mesh.indices.insert(mesh.indices.end(), {base, base + k, base + k + 1});
                    }
                }
            }
            corner += c;
        }

        for (std::size_t group = 0; group < meshes.size(); ++group) {
            TriangleMesh& mesh = meshes[group];
            if (mesh.indices.empty()) continue;
            // Must run before the mesh is moved into its geometry on the next line.
            fillTangents(mesh);
            auto geometry = std::make_shared<TriangleMeshGeometry>(std::move(mesh));
            geometry->setMaterials({materialFor(prim, groupMaterials[group])});
            // The first group with triangles becomes the node's own geometry and the rest become
            // child nodes. If the subsets cover all faces, group 0 is empty and group 1 takes its
            // place.
            if (!node.geometry) {
                node.geometry = geometry;
                continue;
            }
            NodeHandle part = SceneNode::make(node.name + "_subset" + std::to_string(group));
            part->geometry = geometry;
            node.addChildNode(part);
        }
    }

    // -----------------------------------------------------------------------
    // [SECTION] Materials and textures
    // -----------------------------------------------------------------------

    static Float4 displayColor(const Prim& prim) {
        const Property* property = prim.property("primvars:displayColor");
        const Value* value = property ? property->value() : nullptr;
        Float4 color(0.5f, 0.5f, 0.5f, 1);
        if (value && value->numbers.size() >= 3) {
            color = Float4(static_cast<float>(value->numbers[0]), static_cast<float>(value->numbers[1]),
                           static_cast<float>(value->numbers[2]), 1);
        }
        const Property* opacity = prim.property("primvars:displayOpacity");
        if (opacity && opacity->value() && !opacity->value()->numbers.empty()) color.a = static_cast<float>(opacity->value()->numbers[0]);
        return color;
    }

    MaterialHandle materialFor(const Prim& gprim, const std::string& materialPath) {
        if (!materialPath.empty()) {
            // Only successful conversions are cached. The display-colour material built below
            // depends on the geometry prim, so it is made afresh each time and never stored under
            // the path.
            if (auto found = materials_.find(materialPath); found != materials_.end()) return found->second;
            if (const Prim* material = layer_.findPrim(materialPath); material && material->typeName == "Material") {
                if (const Prim* surface = previewSurfaceOf(*material)) {
                    MaterialHandle converted = convertPreviewSurface(*material, *surface);
                    materials_[materialPath] = converted;
                    return converted;
                }
            }
        }
        // Reached when nothing is bound, or when the binding does not lead to a material with a
        // preview surface.
        auto material = makeMaterial(LightingModel::physicallyBased);
        material->name = gprim.name;
        material->diffuse.setColor(displayColor(gprim));
        material->roughness.setNumber(0.5f);
        return material;
    }

    // Follows the material's surface outputs first. If neither leads straight to a preview
    // surface, a direct child shader of that kind is taken instead.
    const Prim* previewSurfaceOf(const Prim& material) const {
        for (const char* output : {"outputs:surface", "outputs:preview:surface"}) {
            if (const Property* surface = material.property(output); surface && !surface->targets.empty()) {
                // The connection names a property, such as "/Looks/Red/Surface.outputs:surface",
                // and only its prim part identifies the shader.
                const Prim* shader = layer_.findPrim(splitPropertyPath(surface->targets.front()).first);
                if (shader && shaderId(*shader) == "UsdPreviewSurface") return shader;
            }
        }
        for (std::size_t child : material.children) {
            if (shaderId(layer_.prims[child]) == "UsdPreviewSurface") return &layer_.prims[child];
        }
        return nullptr;
    }

    // A missing id gives an empty string, which matches none of the shader kinds compared against.
    static std::string shaderId(const Prim& shader) {
        const Property* id = shader.property("info:id");
        return id && id->value() ? id->value()->text() : std::string{};
    }

    // An input's source: its own value, or the property it connects to,
    // followed through interface inputs of materials and node graphs.
    struct InputSource {
        // At most one of value and texture is set. Both stay null when the input is absent or its
        // connection leads nowhere, and the caller then applies its default. The pointers refer
        // into the layer.
        const Value* value = nullptr;
        const Prim* texture = nullptr;
        std::string textureOutput;
    };

    // A connection takes precedence over a value on the same property. If a shader's roughness
    // connects to a material input holding 0.3, the first step moves to that input and the second
    // returns 0.3.
    InputSource resolveInput(const Prim& shader, const std::string& input) const {
        InputSource source;
        const Prim* prim = &shader;
        std::string name = input;
        // The step limit ends connections that loop back on themselves; such an input comes out as
        // absent.
        for (int hop = 0; hop < 8; ++hop) {
            const Property* property = prim->property(name);
            if (property == nullptr) return source;
            if (property->targets.empty()) {
                source.value = property->value();
                return source;
            }
            auto [targetPrim, targetProperty] = splitPropertyPath(property->targets.front());
            const Prim* next = layer_.findPrim(targetPrim);
            if (next == nullptr) return source;
            // A texture ends the search. The name of the connected output is kept because it tells
            // which channel the input wants.
            if (shaderId(*next) == "UsdUVTexture") {
                source.texture = next;
                source.textureOutput = targetProperty;
                return source;
            }
            prim = next;
            name = targetProperty;
        }
        return source;
    }

    ImageHandle textureImage(const Prim& texture) {
        const Property* file = texture.property("inputs:file");
        const Value* value = file ? file->value() : nullptr;
        if (value == nullptr || value->texts.empty()) return nullptr;
        std::string asset = value->texts.front();
        // "package.usdz[inner/path.png]" names a file inside the package.
        if (const auto open = asset.rfind('['); open != std::string::npos && asset.ends_with("]")) {
            asset = asset.substr(open + 1, asset.size() - open - 2);
        }
        // A leading slash means the package root; other paths start at the root layer's folder.
        std::string resolved = asset.starts_with("/") ? asset.substr(1) : layerFolder_ + asset;
        // Collapse "./" and "dir/../" so the name matches an archive entry.
        std::vector<std::string> parts;
        std::size_t at = 0;
        // The loop runs up to and including the end so that the last part, which has no slash
        // after it, is handled too. "a/b/../c.png" ends as "a/c.png".
        while (at <= resolved.size()) {
            const auto slash = std::min(resolved.find('/', at), resolved.size());
            const std::string part = resolved.substr(at, slash - at);
            if (part == "..") {
                // A ".." with nothing left to remove is dropped, so a path cannot climb above the
                // package root.
                if (!parts.empty()) parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            at = slash + 1;
        }
        std::string name;
        for (const auto& part : parts) name += (name.empty() ? "" : "/") + part;
        // Looking up the cleaned name lets different spellings of one path share a single decoded
        // image.
        if (auto found = textures_.find(name); found != textures_.end()) return found->second;
        ImageHandle image;
        for (const ZipEntry& entry : entries_) {
            if (entry.name != name) continue;
            // A failed decode leaves the image null, and the slot then falls back to a plain value
            // instead of failing the model.
            if (auto decoded = decodeImage(entry.data, kMaxTextureSide)) image = std::make_shared<RgbaImage>(std::move(*decoded));
            break;
        }
        textures_[name] = image;
        return image;
    }

    static Float4 fourNumbers(const Prim& prim, const char* name, Float4 fallback) {
        const Property* property = prim.property(name);
        const Value* value = property ? property->value() : nullptr;
        if (value == nullptr) return fallback;
        // A value with fewer than four numbers replaces only the leading components; the rest keep
        // the fallback.
        for (std::size_t i = 0; i < 4 && i < value->numbers.size(); ++i) fallback[static_cast<int>(i)] = static_cast<float>(value->numbers[i]);
        return fallback;
    }

    // A texture with its scale and bias applied, as the slot wants it:
    // `channel` picks one channel into grey (-1 keeps colour); `asNormal`
    // re-encodes the result as a standard tangent-space normal map.
    ImageHandle slotImage(const InputSource& source, int channel, bool asNormal) {
        // Decoded once and shared through the cache, so other slots may hold this same image.
        ImageHandle image = textureImage(*source.texture);
        if (!image) return nullptr;
        const Float4 scale = fourNumbers(*source.texture, "inputs:scale", Float4(1));
        const Float4 bias = fourNumbers(*source.texture, "inputs:bias", Float4(0));
        // Normal maps only use the colour channels; alpha is left as it is.
        const bool standardNormal = glm::all(glm::epsilonEqual(Float3(scale), Float3(2), 1e-4f)) &&
                                    glm::all(glm::epsilonEqual(Float3(bias), Float3(-1), 1e-4f));
        const bool identity = scale == Float4(1) && bias == Float4(0);
        // Returns the shared image itself when the slot can use its pixels unchanged. Picking a
        // channel always needs a new image.
        if (channel < 0 && (asNormal ? standardNormal : identity)) return image;
        // Works on a copy, because writing to the cached image would change it for the other slots
        // using it.
        auto out = std::make_shared<RgbaImage>(*image);
        for (std::size_t i = 0; i + 3 < out->rgba.size(); i += 4) {
            Float4 texel;
            for (int c = 0; c < 4; ++c) texel[c] = out->rgba[i + static_cast<std::size_t>(c)] / 255.0f * scale[c] + bias[c];
            // Maps -1 to 1 back to 0 to 1 for storage. With green scale -2 and bias 1, a stored
            // 255 becomes -1 and is written as 0, which flips that axis. Alpha comes from the
            // original pixel.
            if (asNormal) texel = Float4(Float3(texel) * 0.5f + 0.5f, out->rgba[i + 3] / 255.0f);
            if (channel >= 0) texel = Float4(Float3(texel[channel]), 1);
            for (int c = 0; c < 4; ++c) {
                // NaN from a hostile scale or bias must not reach the cast.
                const float level = texel[c] >= 0 ? std::min(texel[c], 1.0f) : 0.0f;
                // Adding a half rounds to the nearest step: 0.5 becomes 128. The clamp above keeps
                // the result within a byte.
                out->rgba[i + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(level * 255.0f + 0.5f);
            }
        }
        return out;
    }

    // Outputs other than the four single channels, such as "outputs:rgb", are read from red.
    static int channelOf(const std::string& output) {
        if (output == "outputs:r") return 0;
        if (output == "outputs:g") return 1;
        if (output == "outputs:b") return 2;
        if (output == "outputs:a") return 3;
        return 0;
    }

    // Each input is resolved to a texture or a value. A texture that cannot be loaded counts as no
    // value, so the default applies. The defaults used here, such as 0.18 grey and roughness 0.5,
    // are those of UsdPreviewSurface.
    MaterialHandle convertPreviewSurface(const Prim& materialPrim, const Prim& shader) {
        auto material = makeMaterial(LightingModel::physicallyBased);
        material->name = materialPrim.name;
        auto color3 = [](const Value* value, Float3 fallback) {
            if (value == nullptr || value->numbers.size() < 3) return fallback;
            return Float3(static_cast<float>(value->numbers[0]), static_cast<float>(value->numbers[1]),
                          static_cast<float>(value->numbers[2]));
        };
        auto number = [](const Value* value, float fallback) {
            return value && !value->numbers.empty() ? static_cast<float>(value->numbers[0]) : fallback;
        };

        const InputSource opacity = resolveInput(shader, "inputs:opacity");
        // Opacity travels in the alpha of the plain diffuse colour, so it is clamped to the range
        // 0 to 1 first.
        const float opacityValue = std::clamp(number(opacity.value, 1.0f), 0.0f, 1.0f);
        const InputSource diffuse = resolveInput(shader, "inputs:diffuseColor");
        ImageHandle diffuseImage = diffuse.texture ? slotImage(diffuse, -1, false) : nullptr;
        if (diffuseImage) {
            material->diffuse.setImage(diffuseImage);
        } else {
            material->diffuse.setColor(Float4(color3(diffuse.value, Float3(0.18f)), opacityValue));
        }

        const InputSource roughness = resolveInput(shader, "inputs:roughness");
        // Roughness and metallic often share one packed image, in different channels. Each slot
        // gets its own grey copy, while the file is decoded only once.
        ImageHandle roughnessImage = roughness.texture ? slotImage(roughness, channelOf(roughness.textureOutput), false) : nullptr;
        if (roughnessImage) {
            material->roughness.setImage(roughnessImage);
        } else {
            material->roughness.setNumber(number(roughness.value, 0.5f));
        }

        const InputSource metallic = resolveInput(shader, "inputs:metallic");
        ImageHandle metallicImage = metallic.texture ? slotImage(metallic, channelOf(metallic.textureOutput), false) : nullptr;
        if (metallicImage) {
            material->metalness.setImage(metallicImage);
        } else {
            material->metalness.setNumber(number(metallic.value, 0.0f));
        }

        const InputSource normal = resolveInput(shader, "inputs:normal");
        // There is no plain-value fallback here: without a usable texture the slot stays as
        // makeMaterial left it.
        if (ImageHandle normalImage = normal.texture ? slotImage(normal, -1, true) : nullptr) {
            material->normal.setImage(normalImage);
        }

        const InputSource emissive = resolveInput(shader, "inputs:emissiveColor");
        ImageHandle emissiveImage = emissive.texture ? slotImage(emissive, -1, false) : nullptr;
        if (emissiveImage) {
            material->emission.setImage(emissiveImage);
        } else {
            material->emission.setColor(Float4(color3(emissive.value, Float3(0)), 1));
        }
        return material;
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Entry point
// ---------------------------------------------------------------------------

std::shared_ptr<Scene> buildSceneFromLayer(const Layer& layer, const std::vector<ZipEntry>& entries,
                                           const std::string& rootLayerName, std::string* error) {
    // Returns a complete scene or null. On failure the message is written if the caller passed a
    // place for it; on success that string is left untouched.
    try {
        return StageBuilder(layer, entries, rootLayerName).build();
    } catch (const Failure& failure) {
        if (error) *error = failure.message;
    } catch (const std::bad_alloc&) {
        if (error) *error = "model is too large";
    }
    return nullptr;
}

}  // namespace orvane::platform::usd
