#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace Vesk::platform {

// One call made to the audio engine, as tests read them back.
struct AudioCall {
    std::string op;     // the operation's name, e.g. "PlayEffect"
    std::string file;   // the file it named, if any
    bool flag = false;  // loop, release or mute
    double value = 0;   // a volume
};

// Music (one channel) and sound effects over SDL2_mixer; volumes run from 0 to 1. Without an audio
// device it runs silent: every call still works and is recorded, nothing is heard. File names are
// data paths ("data/game/sounds/jump1.mp3") found through the data search folders, like textures,
// so the game sounds the same whatever folder it was started from.
class AudioEngine {
public:
    AudioEngine();  // opens the audio device; one logged line when there is none
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    bool IsSilent() const { return silent_; }
    // Turns the file names given to the engine into paths; "" means not found. The data search
    // folders (FullPathForFilename) unless replaced.
    void SetPathResolver(std::function<std::string(const std::string&)> resolver) {
        resolve_ = std::move(resolver);
        refusedEffects_.clear();
    }

    // Loads an effect ahead of its first use; false when it cannot. The first load of a file logs
    // where it came from; a file that cannot be found or read is refused with one line and not
    // tried again.
    bool PreloadEffect(const std::string& file);
    void UnloadEffect(const std::string& file);
    // Plays an effect once, or until stopped when looping; an id for StopEffect, or -1.
    int PlayEffect(const std::string& file, bool loop = false);
    void StopEffect(int id);
    void StopAllEffects();

    // Plays the file on the music channel, replacing what plays there; loading a file logs where it
    // came from, a file that cannot be found or read is refused with a line.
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
    // The file's full path, or "" when the resolver finds nothing.
    std::string Resolve(const std::string& file) const;
    void ApplyVolumes();

    bool silent_ = true;
    std::function<std::string(const std::string&)> resolve_;
    std::map<std::string, Mix_Chunk*> effects_;
    std::set<std::string> refusedEffects_;
    Mix_Music* music_ = nullptr;
    std::string musicFile_;
    bool musicPlaying_ = false;  // what the engine believes when silent
    bool musicPaused_ = false;
    double musicVolume_ = 1, effectsVolume_ = 1;
    bool muted_ = false;
    std::vector<AudioCall> calls_;
};

}  // namespace Vesk::platform
