#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace Vesk::platform {

// One call made to the audio engine, as tests read them back.
struct AudioCall {
    std::string op;    // the operation's name, e.g. "PlayEffect"
    std::string file;  // the file it named, if any
    bool flag = false;  // loop, release or mute
    double value = 0;   // a volume
};

// Music (one channel) and sound effects over SDL2_mixer; volumes run from 0 to 1. Without an audio
// device it runs silent: every call still works and is recorded, nothing is heard.
class AudioEngine {
public:
    AudioEngine();  // opens the audio device; one logged line when there is none
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    bool IsSilent() const { return silent_; }
    // Turns the file names given to the engine into paths (the data search roots).
    void SetPathResolver(std::function<std::string(const std::string&)> resolver) { resolve_ = std::move(resolver); }

    // Loads an effect ahead of its first use; false with a logged line when it cannot.
    bool PreloadEffect(const std::string& file);
    void UnloadEffect(const std::string& file);
    // Plays an effect once, or until stopped when looping; an id for StopEffect, or -1.
    int PlayEffect(const std::string& file, bool loop = false);
    void StopEffect(int id);
    void StopAllEffects();

    // Plays the file on the music channel, replacing what plays there.
    bool PlayMusic(const std::string& file, bool loop = true);
    // Stops the music; release also frees its data.
    void StopMusic(bool release = false);
    void PauseMusic();
    void ResumeMusic();
    bool IsMusicPlaying() const;

    void SetMusicVolume(double volume);
    void SetEffectsVolume(double volume);
    double MusicVolume() const { return musicVolume_; }
    double EffectsVolume() const { return effectsVolume_; }
    // Silences everything without forgetting the volumes.
    void SetMuted(bool muted);
    bool Muted() const { return muted_; }

    const std::vector<AudioCall>& Calls() const { return calls_; }
    int CountCalls(const std::string& op) const;
    void ClearCalls() { calls_.clear(); }

private:
    void Record(std::string op, std::string file = {}, bool flag = false, double value = 0);
    Mix_Chunk* Effect(const std::string& file);
    void ApplyVolumes();

    bool silent_ = true;
    std::function<std::string(const std::string&)> resolve_;
    std::map<std::string, Mix_Chunk*> effects_;
    Mix_Music* music_ = nullptr;
    std::string musicFile_;
    bool musicPlaying_ = false;  // what the engine believes when silent
    bool musicPaused_ = false;
    double musicVolume_ = 1, effectsVolume_ = 1;
    bool muted_ = false;
    std::vector<AudioCall> calls_;
};

}  // namespace Vesk::platform
