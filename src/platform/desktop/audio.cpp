#include "platform/desktop/audio.h"

#include "platform/desktop/sound_files.h"

#include <SFML/Audio.hpp>
#include <SFML/Config.hpp>

#include <array>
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

    std::array<sf::SoundSource*, 3> sources() { return {&shotSound, &catchSound, &music}; }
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

void pauseOutput(bool) {}

#else

// Asked once at start-up: can OpenAL open the default output device?
bool outputDeviceAvailable() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) return false;
    alcCloseDevice(device);
    return true;
}

void setLooping(sf::Music& music) { music.setLoop(true); }

// A paused game stops the whole output, where OpenAL can: it would otherwise
// go on mixing silence a hundred times a second.
void pauseOutput(bool pause) {
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = context != nullptr ? alcGetContextsDevice(context) : nullptr;
    if (device == nullptr || alcIsExtensionPresent(device, "ALC_SOFT_pause_device") == ALC_FALSE) {
        return;
    }
    using DeviceCall = void(ALC_APIENTRY*)(ALCdevice*);
    const auto call = reinterpret_cast<DeviceCall>(
        alcGetProcAddress(device, pause ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT"));
    if (call != nullptr) call(device);
}

#endif

}  // namespace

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
    m.shotSound.setVolume(50);
    m.catchSound.setVolume(50);
    m.musicOpen = m.music.openFromFile(soundFile(m.folders, "music.ogg"));
    setLooping(m.music);
}

void Audio::startMusic() {
    if (media_ && media_->musicOpen) media_->music.play();
}

void Audio::play(const std::vector<SoundCue>& cues) {
    if (!media_) return;
    for (const SoundCue& cue : cues) {
        sf::Sound& sound = cue.effect == SoundEffect::Fire ? media_->shotSound : media_->catchSound;
        sound.setPitch(cue.pitch);
        sound.play();
    }
}

void Audio::pause() {
    if (!media_) return;
    for (sf::SoundSource* source : media_->sources()) {
        if (source->getStatus() == sf::SoundSource::Status::Playing) source->pause();
    }
    pauseOutput(true);
}

void Audio::resume() {
    if (!media_) return;
    pauseOutput(false);
    for (sf::SoundSource* source : media_->sources()) {
        if (source->getStatus() == sf::SoundSource::Status::Paused) source->play();
    }
}

void Audio::stop() {
    if (media_) media_->music.stop();
}
