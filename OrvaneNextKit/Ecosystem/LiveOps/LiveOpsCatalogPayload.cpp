/*
 * Turns the live-ops document into a payload and back. Reading parses the text, checks the
 * top-level members in a fixed order, then reads the drops one by one, stopping at the first fault
 * and optionally describing it. Writing builds a JSON value with the same member names and leaves
 * the text form to the canonical writer.
 */
#include "OrvaneNextKit/Ecosystem/LiveOps/LiveOpsCatalogPayload.h"

#include "Platform/Json/CanonicalJson.h"
#include "Platform/Json/StrictJson.h"

namespace orvane {

namespace {

namespace json = platform::json;

// `at` is the drop's place in the document and serves only to start the message; `why` may be
// null.
std::optional<LiveOpsFeaturedDrop> readDrop(const nlohmann::json& value, const std::string& at, std::string* why) {
    if (!value.is_object()) {
        if (why) *why = at + " is not an object";
        return std::nullopt;
    }
    std::optional<std::string> members[6];
    // This order must match both the names bound below and the field order of LiveOpsFeaturedDrop.
    // All six are strings, so a swap would compile and put texts into the wrong fields.
    const char* names[6] = {"id", "title", "subtitle", "badge", "presetKey", "priceLabel"};
    for (int i = 0; i < 6; ++i) {
        members[i] = json::requireString(value, names[i]);
        if (!members[i]) {
            if (why) *why = at + "." + names[i] + " is missing or not a string";
            return std::nullopt;
        }
    }
    // The loop returned at the first absent member, so all six optionals hold a value here and can
    // be dereferenced and moved from.
    auto& [id, title, subtitle, badge, presetKey, priceLabel] = members;
    return LiveOpsFeaturedDrop{std::move(*id),        std::move(*title),     std::move(*subtitle),
                               std::move(*badge),     std::move(*presetKey), std::move(*priceLabel)};
}

}  // namespace

std::optional<LiveOpsCatalogPayload> LiveOpsCatalogPayload::fromJSON(std::string_view text) {
    return fromJSON(text, nullptr);
}

// `why` is written only on failure; after a success it keeps whatever it held before.
std::optional<LiveOpsCatalogPayload> LiveOpsCatalogPayload::fromJSON(std::string_view text, std::string* why) {
    auto refuse = [why](const char* what) -> std::optional<LiveOpsCatalogPayload> {
        if (why) *why = what;
        return std::nullopt;
    };
    const auto document = json::parse(text);
    if (!document) return refuse("the body is not JSON");
    if (!document->is_object()) return refuse("the document is not a JSON object");
    const auto schemaVersion = json::requireInt64(*document, "schemaVersion");
    if (!schemaVersion) return refuse("\"schemaVersion\" is missing or not a whole number");
    auto seasonTitle = json::requireString(*document, "seasonTitle");
    if (!seasonTitle) return refuse("\"seasonTitle\" is missing or not a string");
    // Points into the parsed document, which therefore has to stay alive until the loop below has
    // finished.
    const nlohmann::json* drops = json::requireArray(*document, "drops");
    if (drops == nullptr) return refuse("\"drops\" is missing or not an array");
    LiveOpsCatalogPayload payload{*schemaVersion, std::move(*seasonTitle), {}};
    payload.drops.reserve(drops->size());
    for (std::size_t i = 0; i < drops->size(); ++i) {
        // If the third drop lacks its badge, `why` becomes "drops"[2].badge is missing or not a
        // string, with the quotes included. The drops already read are discarded with the payload.
        auto drop = readDrop((*drops)[i], "\"drops\"[" + std::to_string(i) + "]", why);
        if (!drop) return std::nullopt;
        payload.drops.push_back(std::move(*drop));
    }
    return payload;
}

// Returns nothing when the canonical writer does; no check is made here, and schemaVersion is
// written as held.
std::optional<std::string> LiveOpsCatalogPayload::toJSON() const {
    using platform::JsonValue;
    JsonValue::Array list;
    for (const auto& d : drops) {
        list.emplace_back(JsonValue::Object{{"id", d.id},
                                            {"title", d.title},
                                            {"subtitle", d.subtitle},
                                            {"badge", d.badge},
                                            {"presetKey", d.presetKey},
                                            {"priceLabel", d.priceLabel}});
    }
    return platform::writeCanonicalJson(JsonValue::Object{
        {"schemaVersion", JsonValue::i64(schemaVersion)}, {"seasonTitle", seasonTitle}, {"drops", list}});
}

}  // namespace orvane
