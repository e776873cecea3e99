#pragma once

// How the title tells the player to start and to open the settings: by keys
// and a click, or, on a screen that is only touched, by taps and the page's
// Settings button under the canvas. The desktop always speaks of keys.
enum class TitleWords { Keys, Taps };
