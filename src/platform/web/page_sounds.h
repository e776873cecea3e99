#pragma once

#include <vector>

#include "core/frame_events.h"

// The sounds are the page's: its script plays them through Web Audio. These
// hand the frame's cues over to it.
void playInPage(const std::vector<SoundCue>& cues);
// A new game starts the music again from its start, as on the desktop.
void restartMusicInPage();
