/*
 * Runs the audio engine on SDL's dummy driver, so real mixer channels and volumes can be checked
 * without sound hardware. Short silent WAV files written into a temporary folder serve as effects
 * and music. Three things are watched: what the engine returns, what SDL_mixer reports, and the
 * engine's own record of calls and its log lines. The driver is picked through the environment, so
 * it has to be set before an engine is constructed.
 */
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "support/TestSupport.h"

namespace Vesk::platform {
namespace {

// A mono 16-bit WAV of silence.
std::string WriteWav(const std::filesystem::path& path, double seconds) {
    // For 2 seconds this gives 44100 samples of 2 bytes, 88200 bytes of data.
    const std::uint32_t rate = 22050;
    const auto samples = static_cast<std::uint32_t>(rate * seconds);
    const std::uint32_t dataBytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    // These write the integer's bytes in host order, which matches the little-endian WAV format on
    // little-endian machines.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 44 bytes of headers less 8 is 36, plus the
    // data.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    // The format block: 16 bytes long, PCM, one channel, sample rate, bytes per second, bytes per
    // sample frame, bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    std::string zeros(dataBytes, '\0');
    out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    return path.string();
}

class AudioEngineTest : public ::testing::Test {
protected:
    // Set anew for each test, because the test without a device changes the same variable.
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    testing::TempDir dir_;
};

TEST_F(AudioEngineTest, PlaysEffectsAndMusicOnTheDummyDevice) {
    AudioEngine engine;
    ASSERT_FALSE(engine.IsSilent()) << "the dummy driver is a device";
    auto effect = WriteWav(dir_.Path() / "jump.wav", 0.1);
    auto music = WriteWav(dir_.Path() / "menu.wav", 2.0);

    EXPECT_TRUE(engine.PreloadEffect(effect));
    // Looping keeps the 0.1 second effect from ending by itself before the mixer is asked about
    // it.
    int channel = engine.PlayEffect(effect, true);
    EXPECT_GE(channel, 0);
    EXPECT_TRUE(Mix_Playing(channel));
    engine.StopEffect(channel);
    EXPECT_FALSE(Mix_Playing(channel));

    EXPECT_TRUE(engine.PlayMusic(music, true));
    EXPECT_TRUE(engine.IsMusicPlaying());
    engine.PauseMusic();
    EXPECT_FALSE(engine.IsMusicPlaying());
    engine.ResumeMusic();
    EXPECT_TRUE(engine.IsMusicPlaying());
    engine.StopMusic(true);
    EXPECT_FALSE(engine.IsMusicPlaying());

    EXPECT_EQ(engine.CountCalls("PreloadEffect"), 1);
    EXPECT_EQ(engine.CountCalls("PlayEffect"), 1);
    EXPECT_EQ(engine.CountCalls("PlayMusic"), 1);
    EXPECT_EQ(engine.CountCalls("StopMusic"), 1);
    // Preload, play and stop of the effect, then play, pause, resume and stop of the music make
    // seven. Queries such as IsMusicPlaying are not recorded.
    ASSERT_EQ(engine.Calls().size(), 7u);
    EXPECT_EQ(engine.Calls()[1].op, "PlayEffect");
    EXPECT_EQ(engine.Calls()[1].file, effect);
    EXPECT_TRUE(engine.Calls()[1].flag) << "looping recorded";
    EXPECT_TRUE(engine.Calls().back().flag) << "release recorded";
}

TEST_F(AudioEngineTest, VolumesReachTheMixerAndMuteKeepsThem) {
    AudioEngine engine;
    ASSERT_FALSE(engine.IsSilent());
    engine.SetMusicVolume(0.5);
    engine.SetEffectsVolume(2.0);  // clamped
    EXPECT_DOUBLE_EQ(engine.EffectsVolume(), 1.0);
    // An argument of -1 reads the mixer's volume without changing it. Half of MIX_MAX_VOLUME,
    // which is 128, is 64.
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);
    EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME);
    engine.SetMuted(true);
    // Muting sets the mixer to 0 while the engine keeps 0.5, and that kept value is what brings 64
    // back after unmuting.
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    EXPECT_EQ(Mix_Volume(0, -1), 0);
    EXPECT_DOUBLE_EQ(engine.MusicVolume(), 0.5);
    engine.SetMuted(false);
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);
}

TEST_F(AudioEngineTest, MissingAndBrokenFilesAreRefusedOnceWithALine) {
    AudioEngine engine;
    testing::LogCapture log;
    auto missing = (dir_.Path() / "none.wav").string();
    EXPECT_FALSE(engine.PreloadEffect(missing));
    EXPECT_EQ(engine.PlayEffect(missing), -1);
    EXPECT_EQ(engine.PlayEffect(missing), -1);
    EXPECT_FALSE(engine.PlayMusic(missing));
    EXPECT_FALSE(engine.IsMusicPlaying());
    auto broken = (dir_.Path() / "broken.wav").string();
    std::ofstream(broken) << "RIFF nonsense";
    EXPECT_FALSE(engine.PreloadEffect(broken));
    EXPECT_EQ(engine.PlayEffect(broken), -1);
    EXPECT_FALSE(engine.PlayMusic(broken));
    // One line each for the missing effect, the missing music, the broken effect and the broken
    // music, though the missing effect was asked for three times and the broken one twice.
    ASSERT_EQ(log.Lines().size(), 4u) << "an effect is refused once, however often it is asked for";
    EXPECT_EQ(log.Lines()[0], "AudioEngine: cannot find effect " + missing);
    EXPECT_EQ(log.Lines()[1], "AudioEngine: cannot find music " + missing);
    EXPECT_EQ(log.Lines()[2].rfind("AudioEngine: cannot load effect " + broken + ": ", 0), 0u)
        << log.Lines()[2];
    EXPECT_EQ(log.Lines()[3].rfind("AudioEngine: cannot load music " + broken + ": ", 0), 0u)
        << log.Lines()[3];

    // Mended on disk and unloaded, the effect is tried again.
    WriteWav(broken, 0.05);
    // Unloading also drops the remembered refusal; without it the mended file would still be
    // turned down.
    engine.UnloadEffect(broken);
    EXPECT_TRUE(engine.PreloadEffect(broken));
    EXPECT_EQ(log.Lines().back(), "AudioEngine: loaded effect " + broken + " from " + broken);
}

TEST_F(AudioEngineTest, TheFirstLoadOfAnEffectIsLoggedOnce) {
    AudioEngine engine;
    auto effect = WriteWav(dir_.Path() / "jump.wav", 0.05);
    testing::LogCapture log;
    EXPECT_TRUE(engine.PreloadEffect(effect));
    EXPECT_GE(engine.PlayEffect(effect), 0);
    EXPECT_TRUE(engine.PreloadEffect(effect));
    // Three requests, one line: the play and the second preload use the effect that is already
    // loaded.
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"AudioEngine: loaded effect " + effect + " from " + effect}));
}

TEST_F(AudioEngineTest, PathsGoThroughTheResolver) {
    AudioEngine engine;
    WriteWav(dir_.Path() / "click.wav", 0.05);
    testing::LogCapture log;
    EXPECT_FALSE(engine.PreloadEffect("click.wav")) << "not a data file: the search folders do not hold it";
    // The resolver turns the bare name into a full path, while the log line still shows the name
    // as it was asked for.
    engine.SetPathResolver([&](const std::string& f) { return (dir_.Path() / f).string(); });
    EXPECT_TRUE(engine.PreloadEffect("click.wav")) << "a new resolver forgets the refusals of the old one";
    EXPECT_TRUE(
        log.Contains("AudioEngine: loaded effect click.wav from " + (dir_.Path() / "click.wav").string()));
}

TEST_F(AudioEngineTest, WithoutADeviceItRunsSilentAndCountsCalls) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // The capture must exist before the engine, whose constructor writes the line about the
    // missing device.
    testing::LogCapture log;
    AudioEngine engine;
    EXPECT_TRUE(engine.IsSilent());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].rfind("AudioEngine: no audio device, running silent", 0), 0u);
    // In silent mode a preload reports success, but playing yields -1 because there is no channel
    // to return. Music state is still tracked, so pause and resume behave as they do with a
    // device.
    EXPECT_TRUE(engine.PreloadEffect("data/game/sounds/jump.ogg"));
    EXPECT_EQ(engine.PlayEffect("data/game/sounds/jump.ogg"), -1);
    EXPECT_TRUE(engine.PlayMusic("data/game/music/menu.ogg"));
    EXPECT_TRUE(engine.IsMusicPlaying());
    engine.PauseMusic();
    EXPECT_FALSE(engine.IsMusicPlaying());
    engine.ResumeMusic();
    EXPECT_TRUE(engine.IsMusicPlaying());
    engine.StopMusic();
    EXPECT_FALSE(engine.IsMusicPlaying());
    engine.SetMuted(true);
    // The seventh recorded call is SetMuted, after two for effects and four for music.
    EXPECT_EQ(engine.Calls().size(), 7u);
    EXPECT_EQ(log.Lines().size(), 1u) << "silence is announced once";
}

}  // namespace
}  // namespace Vesk::platform
