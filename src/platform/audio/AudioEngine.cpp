/*
 * Plays one music track and up to 32 overlapping effects through SDL_mixer, and keeps a list of
 * the calls made. Operations record their arguments first and check silent_ afterwards, so a run
 * without a device still fills that list. Effects are loaded once and cached by file name until
 * unloaded; music holds a single loaded file, which a different name replaces. The volume and mute
 * setters change fields, and ApplyVolumes turns those into mixer settings.
 */
#include "platform/audio/AudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/files/FileUtils.h"

namespace Vesk::platform {

namespace {
constexpr int kEffectChannels = 32;
// Scales 0..1 to the mixer's 0..128 and rounds: 0.5 gives 64, 0.3 gives 38 (from 38.4), and 1.5 is
// clamped to 128.
int MixerVolume(double v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * MIX_MAX_VOLUME));
}
}  // namespace

// silent_ starts true and is cleared only after the device is open, so both early returns leave a
// working silent engine.
AudioEngine::AudioEngine() : resolve_([](const std::string& file) { return FullPathForFilename(file); }) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log(std::string("AudioEngine: no audio device, running silent: ") + SDL_GetError());
        return;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log(std::string("AudioEngine: no audio device, running silent: ") + Mix_GetError());
        // Undoes the successful SDL_InitSubSystem, because the destructor does nothing for a
        // silent engine.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    Mix_AllocateChannels(kEffectChannels);
    // Must be cleared before ApplyVolumes, which does nothing while silent.
    silent_ = false;
    ApplyVolumes();
}

AudioEngine::~AudioEngine() {
    if (silent_) return;
    // Playback stops first, then the loaded data is freed, and the device closes last: chunks and
    // music must be freed while the mixer is still open.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [file, chunk] : effects_) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioEngine::Record(std::string op, std::string file, bool flag, double value) {
    calls_.push_back(AudioCall{std::move(op), std::move(file), flag, value});
}

int AudioEngine::CountCalls(const std::string& op) const {
    return static_cast<int>(
        std::count_if(calls_.begin(), calls_.end(), [&](const AudioCall& c) { return c.op == op; }));
}

std::string AudioEngine::Resolve(const std::string& file) const {
    return resolve_ ? resolve_(file) : file;
}

Mix_Chunk* AudioEngine::Effect(const std::string& file) {
    auto it = effects_.find(file);
    if (it != effects_.end()) return it->second;
    // An effect is played again and again; a bad one is refused once, not every time.
    if (refusedEffects_.count(file)) return nullptr;
    std::string path = Resolve(file);
    if (path.empty()) {
        Log("AudioEngine: cannot find effect " + file);
        refusedEffects_.insert(file);
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        Log("AudioEngine: cannot load effect " + file + ": " + Mix_GetError());
        refusedEffects_.insert(file);
        return nullptr;
    }
    Log("AudioEngine: loaded effect " + file + " from " + path);
    effects_[file] = chunk;
    return chunk;
}

bool AudioEngine::PreloadEffect(const std::string& file) {
    Record("PreloadEffect", file);
    if (silent_) return true;
    return Effect(file) != nullptr;
}

void AudioEngine::UnloadEffect(const std::string& file) {
    Record("UnloadEffect", file);
    // Forgetting a refusal lets the next play or preload look for the file again.
    refusedEffects_.erase(file);
    auto it = effects_.find(file);
    if (it == effects_.end()) return;
    // A chunk must not be freed while a channel still plays it.
    for (int channel = 0; channel < kEffectChannels; ++channel)
        if (Mix_GetChunk(channel) == it->second) Mix_HaltChannel(channel);
    Mix_FreeChunk(it->second);
    effects_.erase(it);
}

int AudioEngine::PlayEffect(const std::string& file, bool loop) {
    Record("PlayEffect", file, loop);
    if (silent_) return -1;
    Mix_Chunk* chunk = Effect(file);
    if (!chunk) return -1;
    // Channel -1 picks the first free one; loop count -1 repeats without end and 0 plays once. The
    // channel number, 0 to 31, is the id handed back.
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) Log("AudioEngine: no free channel for " + file);
    return channel;
}

void AudioEngine::StopEffect(int id) {
    Record("StopEffect", {}, false, id);
    // The lower bound matters: PlayEffect returns -1 on failure, and Mix_HaltChannel(-1) would
    // stop every channel.
    if (!silent_ && id >= 0 && id < kEffectChannels) Mix_HaltChannel(id);
}

void AudioEngine::StopAllEffects() {
    Record("StopAllEffects");
    if (!silent_) Mix_HaltChannel(-1);
}

bool AudioEngine::PlayMusic(const std::string& file, bool loop) {
    Record("PlayMusic", file, loop);
    musicPaused_ = false;
    if (silent_) {
        musicFile_ = file;
        musicPlaying_ = true;
        return true;
    }
    if (!music_ || musicFile_ != file) {
        // The current track is stopped and freed before the new one is looked up, so a failed
        // change leaves no music. Unlike effects, a music file that failed is tried again on the
        // next call.
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        music_ = nullptr;
        musicFile_.clear();
        std::string path = Resolve(file);
        if (path.empty()) {
            Log("AudioEngine: cannot find music " + file);
            return false;
        }
        music_ = Mix_LoadMUS(path.c_str());
        if (!music_) {
            Log("AudioEngine: cannot load music " + file + ": " + Mix_GetError());
            return false;
        }
        Log("AudioEngine: loaded music " + file + " from " + path);
        musicFile_ = file;
    }
    if (Mix_PlayMusic(music_, loop ? -1 : 0) != 0) {
        Log("AudioEngine: cannot play music " + file + ": " + Mix_GetError());
        return false;
    }
    ApplyVolumes();
    return true;
}

void AudioEngine::StopMusic(bool release) {
    Record("StopMusic", {}, release);
    musicPlaying_ = false;
    musicPaused_ = false;
    if (silent_) return;
    Mix_HaltMusic();
    if (release && music_) {
        Mix_FreeMusic(music_);
        music_ = nullptr;
        musicFile_.clear();
    }
}

void AudioEngine::PauseMusic() {
    Record("PauseMusic");
    // Set only if there is music to pause. musicPlaying_ answers in silent mode; with a device it
    // stays false and the mixer is asked.
    musicPaused_ = musicPlaying_ || (!silent_ && Mix_PlayingMusic());
    if (!silent_) Mix_PauseMusic();
}

void AudioEngine::ResumeMusic() {
    Record("ResumeMusic");
    musicPaused_ = false;
    if (!silent_) Mix_ResumeMusic();
}

bool AudioEngine::IsMusicPlaying() const {
    if (silent_) return musicPlaying_ && !musicPaused_;
    // Mix_PlayingMusic still reports true for paused music, hence the second test.
    return Mix_PlayingMusic() && !Mix_PausedMusic();
}

void AudioEngine::SetMusicVolume(double volume) {
    // The raw value is recorded before clamping: 1.5 appears in the call list as 1.5 while
    // musicVolume_ becomes 1.
    Record("SetMusicVolume", {}, false, volume);
    musicVolume_ = std::clamp(volume, 0.0, 1.0);
    ApplyVolumes();
}

void AudioEngine::SetEffectsVolume(double volume) {
    Record("SetEffectsVolume", {}, false, volume);
    effectsVolume_ = std::clamp(volume, 0.0, 1.0);
    ApplyVolumes();
}

void AudioEngine::SetMuted(bool muted) {
    Record("SetMuted", {}, muted);
    muted_ = muted;
    ApplyVolumes();
}

void AudioEngine::ApplyVolumes() {
    if (silent_) return;
    Mix_VolumeMusic(muted_ ? 0 : MixerVolume(musicVolume_));
    // Channel -1 sets all effect channels at once, including idle ones, so effects started later
    // use the same level.
    Mix_Volume(-1, muted_ ? 0 : MixerVolume(effectsVolume_));
}

}  // namespace Vesk::platform
