#pragma once

#include <string>

#include "view/settings_model.h"

// Where the desktop keeps the player's settings, by the XDG base directory
// rules: $XDG_CONFIG_HOME/zelmur/settings, or ~/.config/zelmur/settings
// where it is unset, empty or not an absolute path. Empty where neither it
// nor HOME says where (the settings are then not kept).
[[nodiscard]] std::string settingsPath(const char* xdgConfigHome, const char* home);

struct LoadedSettings {
    PlayerSettings settings;
    // One line for the player where a file is there and does not read (the
    // defaults are used then); empty where it read, or where there is none.
    std::string warning;
};

// Reads the settings at `path`: never more than a settings text can be,
// and only from a plain file (a pipe or a device is refused unread).
[[nodiscard]] LoadedSettings loadSettingsFile(const std::string& path);

// Writes the settings whole or not at all: into a temporary file in the same
// folder, flushed to the disk, then renamed over the old one. Makes the
// folders on the way. Returns false, with the reason, where it could not.
[[nodiscard]] bool saveSettingsFile(const std::string& path, const PlayerSettings& settings,
                                    std::string& error);
