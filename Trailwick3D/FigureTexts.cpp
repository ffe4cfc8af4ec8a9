/*
 * Formats two figures as text: days are rounded to one decimal, while gallons lose their fraction,
 * 36.9 giving 36.
 */
#include "Trailwick3D/FigureTexts.h"

#include <cmath>
#include <cstdio>

namespace trailwick {

std::string offGridBadgeText(double days) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1fd Off-Grid", days);
    return buffer;
}

std::string waterText(double gallons) {
    return "Water " + std::to_string(static_cast<long long>(std::trunc(gallons))) + "g";
}

}  // namespace trailwick
