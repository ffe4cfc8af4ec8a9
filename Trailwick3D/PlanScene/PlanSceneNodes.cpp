/*
 * Mirrors the plan session into scene nodes, redrawing when the session's revision differs from
 * the one last drawn. An update first settles the view flags and the body, then matches parts to
 * models or boxes, then refreshes the outline, floor marks, wiring and ghost. Parts that have a
 * model only leave their centre, turn and flags in its slot; placeModels turns those into
 * transforms and tints, so it has to run last. Boxes and wiring bars are pooled: the pools grow
 * when needed, and spare nodes are hidden rather than removed. Leaving plan mode sends the models
 * home and gives their materials their own multiply values back.
 */
#include "Trailwick3D/PlanScene/PlanSceneNodes.h"

// Index
// [SECTION] Materials
// [SECTION] Set-up and plan mode off
// [SECTION] Parts and their models
// [SECTION] Outline, floor marks, wiring, ghost
// [SECTION] The van's body

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "Trailwick3D/Plan/DefaultPlan.h"
#include "Trailwick3D/Plan/PlanResources.h"
#include "Trailwick3D/PlanScene/PlanSceneFrame.h"
#include "Trailwick3D/PlanScene/PlanVanBody.h"

namespace trailwick::plan_scene {

using orvane::Float3;
using orvane::Float4;
using orvane::platform::BoxGeometry;
using orvane::platform::LightingModel;
using orvane::platform::makeMaterial;
using orvane::platform::MaterialHandle;
using orvane::platform::NodeHandle;
using orvane::platform::SceneNode;
using orvane::platform::SphereGeometry;
using plan::PartCategory;
using plan::PlanSession;
using plan::Vec3;

namespace {

constexpr float kOutlineThicknessM = 0.018f;
constexpr float kWireThicknessM = 0.016f;
constexpr float kAxleLineWidthM = 0.05f;
// Marks on the floor stand this far above it, so the floor never shows through.
constexpr float kAboveFloorM = 0.006f;
constexpr float kQuarterTurnRad = std::numbers::pi_v<float> / 2;
// What a model's lit colour is multiplied by while its part is flagged.
constexpr Float4 kModelRedTint{1.0f, 0.28f, 0.22f, 1};

// ============================================================================
// [SECTION] Materials
// ============================================================================

MaterialHandle pbr(Float4 colour, float roughness, Float4 emission = {0, 0, 0, 1}, float glow = 0) {
    auto m = makeMaterial(LightingModel::physicallyBased);
    m->diffuse.setColor(colour);
    m->roughness.setNumber(roughness);
    m->emission.setColor(emission);
    m->emission.intensity = glow;
    return m;
}

// A quarter of the smallest side, with sides counted as 0.12 m at most: a part 0.04 m thick gets
// 0.01 m, and a 0.6 m cube gets the 0.03 m maximum.
float chamferFor(Vec3 size) { return static_cast<float>(std::min({size.x, size.y, size.z, 0.12}) * 0.25); }

/// Sets a box geometry's size only when it changed: a new size is a new mesh.
void sizeBox(BoxGeometry& box, Float3 size, float chamfer) {
    if (box.width() != size.x || box.height() != size.y || box.length() != size.z || box.chamferRadius() != chamfer) {
        box.setSize(size.x, size.y, size.z, chamfer);
    }
}

Float3 rotateQuarterTurns(Float3 v, int quarterTurns) {
    // About the scene's y, as a node's eulerAngles.y turns it.
    const float a = kQuarterTurnRad * static_cast<float>(quarterTurns);
    const float c = std::cos(a), s = std::sin(a);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

Float3 meanOf(const std::vector<Vec3>& points) {
    Vec3 sum;
    for (const Vec3& p : points) {
        sum.x += p.x;
        sum.y += p.y;
        sum.z += p.z;
    }
    // The divisor of 1 keeps an empty list from dividing by zero.
    const double n = points.empty() ? 1.0 : static_cast<double>(points.size());
    return toScene({sum.x / n, sum.y / n, sum.z / n});
}

constexpr const char* kSolarPanelId = "solar-200w";

}  // namespace

// The return after the switch covers a value that matches no case.
Float4 PlanSceneNodes::categoryColour(PartCategory category) {
    switch (category) {
        case PartCategory::sleeping: return {0.55f, 0.42f, 0.78f, 1};
        case PartCategory::galley: return {0.78f, 0.56f, 0.32f, 1};
        case PartCategory::fridge: return {0.86f, 0.9f, 0.94f, 1};
        case PartCategory::water: return {0.16f, 0.6f, 0.9f, 1};
        case PartCategory::electrical: return {0.96f, 0.76f, 0.16f, 1};
        case PartCategory::climate: return {0.9f, 0.46f, 0.28f, 1};
        case PartCategory::seating: return {0.36f, 0.66f, 0.46f, 1};
        case PartCategory::storage: return {0.62f, 0.6f, 0.56f, 1};
        case PartCategory::outside: return {0.36f, 0.4f, 0.46f, 1};
        case PartCategory::crew: return {0.94f, 0.7f, 0.6f, 1};
    }
    return {0.7f, 0.7f, 0.7f, 1};
}

// The small tolerance keeps a run exactly at its limit amber when rounding puts it a hair over 1.
// A share of exactly 0.75 is still green.
Float4 PlanSceneNodes::dropColour(double dropShare) {
    if (dropShare > 1 + 1e-9) return {0.92f, 0.2f, 0.16f, 1};
    if (dropShare > 0.75) return {0.98f, 0.66f, 0.12f, 1};
    return {0.22f, 0.8f, 0.36f, 1};
}

// ============================================================================
// [SECTION] Set-up and plan mode off
// ============================================================================

PlanSceneNodes::PlanSceneNodes(Models models, Marks marks) : shell_(std::move(models.shell)), marks_(marks) {
    // updateParts indexes this list by the category's numeric value, so the order of the cases has
    // to match those values.
    for (const PartCategory category : orvane::allCases<PartCategory>()) {
        categoryMaterials_.push_back(pbr(categoryColour(category), 0.62f));
    }
    redMaterial_ = pbr({0.9f, 0.16f, 0.12f, 1}, 0.5f, {0.6f, 0.05f, 0.02f, 1}, 0.35f);
    outlineMaterial_ = pbr({1, 0.95f, 0.55f, 1}, 0.4f, {1, 0.9f, 0.45f, 1}, 0.9f);
    ghostMaterial_ = pbr({0.55f, 0.8f, 1, 0.4f}, 0.4f, {0.3f, 0.55f, 0.9f, 1}, 0.4f);
    axleMaterial_ = pbr({0.95f, 0.95f, 0.95f, 1}, 0.5f, {0.8f, 0.8f, 0.8f, 1}, 0.35f);
    gravityMaterial_ = pbr({0.98f, 0.45f, 0.1f, 1}, 0.4f, {0.9f, 0.35f, 0.05f, 1}, 0.6f);
    for (int band = 0; band < 3; ++band) {
        // One sample share from inside each of dropColour's ranges: 0.5 is green, 0.9 amber and
        // 1.5 red. updateWiring picks from these by the same band number.
        const double share = band == 0 ? 0.5 : band == 1 ? 0.9 : 1.5;
        const Float4 c = dropColour(share);
        dropMaterials_[band] = pbr(c, 0.45f, c, 0.45f);
    }

    // Records the model's position, angles and hidden flag before anything moves it, as the state
    // to go back to. A missing model, or one without default placements, gets no slot, so its
    // parts are drawn as boxes.
    auto addModel = [this](NodeHandle node, const char* partId, std::vector<Vec3> homes) {
        if (!node || homes.empty()) return;
        ModelSlot slot{node, partId, node->position, node->eulerAngles, meanOf(homes), node->isHidden};
        // A model keeps its own materials; a red one is tinted through them.
        node->forEachInSubtree([&slot](const NodeHandle& n) {
            if (!n->geometry) return;
            for (const MaterialHandle& m : n->geometry->materials()) {
                // Geometries can share a material; it is kept once, with the multiply value it had
                // before any tint.
                const bool seen = std::any_of(slot.materials.begin(), slot.materials.end(),
                                              [&m](const auto& kept) { return kept.first == m; });
                if (m && !seen) slot.materials.emplace_back(m, m->multiply);
            }
        });
        models_.push_back(std::move(slot));
    };
    addModel(std::move(models.galley), "galley-run-1200", plan::defaultPlacements("galley-run-1200"));
    addModel(std::move(models.bed), "murphy-bed-hydraulic", plan::defaultPlacements("murphy-bed-hydraulic"));
    addModel(std::move(models.freshTank), "fresh-tank-45gal", plan::defaultPlacements("fresh-tank-45gal"));
    addModel(std::move(models.solarRack), kSolarPanelId, plan::defaultPlacements(kSolarPanelId));
    if (shell_) shellHomeHidden_ = shell_->isHidden;

    for (const NodeHandle& group : {parts_, outline_, floorMarks_, wiring_, ghost_}) root_->addChildNode(group);
    // Twelve bars for the twelve edges of a box; updateOutline takes them by position.
    for (int i = 0; i < 12; ++i) outline_->addChildNode(makeBar(outlineMaterial_));
    ghost_->geometry = std::make_shared<BoxGeometry>(0.1f, 0.1f, 0.1f, 0.01f);
    ghost_->geometry->setMaterials({ghostMaterial_});
    // The axle lines, then the centre of gravity's disc.
    floorMarks_->addChildNode(makeBar(axleMaterial_));
    // updateFloorMarks finds these children by index: 0 is the front axle, 1 the rear axle and 2
    // the disc.
    floorMarks_->addChildNode(makeBar(axleMaterial_));
    NodeHandle gravity = SceneNode::make("centre of gravity");
    gravity->geometry = std::make_shared<SphereGeometry>(0.1f);
    gravity->geometry->setMaterials({gravityMaterial_});
    // Squashes the sphere into a disc reaching 8 mm above and below its centre.
    gravity->scale = {1, 0.08f, 1};
    floorMarks_->addChildNode(gravity);
    // Has to come after the models are gathered, since it resets their slots and puts them home.
    showNothing();
}

// Defined here because the header only declares PlanVanBody, and destroying body_ needs the
// complete type.
PlanSceneNodes::~PlanSceneNodes() = default;

void PlanSceneNodes::showNothing() {
    root_->isHidden = true;
    for (ModelSlot& slot : models_) slot.placed = false;
    if (shell_) shell_->isHidden = shellHomeHidden_;
    if (body_) body_->root()->isHidden = true;
    // Cleared before placeModels, which reads it to decide between the home places and the plan's.
    shown_ = false;
    placeModels();
}

bool PlanSceneNodes::update(const PlanSession* session) {
    const bool on = session && session->planMode();
    if (!on) {
        // True once on the way out of plan mode; further calls with the mode off find both cleared
        // and return false.
        const bool changed = shown_ || drawnRevision_.has_value();
        if (shown_) showNothing();
        // Forgetting the revision makes the next entry into plan mode redraw even if the session's
        // revision is still the same.
        drawnRevision_.reset();
        return changed;
    }
    // The revision is the sole test, so a change of plan, selection or view shows up only if it
    // moves the revision on.
    if (drawnRevision_ == session->revision()) return false;
    drawnRevision_ = session->revision();
    shown_ = true;
    // Set before the body and the parts are updated, because both choose what to hide by it.
    seenFromAbove_ = session->topView();
    root_->isHidden = false;
    updateBody(session->plan());
    updateParts(*session);
    updateOutline(*session);
    updateFloorMarks(*session);
    updateWiring(*session);
    updateGhost(*session);
    // Comes after the updates because updateOutline and updateGhost set their groups' hidden flags
    // themselves and would show them again.
    if (marks_ == Marks::leftOut) {
        for (const NodeHandle& group : {outline_, floorMarks_, wiring_, ghost_}) group->isHidden = true;
    }
    placeModels();
    return true;
}

// ============================================================================
// [SECTION] Parts and their models
// ============================================================================

PlanSceneNodes::ModelSlot* PlanSceneNodes::modelFor(const plan::BuildPlan& plan, std::size_t index) {
    const std::string& id = plan.parts[index].partId;
    for (ModelSlot& slot : models_) {
        if (id != slot.partId) continue;
        // Panels all share one slot, which updateParts places at their mean.
        if (id == kSolarPanelId) return &slot;  // the rack stands for every panel
        // Any other model stands for the first part of its kind.
        for (std::size_t j = 0; j < index; ++j) {
            // With two fresh tanks in the plan, the one at the lower index gets the model and the
            // other gets null, so it is drawn as a box.
            if (plan.parts[j].partId == id) return nullptr;
        }
        return &slot;
    }
    return nullptr;
}

void PlanSceneNodes::updateParts(const PlanSession& session) {
    const plan::BuildPlan& plan = session.plan();
    const std::size_t n = plan.parts.size();
    // Sized to the parts even when the marks are left out, because the loops below read a flag for
    // each part.
    red_.assign(n, false);
    for (const plan::PlanWarning& w : session.figures().warnings) {
        if (marks_ == Marks::leftOut) break;
        using plan::WarningKind;
        if (w.kind != WarningKind::overlap && w.kind != WarningKind::outsideZone && w.kind != WarningKind::blocksDoor) {
            continue;
        }
        for (const int part : {w.partA, w.partB}) {
            // A warning's part index below 0 or past the last part flags nothing.
            if (part >= 0 && static_cast<std::size_t>(part) < n) red_[static_cast<std::size_t>(part)] = true;
        }
    }

    // There is a box node for each index, even where a model stands in, so partNodes_ and the
    // plan's parts share their indices. The pool never shrinks.
    while (partNodes_.size() < n) {
        NodeHandle node = SceneNode::make("plan part");
        node->geometry = std::make_shared<BoxGeometry>(0.1f, 0.1f, 0.1f, 0.01f);
        parts_->addChildNode(node);
        partNodes_.push_back(node);
    }
    for (std::size_t i = n; i < partNodes_.size(); ++i) {
        partNodes_[i]->isHidden = true;
    }

    struct Gathered {
        Vec3 sum;
        int count = 0;
        int quarterTurns = 0;
        bool hidden = false;
        bool red = false;
    };
    // One running total for each model slot, since several parts can add to the same one.
    std::vector<Gathered> gathered(models_.size());
    partModel_.assign(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        const plan::PlacedPart& part = plan.parts[i];
        const Vec3 size = part.placedSizeM();
        const Float3 centre = toScene(part.positionM);
        const Float3 sceneSize = sizeToScene(size);
        NodeHandle& node = partNodes_[i];
        // From above, the roof's parts would cover the cargo area.
        const bool leftOut = seenFromAbove_ && part.spec.zone == plan::Zone::roof;
        if (ModelSlot* slot = modelFor(plan, i)) {
            // The slot points into models_, so the subtraction gives its index, which also finds
            // its entry in gathered.
            const auto m = static_cast<std::size_t>(slot - models_.data());
            partModel_[i] = static_cast<int>(m);
            Gathered& g = gathered[m];
            // The group takes the turn of its first part; turns of later parts are not looked at.
            if (g.count == 0) g.quarterTurns = part.quarterTurns;
            g.sum.x += part.positionM.x;
            g.sum.y += part.positionM.y;
            g.sum.z += part.positionM.z;
            ++g.count;
            // One left-out or flagged part is enough to hide or tint the whole model.
            if (leftOut) g.hidden = true;
            if (red_[i]) g.red = true;
            node->isHidden = true;
            continue;
        }
        node->isHidden = leftOut;
        node->position = centre;
        // The cast holds because these nodes are made above with a BoxGeometry.
        sizeBox(static_cast<BoxGeometry&>(*node->geometry), sceneSize, chamferFor(size));
        const auto category = static_cast<std::size_t>(part.spec.category);
        // The red flag wins over the category. The index is capped at the last material, so an
        // unexpected category value cannot read past the list.
        const MaterialHandle& material =
            red_[i] ? redMaterial_ : categoryMaterials_[std::min(category, categoryMaterials_.size() - 1)];
        if (node->geometry->firstMaterial() != material) node->geometry->setMaterials({material});
    }
    for (std::size_t m = 0; m < models_.size(); ++m) {
        ModelSlot& slot = models_[m];
        const Gathered& g = gathered[m];
        slot.placed = g.count > 0;
        slot.leftOut = g.hidden;
        slot.red = g.red;
        // A model with no part left keeps its old centre and turn; placeModels hides it without
        // reading them.
        if (!slot.placed) continue;
        const double k = 1.0 / g.count;
        // Two panels at plan x 1.0 and 2.0 put the model's centre at 1.5.
        slot.centre = toScene({g.sum.x * k, g.sum.y * k, g.sum.z * k});
        slot.quarterTurns = g.quarterTurns;
    }
}

// Works from the slots alone and computes from the home values each time, so repeated calls do not
// add up. It is const because it changes the nodes and materials behind the handles, not the
// slots.
void PlanSceneNodes::placeModels() const {
    for (const ModelSlot& slot : models_) {
        const bool red = shown_ && slot.placed && slot.red;
        for (const auto& [material, own] : slot.materials) {
            if (red) {
                material->multiply.setColor(kModelRedTint);
            } else if (!(material->multiply == own)) {
                // Written only when it differs, so an untinted material is left alone on repeated
                // calls.
                material->multiply = own;
            }
        }
        if (!shown_) {
            slot.node->position = slot.homePosition;
            // Only the y angle is restored, as only that one is ever set here; x and z keep
            // whatever the scene gives them.
            slot.node->eulerAngles.y = slot.homeEuler.y;
            slot.node->isHidden = slot.homeHidden;
            continue;
        }
        // A model the scene had hidden from the start stays hidden in plan mode too.
        slot.node->isHidden = !slot.placed || slot.leftOut || slot.homeHidden;
        if (!slot.placed) continue;
        // Turned about the part's centre, as the part is.
        slot.node->position = slot.centre + rotateQuarterTurns(slot.homePosition - slot.homeCentre, slot.quarterTurns);
        slot.node->eulerAngles.y = slot.homeEuler.y + kQuarterTurnRad * static_cast<float>(slot.quarterTurns);
    }
}

NodeHandle PlanSceneNodes::partNode(std::size_t index) const {
    // Checked against partModel_, which matches the last drawn plan, and not against partNodes_,
    // which may hold hidden spares.
    if (index >= partModel_.size()) return nullptr;
    if (partModel_[index] >= 0) return models_[static_cast<std::size_t>(partModel_[index])].node;
    return partNodes_[index];
}

bool PlanSceneNodes::isTintedRed(std::size_t index) const { return index < red_.size() && red_[index]; }

// ============================================================================
// [SECTION] Outline, floor marks, wiring, ghost
// ============================================================================

NodeHandle PlanSceneNodes::makeBar(const MaterialHandle& material) const {
    NodeHandle bar = SceneNode::make("plan bar");
    // One unit cube for every bar, each its own material list: the bar's
    // size is its node's scale, so moving or resizing one makes no mesh.
    auto geometry = std::make_shared<BoxGeometry>(1.0f, 1.0f, 1.0f, 0.0f);
    geometry->setMaterials({material});
    bar->geometry = std::move(geometry);
    return bar;
}

void PlanSceneNodes::placeBar(const NodeHandle& bar, Float3 a, Float3 b, float thickness) const {
    bar->isHidden = false;
    bar->position = (a + b) * 0.5f;
    const Float3 d = glm::abs(b - a);
    // The absolute difference lets the ends come in either order, and the thickness fills the axes
    // where they agree. A 2 m bar along x that is 0.018 thick gets the scale (2, 0.018, 0.018).
    // Ends that differ along two axes would give a slab.
    bar->scale = {std::max(d.x, thickness), std::max(d.y, thickness), std::max(d.z, thickness)};
}

void PlanSceneNodes::updateOutline(const PlanSession& session) {
    const plan::PlacedPart* part = session.selectedPart();
    outline_->isHidden = part == nullptr;
    if (!part) return;
    // Half a bar's thickness is added on each side, so the bars' inner faces lie on the part's
    // faces instead of cutting into them.
    const Float3 half = sizeToScene(part->placedSizeM()) * 0.5f + Float3(kOutlineThicknessM * 0.5f);
    const Float3 c = toScene(part->positionM);
    const Float3 lo = c - half, hi = c + half;
    const auto& bars = outline_->childNodes();
    std::size_t k = 0;
    // Four edges along each axis.
    for (int axis = 0; axis < 3; ++axis) {
        // The other two axes: for axis 1, u is 2 and v is 0. Bit 0 of corner picks the side along
        // u and bit 1 the side along v, so corner 2 is low in u and high in v.
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (int corner = 0; corner < 4; ++corner) {
            Float3 a, b;
            a[axis] = lo[axis];
            b[axis] = hi[axis];
            a[u] = b[u] = (corner & 1) ? hi[u] : lo[u];
            a[v] = b[v] = (corner & 2) ? hi[v] : lo[v];
            placeBar(bars[k++], a, b, kOutlineThicknessM);
        }
    }
}

void PlanSceneNodes::updateFloorMarks(const PlanSession& session) {
    const plan::BuildPlan& plan = session.plan();
    const plan::VanProfile& van = plan.profile;
    const auto& marks = floorMarks_->childNodes();
    const double z = kAboveFloorM;
    // The front axle lies at plan x 0 and the rear one a wheelbase behind it. Each line is as long
    // as its track and centred on y 0.
    placeBar(marks[0], toScene({0, -van.frontTrackM / 2, z}), toScene({0, van.frontTrackM / 2, z}), kAxleLineWidthM);
    placeBar(marks[1], toScene({van.wheelbaseM, -van.rearTrackM / 2, z}),
             toScene({van.wheelbaseM, van.rearTrackM / 2, z}), kAxleLineWidthM);
    // placeBar sets the whole scale, with the line's width as its height too, so the flattening
    // has to follow it. Centred 6 mm up, a 4 mm line spans 4 to 8 mm above the floor.
    marks[0]->scale.y = marks[1]->scale.y = 0.004f;
    const Vec3 cg = session.figures().centreOfGravityM;
    // The centre of gravity's own height is dropped: the disc marks the point on the floor below
    // it.
    marks[2]->position = toScene({cg.x, cg.y, z});
}

void PlanSceneNodes::updateWiring(const PlanSession& session) {
    const plan::BuildPlan& plan = session.plan();
    const plan::WiringFigures& w = session.figures().wiring;
    // A circuit skipped below keeps an empty entry, which wiringColour returns as no colour.
    wiringColours_.assign(w.circuits.size(), std::nullopt);
    std::size_t used = 0;
    // Hands out the next bar of the pool, adding one when the pool is used up. A reused bar may
    // carry another run's material, so that is checked each time.
    auto bar = [this, &used](const MaterialHandle& material) -> const NodeHandle& {
        if (used == wiring_->childNodes().size()) wiring_->addChildNode(makeBar(material));
        const NodeHandle& b = wiring_->childNodes()[used++];
        if (b->geometry->firstMaterial() != material) b->geometry->setMaterials({material});
        return b;
    };
    // Half a wire's thickness plus the floor gap, 0.008 + 0.006 = 0.014 m, leaves the underside 6
    // mm clear of the floor.
    const double lift = kWireThicknessM / 2 + kAboveFloorM;
    for (std::size_t c = 0; c < w.circuits.size(); ++c) {
        const plan::CircuitFigures& circuit = w.circuits[c];
        const auto n = static_cast<int>(plan.parts.size());
        // Both ends have to be parts of this plan, since they index its list below.
        if (circuit.part < 0 || circuit.to < 0 || circuit.part >= n || circuit.to >= n) continue;
        // The limit is scaled by 100 to compare with a drop in percent. A limit of 0.03 would
        // become 3, and a drop of 2.4 would then be a share of 0.8, which is amber.
        const double limit = (circuit.critical ? wiring::kCriticalDropLimit : wiring::kOtherDropLimit) * 100;
        // A circuit without a fitted size has no drop to compare, so it takes a share of 2 and
        // shows red.
        const double share = circuit.fittedSize ? circuit.fittedDropPercent / limit : 2.0;
        const Float4 colour = dropColour(share);
        wiringColours_[c] = colour;
        // These thresholds repeat those of dropColour and have to change with them; otherwise the
        // material drawn and the colour kept in wiringColours_ would disagree.
        const int band = share > 1 + 1e-9 ? 2 : share > 0.75 ? 1 : 0;
        const plan::RouteCorners route =
            plan::routeCorners(plan.parts[static_cast<std::size_t>(circuit.part)],
                               plan.parts[static_cast<std::size_t>(circuit.to)], plan.profile);
        // One bar for each pair of neighbouring corners, so a route of fewer than two corners
        // draws nothing.
        for (std::size_t i = 1; i < route.count; ++i) {
            Vec3 a = route.points[i - 1], b = route.points[i];
            a.z = std::max(a.z, 0.0) + lift;
            b.z = std::max(b.z, 0.0) + lift;
            // Raising corners to the floor can make two of them meet: heights of −0.2 and 0 at the
            // same spot both become 0.014. Such a run has no length to draw.
            if (a == b) continue;
            placeBar(bar(dropMaterials_[band]), toScene(a), toScene(b), kWireThicknessM);
        }
    }
    // Bars left from a longer wiring are hidden and wait for reuse.
    for (std::size_t i = used; i < wiring_->childNodes().size(); ++i) wiring_->childNodes()[i]->isHidden = true;
}

std::optional<Float4> PlanSceneNodes::wiringColour(std::size_t circuit) const {
    return circuit < wiringColours_.size() ? wiringColours_[circuit] : std::nullopt;
}

void PlanSceneNodes::updateGhost(const PlanSession& session) {
    const auto& ghost = session.ghost();
    // A ghost without a position, as after dragOut, is hidden; its box keeps its last place and
    // size until it has one again.
    ghost_->isHidden = !ghost || !ghost->positionM;
    if (ghost_->isHidden) return;
    const Vec3 size = ghost->placedSizeM();
    ghost_->position = toScene(*ghost->positionM);
    sizeBox(static_cast<BoxGeometry&>(*ghost_->geometry), sizeToScene(size), chamferFor(size));
}

// ============================================================================
// [SECTION] The van's body
// ============================================================================

bool PlanSceneNodes::showsOwnBody() const { return shown_ && body_ && !body_->root()->isHidden; }

void PlanSceneNodes::updateBody(const plan::BuildPlan& plan) {
    // The scene's own van while the plan is of that van and seen from the
    // scene's camera; a body built from the profile otherwise (from above,
    // the scene's van would show only its roof).
    const bool theScenesVan = plan.profile.id == plan::kDefaultProfileId && shell_ && !shellHomeHidden_;
    const bool ownBody = !theScenesVan || seenFromAbove_;
    // Built on first need and again only when the profile differs. The old root leaves the tree
    // first; otherwise the old van would stay in the scene beside the new one.
    if (ownBody && (!body_ || !(body_->profile() == plan.profile))) {
        if (body_) body_->root()->removeFromParentNode();
        body_ = std::make_unique<PlanVanBody>(plan.profile);
        root_->addChildNode(body_->root());
    }
    if (body_) {
        // A body that is not needed is hidden but kept, so going back to the top view with the
        // same profile builds nothing.
        body_->root()->isHidden = !ownBody;
        body_->setSeenFromAbove(seenFromAbove_);
    }
    // The shell and the built body are never shown together.
    if (shell_) shell_->isHidden = ownBody || shellHomeHidden_;
}

}  // namespace trailwick::plan_scene
