#pragma once
// The plan's bill of materials as a CSV a spreadsheet opens: RFC 4180
// (CRLF rows, a field quoted when it holds a comma, a quote or a line break,
// its quotes doubled), UTF-8 with the byte-order mark spreadsheets look for.
// Names are outside text: their control characters are escaped, and one
// that a spreadsheet would take for a formula (=, +, -, @) starts with an
// apostrophe so that it stays text.

#include <filesystem>
#include <string>
#include <string_view>

#include "Trailwick3D/BuildSheet/PlanSheetTables.h"

namespace trailwick {

/// One field as RFC 4180 writes it.
std::string csvField(std::string_view text);

/// The whole file: a heading row, a row for each line of `bom`, a total row.
std::string bomCsv(const BillOfMaterials& bom);

/// Writes bomCsv(bom) to `path` through an OutputFile (whole or not at all;
/// a path that is not a regular file is refused). False with the reason.
bool writeBomCsv(const std::filesystem::path& path, const BillOfMaterials& bom, std::string& error);

}  // namespace trailwick
