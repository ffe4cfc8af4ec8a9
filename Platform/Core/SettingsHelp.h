#pragma once
// The environment variables and files the programs read, as their --help
// states them (and so the ENVIRONMENT and FILES sections of their manual
// pages): one table for `orvane` and `trailwick3d` alike, beside the
// settings it describes.

#include <span>
#include <string>

namespace orvane::platform {

struct SettingsVariable {
    const char* name;         // "ORVANE_CLOUD_KV"
    const char* settingsKey;  // its key in settings.json, or "" when it has none
    const char* meaning;
    bool windowOnly;  // read only by the window (trailwick3d)
};

/// Every variable, in the order the help lists them.
std::span<const SettingsVariable> settingsVariables();

/// The help's "environment:" and "files:" paragraphs, each after a blank
/// line; `window`: with the variables only the window reads.
std::string settingsHelp(bool window);

}  // namespace orvane::platform
