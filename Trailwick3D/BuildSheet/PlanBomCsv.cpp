/*
 * Formats a bill of materials as CSV text and writes it to a file. bomCsv builds the whole text in
 * memory from row, with textCell preparing outside names and number the figures; writeBomCsv then
 * writes it in one go and commits, so a failure before the commit leaves the destination alone.
 */
#include "Trailwick3D/BuildSheet/PlanBomCsv.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include "Platform/Files/OutputFile.h"
#include "Trailwick3D/Plan/PositionedJson.h"

namespace trailwick {

namespace {

// The order counts: controls are escaped, then the apostrophe is added, then the field is quoted.
// So =A1,B becomes "'=A1,B" with its quotes. Quoting first would put a quote in front and hide the
// = from the test.
std::string textCell(std::string_view outside) {
    std::string text = plan::escapedControls(outside);
    if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@')) text = "'" + text;
    return csvField(text);
}

// Joins cells as they come; a cell that may hold a comma, quote or line break must already have
// passed through csvField.
std::string row(std::initializer_list<std::string> cells) {
    std::string line;
    bool first = true;
    for (const std::string& cell : cells) {
        if (!first) line += ',';
        line += cell;
        first = false;
    }
    return line + "\r\n";
}

std::string number(double value) { return fmt::format("{:.2f}", value); }

}  // namespace

std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        // A quote is written twice: 5" pipe, long becomes "5"" pipe, long".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string bomCsv(const BillOfMaterials& bom) {
    const std::string currency = plan::escapedControls(bom.currency);
    // The byte-order mark has to be the first three bytes of the file.
    std::string out = "\xEF\xBB\xBF";
    out += row({"Part id", "Name", "Count", "Unit mass (kg)", "Mass (kg)", csvField("Unit price (" + currency + ")"),
                csvField("Price (" + currency + ")")});
    for (const BomRow& r : bom.rows) {
        out += row({textCell(r.partId), textCell(r.name), std::to_string(r.count), number(r.unitKg),
                    number(r.totalKg()), number(r.unitPrice), number(r.totalPrice())});
    }
    // Uses the bill's own totals, not a sum of the rounded rows. The empty cells keep the seven
    // columns aligned.
    out += row({"", "Total", std::to_string(bom.count), "", number(bom.massKg), "", number(bom.price)});
    return out;
}

bool writeBomCsv(const std::filesystem::path& path, const BillOfMaterials& bom, std::string& error) {
    std::string reason;
    auto output = orvane::platform::OutputFile::open(path, reason);
    if (!output) {
        error = fmt::format("cannot write '{}': {}", path.string(), reason);
        return false;
    }
    if (!output->write(bomCsv(bom))) {
        error = fmt::format("cannot write '{}': {}", path.string(), std::strerror(errno));
        return false;
    }
    if (!output->commit(reason)) {
        error = fmt::format("cannot write '{}': {}", path.string(), reason);
        return false;
    }
    return true;
}

}  // namespace trailwick
