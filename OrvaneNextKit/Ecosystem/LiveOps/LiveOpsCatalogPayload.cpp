#include "OrvaneNextKit/Ecosystem/LiveOps/LiveOpsCatalogPayload.h"

#include "Platform/Json/CanonicalJson.h"
#include "Platform/Json/StrictJson.h"

namespace orvane {

namespace {

namespace json = platform::json;

std::optional<LiveOpsFeaturedDrop> readDrop(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    auto id = json::requireString(value, "id");
    auto title = json::requireString(value, "title");
    auto subtitle = json::requireString(value, "subtitle");
    auto badge = json::requireString(value, "badge");
    auto presetKey = json::requireString(value, "presetKey");
    auto priceLabel = json::requireString(value, "priceLabel");
    if (!id || !title || !subtitle || !badge || !presetKey || !priceLabel) return std::nullopt;
    return LiveOpsFeaturedDrop{std::move(*id),        std::move(*title),     std::move(*subtitle),
                               std::move(*badge),     std::move(*presetKey), std::move(*priceLabel)};
}

}  // namespace

std::optional<LiveOpsCatalogPayload> LiveOpsCatalogPayload::fromJSON(std::string_view text) {
    const auto document = json::parse(text);
    if (!document || !document->is_object()) return std::nullopt;
    const auto schemaVersion = json::requireInt64(*document, "schemaVersion");
    auto seasonTitle = json::requireString(*document, "seasonTitle");
    const nlohmann::json* drops = json::requireArray(*document, "drops");
    if (!schemaVersion || !seasonTitle || drops == nullptr) return std::nullopt;
    LiveOpsCatalogPayload payload{*schemaVersion, std::move(*seasonTitle), {}};
    payload.drops.reserve(drops->size());
    for (const auto& value : *drops) {
        auto drop = readDrop(value);
        if (!drop) return std::nullopt;
        payload.drops.push_back(std::move(*drop));
    }
    return payload;
}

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
