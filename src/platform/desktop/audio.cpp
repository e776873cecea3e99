#include "platform/desktop/audio.h"

#include "platform/desktop/sound_files.h"

#include <SFML/Audio.hpp>
#include <SFML/Config.hpp>

#include <utility>
#include <optional>
#include <string>

#if SFML_VERSION_MAJOR < 3
#include <AL/alc.h>
#endif

struct Audio::Media {
    sf::SoundBuffer shotBuffer;
    sf::SoundBuffer catchBuffer;
    // The sounds come after the buffers they play, so they go first.
    sf::Sound shotSound{shotBuffer};
    sf::Sound catchSound{catchBuffer};
    sf::Music music;
    // SFML 3 stops the game with a failed assertion if a music that did not
    // open is played, so a missing or broken music file is not played.
    bool musicOpen = false;
    // Looked up once; the files themselves are read again at every new game.
    SoundFolders folders = soundFolders();
};

namespace {

#if SFML_VERSION_MAJOR >= 3

// Asked once at start-up: is there a default output device? Without one,
// every sound SFML 3 makes reports that its engine is missing, shot after shot.
// Where no backend finds any device, SFML offers its null device instead,
// which only discards: that is no output either.
bool outputDeviceAvailable() {
    const std::optional<std::string> device = sf::PlaybackDevice::getDefaultDevice();
    return device.has_value() && *device != "NULL Playback Device";
}

void setLooping(sf::Music& music) { music.setLooping(true); }

#else

// Asked once at start-up: can OpenAL open the default output device?
bool outputDeviceAvailable() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) return false;
    alcCloseDevice(device);
    return true;
}

void setLooping(sf::Music& music) { music.setLoop(true); }

#endif

}  // namespace

namespace {

struct HeldSound {
    bool playing = false;
    sf::Time offset;
    float pitch = 1;
};

template <typename Source>
HeldSound holdOf(const Source& source) {
    return {source.getStatus() == sf::SoundSource::Status::Playing, source.getPlayingOffset(),
            source.getPitch()};
}

// Offsets count only once a sound plays: playing starts it from the beginning.
template <typename Source>
void resumeFrom(Source& source, const HeldSound& held) {
    if (!held.playing) return;
    source.setPitch(held.pitch);
    source.play();
    source.setPlayingOffset(held.offset);
}

}  // namespace

struct Audio::Held {
    HeldSound shot, caught, music;
};

Audio::Audio() {
    if (outputDeviceAvailable()) media_ = std::make_unique<Media>();
}

Audio::~Audio() { stop(); }

void Audio::reload() {
    if (!media_) return;
    Media& m = *media_;
    // A missing or broken file leaves that sound silent; SFML says why on stderr.
    static_cast<void>(m.shotBuffer.loadFromFile(soundFile(m.folders, "shot.ogg")));
    static_cast<void>(m.catchBuffer.loadFromFile(soundFile(m.folders, "get.ogg")));
    m.shotSound.setBuffer(m.shotBuffer);
    m.catchSound.setBuffer(m.catchBuffer);
    m.musicOpen = m.music.openFromFile(soundFile(m.folders, "music.ogg"));
    setLooping(m.music);
    applyVolumes();
}

void Audio::setVolumes(int musicPercent, int effectsPercent) {
    musicVolume_ = static_cast<float>(musicPercent);
    effectsVolume_ = kEffectsAtFull * static_cast<float>(effectsPercent) / 100;
    applyVolumes();
}

void Audio::applyVolumes() {
    if (!media_) return;
    media_->shotSound.setVolume(effectsVolume_);
    media_->catchSound.setVolume(effectsVolume_);
    media_->music.setVolume(musicVolume_);
}

void Audio::startMusic() {
    if (media_ && media_->musicOpen) media_->music.play();
}

void Audio::startOver() {
    if (held_) {
        // Muted through a game over: the new game's music starts from its
        // beginning when the sound comes back, and no old effect plays on.
        *held_ = Held{};
        held_->music.playing = true;
        return;
    }
    reload();
    startMusic();
}

void Audio::play(const std::vector<SoundCue>& cues) {
    if (!media_) return;
    for (const SoundCue& cue : cues) {
        sf::Sound& sound = cue.effect == SoundEffect::Fire ? media_->shotSound : media_->catchSound;
        sound.setPitch(cue.pitch);
        sound.play();
    }
}

// SFML keeps its output device while any sound, buffer or music exists, and
// the device goes on mixing silence (and the music's stream on waking) while
// they are paused: a paused or muted game lets them all go, and makes them
// again where they were when play resumes with the sound on.
void Audio::pause() {
    if (!media_) return;
    const Media& m = *media_;
    held_ = std::make_unique<Held>(Held{holdOf(m.shotSound), holdOf(m.catchSound), holdOf(m.music)});
    media_.reset();
}

void Audio::resume() {
    if (!held_) return;
    const std::unique_ptr<Held> held = std::move(held_);
    media_ = std::make_unique<Media>();
    reload();
    Media& m = *media_;
    resumeFrom(m.shotSound, held->shot);
    resumeFrom(m.catchSound, held->caught);
    if (m.musicOpen) resumeFrom(m.music, held->music);
}

void Audio::stop() {
    if (media_) media_->music.stop();
}
