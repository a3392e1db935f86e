/*
 * Keeps the two volumes of the game's sound in step with the audio engine and the mute choice in
 * step with the save data. The volume setters record a value and hand it to the engine, and
 * whether the game is muted is read back from those recorded values. Starting or resuming music
 * sets the sound state again through ApplyAgain, which keeps a video's temporary silence out of
 * the save data. MuteForVideo and EndVideoMute work as a pair, and a Mute or SetDefaultAudio in
 * between ends the video's silence early.
 */
#include "game/audio/Audio.h"

namespace Vesk {

// A null table is replaced by an empty one, so the later reads and writes need no check.
Audio::Audio(platform::AudioEngine& engine, TablePtr data, std::function<void()> save)
    : engine_(engine), data_(data ? std::move(data) : MakeTable()), save_(std::move(save)) {}

void Audio::SetDefaultAudio() {
    videoMuted_ = false;
    SetSoundVolume(kEffectsVolume);
    SetMusicVolume(kMusicVolume);
    data_->Set("mute", false);
    if (save_) save_();
}

void Audio::Mute() {
    videoMuted_ = false;
    SetSoundVolume(0);
    SetMusicVolume(0);
    data_->Set("mute", true);
    if (save_) save_();
}

void Audio::ApplySavedMute() {
    if (data_->GetBool("mute")) Mute();
    else SetDefaultAudio();
}

void Audio::LoadSound(const std::vector<std::string>& files) {
    for (const auto& file : files) engine_.PreloadEffect(file);
}

void Audio::PlaySound(const std::string& file, bool loop) {
    if (soundVolume_ > 0) engine_.PlayEffect(file, loop);
}

void Audio::ApplyAgain(bool wasMuted) {
    // A video's silence stays a video's silence: it must not turn into a stored mute.
    if (wasMuted && videoMuted_) {
        SetSoundVolume(0);
        SetMusicVolume(0);
    } else if (wasMuted) {
        Mute();
    } else {
        SetDefaultAudio();
    }
}

void Audio::PlayMusic(const std::string& file, bool loop) {
    if (file == lastMusic_) return;
    engine_.StopMusic(false);
    bool wasMuted = IsMuted();
    engine_.PlayMusic(file, loop);
    ApplyAgain(wasMuted);
    lastMusic_ = file;
}

void Audio::RestartMusic(const std::string& file, bool loop) {
    lastMusic_.clear();
    PlayMusic(file, loop);
}

void Audio::PauseMusic() { engine_.PauseMusic(); }

void Audio::ResumeMusic() {
    bool wasMuted = IsMuted();
    engine_.ResumeMusic();
    ApplyAgain(wasMuted);
}

void Audio::SetSoundVolume(double volume) {
    soundVolume_ = volume;
    engine_.SetEffectsVolume(volume);
}

void Audio::SetMusicVolume(double volume) {
    musicVolume_ = volume;
    engine_.SetMusicVolume(volume);
}

void Audio::StopSounds() { engine_.StopAllEffects(); }

void Audio::StopMusic(bool release) { engine_.StopMusic(release); }

void Audio::MuteForVideo() {
    // A second call would overwrite the remembered volumes with 0 and 0, and EndVideoMute would
    // then leave the game silent.
    if (videoMuted_) return;
    beforeVideoSound_ = soundVolume_;
    beforeVideoMusic_ = musicVolume_;
    videoMuted_ = true;
    SetSoundVolume(0);
    SetMusicVolume(0);
}

void Audio::EndVideoMute() {
    if (!videoMuted_) return;
    videoMuted_ = false;
    SetSoundVolume(beforeVideoSound_);
    SetMusicVolume(beforeVideoMusic_);
}

}  // namespace Vesk
