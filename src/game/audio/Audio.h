#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "platform/audio/AudioEngine.h"

namespace Vesk {

// The game's sound: one music channel and any number of effects, with the mute state kept in the
// save data. Sound on means effects at 1 and music at 0.4; muted means both at 0.
class Audio {
public:
    static constexpr double kEffectsVolume = 1.0;
    static constexpr double kMusicVolume = 0.4;

    // `data` is the save data (its `mute` is written here); `save` writes the whole save data out.
    Audio(platform::AudioEngine& engine, TablePtr data, std::function<void()> save);

    // Sound on: effects 1, music 0.4, `mute` false, save data written.
    void SetDefaultAudio();
    // Both volumes 0, `mute` true, save data written.
    void Mute();
    // The stored mute choice applied at start (Mute when `mute` is true, else SetDefaultAudio).
    void ApplySavedMute();
    bool IsMuted() const { return musicVolume_ == 0 && soundVolume_ == 0; }

    // Music is not preloaded.
    void LoadMusic(const std::vector<std::string>&) {}
    void LoadSound(const std::vector<std::string>& files);
    // Only while the effects volume is above 0.
    void PlaySound(const std::string& file, bool loop = false);
    // Nothing when the file is the last music started, even if stopped or paused since.
    void PlayMusic(const std::string& file, bool loop = true);
    // Plays the file from its start even when it is the last music (a race's tune after a
    // rematch: PlayMusic would leave the stopped tune silent).
    void RestartMusic(const std::string& file, bool loop = true);
    void PauseMusic();
    void ResumeMusic();
    // One volume directly, without touching the save data.
    void SetSoundVolume(double volume);
    void SetMusicVolume(double volume);
    void StopSounds();
    void StopMusic(bool release = false);

    // Silence for the length of a rewarded video. Never stored: a game that ends during the video
    // starts with the player's own choice again.
    void MuteForVideo();
    // Back to the volumes before MuteForVideo, unless the sound state was set in the meantime.
    void EndVideoMute();
    bool IsVideoMuted() const { return videoMuted_; }

    const std::string& LastMusicFile() const { return lastMusic_; }
    double SoundVolume() const { return soundVolume_; }
    double MusicVolume() const { return musicVolume_; }

private:
    void ApplyAgain(bool wasMuted);

    platform::AudioEngine& engine_;
    TablePtr data_;
    std::function<void()> save_;
    double soundVolume_ = kEffectsVolume;
    double musicVolume_ = kMusicVolume;
    std::string lastMusic_;
    bool videoMuted_ = false;
    double beforeVideoSound_ = kEffectsVolume, beforeVideoMusic_ = kMusicVolume;
};

}  // namespace Vesk
