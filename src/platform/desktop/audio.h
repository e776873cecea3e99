#pragma once

#include <memory>
#include <vector>

#include "core/frame_events.h"

// The game's two effects and its music. Without an audio output device it
// holds nothing at all: SFML's audio would otherwise report errors without
// pause and keep a core busy, so the game runs silent instead.
class Audio {
public:
    Audio();
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Reads the sound files again, as every new game does: from the working
    // directory, or else from the folder the game is installed with.
    void reload();
    void startMusic();
    void play(const std::vector<SoundCue>& cues);
    // A new game: its sounds are read again and the music starts from its
    // beginning, at once, or once the sound is no longer held.
    void startOver();
    // The sounds of a paused or muted game stop where they are, and go on
    // from there when play resumes and the sound is on.
    void pause();
    void resume();
    // Stops the music stream before the window and the process go away.
    void stop();
    // The player's volumes, 0 to 100 per cent each, heard at once and kept
    // for every sound made after.
    void setVolumes(int musicPercent, int effectsPercent);

private:
    struct Media;
    // Where each sound was when the game paused or the sound went off; the
    // sounds are let go meanwhile.
    struct Held;
    std::unique_ptr<Media> media_;
    std::unique_ptr<Held> held_;
    // SFML's volume of the effects at 100 %: the effects were made to be
    // heard at half the music's level.
    static constexpr float kEffectsAtFull = 50;
    float musicVolume_ = 100;
    float effectsVolume_ = kEffectsAtFull;
    void applyVolumes();
};
