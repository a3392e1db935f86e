/*
 * Checks how Audio turns the player's sound choices into engine volumes and a stored mute value.
 * Tests call the wrapper, then compare the engine's volumes and recorded calls with the save data
 * and the list of saves. Muting by choice is stored at once, while silence for a video changes the
 * volumes alone and is undone afterwards. Starting or resuming music applies the current state
 * again, so the order of calls decides what is heard and saved.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/audio/Audio.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

// The audio wrapper over an engine without a device: calls are recorded, saves are counted with
// the `mute` value each one wrote.
class AudioTest : public ::testing::Test {
protected:
    AudioTest() {
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        engine_ = std::make_unique<platform::AudioEngine>();
        data_ = MakeTable();
        // The callback runs at save time and reads the table then, so an entry shows what that
        // save would have stored; the data must be updated before the callback is called.
        audio_ = std::make_unique<Audio>(*engine_, data_, [this] { saved_.push_back(data_->Get("mute")); });
    }
    testing::LogCapture log_;
    std::unique_ptr<platform::AudioEngine> engine_;
    TablePtr data_;
    std::vector<Value> saved_;
    std::unique_ptr<Audio> audio_;
};

// Default volumes are 1.0 for effects and 0.4 for music, and a mute takes both to 0. Each call
// saves exactly once, first false and then true.
TEST_F(AudioTest, DefaultAndMuteSetVolumesTheSaveDataAndWriteIt) {
    audio_->SetDefaultAudio();
    EXPECT_DOUBLE_EQ(engine_->EffectsVolume(), 1.0);
    EXPECT_DOUBLE_EQ(engine_->MusicVolume(), 0.4);
    EXPECT_FALSE(audio_->IsMuted());
    audio_->Mute();
    EXPECT_DOUBLE_EQ(engine_->EffectsVolume(), 0.0);
    EXPECT_DOUBLE_EQ(engine_->MusicVolume(), 0.0);
    EXPECT_TRUE(audio_->IsMuted());
    EXPECT_EQ(saved_, (std::vector<Value>{false, true}));
}

// The value is put straight into the table, as if loaded from a save, and has no effect on the
// sound until ApplySavedMute reads it. It works both ways: false lifts a mute already in force.
TEST_F(AudioTest, SavedMuteIsAppliedAtStart) {
    data_->Set("mute", true);
    audio_->ApplySavedMute();
    EXPECT_TRUE(audio_->IsMuted());
    data_->Set("mute", false);
    audio_->ApplySavedMute();
    EXPECT_FALSE(audio_->IsMuted());
}

TEST_F(AudioTest, EffectsPlayOnlyWhileTheirVolumeIsUp) {
    audio_->SetDefaultAudio();
    audio_->PlaySound("jump.ogg");
    audio_->PlaySound("rain.ogg", true);
    EXPECT_EQ(engine_->CountCalls("PlayEffect"), 2);
    EXPECT_TRUE(engine_->Calls().back().flag);
    // Effects at 0 are enough to stop PlaySound, but IsMuted needs the music at 0 too, and that is
    // still 0.4. The two later jumps therefore leave the count at 2, one refused for the effect
    // volume and one for the mute.
    audio_->SetSoundVolume(0);
    EXPECT_FALSE(audio_->IsMuted()) << "music still above 0";
    audio_->PlaySound("jump.ogg");
    audio_->Mute();
    audio_->PlaySound("jump.ogg");
    EXPECT_EQ(engine_->CountCalls("PlayEffect"), 2);
    audio_->LoadSound({"a.ogg", "b.ogg"});
    audio_->LoadMusic({"m.ogg"});
    EXPECT_EQ(engine_->CountCalls("PreloadEffect"), 2);
    EXPECT_EQ(engine_->CountCalls("PlayMusic"), 0);
    audio_->StopSounds();
    EXPECT_EQ(engine_->CountCalls("StopAllEffects"), 1);
}

// The wrapper compares the file with the last one played and not with what is sounding, so a stop
// does not make the same file playable again. Another file in between does: menu, race and menu
// give 3 starts.
TEST_F(AudioTest, TheLastMusicIsNotStartedAgain) {
    audio_->SetDefaultAudio();
    audio_->PlayMusic("menu.ogg");
    audio_->PlayMusic("menu.ogg");
    EXPECT_EQ(engine_->CountCalls("PlayMusic"), 1) << "no restart while it plays";
    audio_->StopMusic();
    audio_->PlayMusic("menu.ogg");
    EXPECT_EQ(engine_->CountCalls("PlayMusic"), 1) << "not after a stop either";
    audio_->PlayMusic("race.ogg", false);
    EXPECT_FALSE(engine_->Calls().back().flag) << "once, not looped";
    audio_->PlayMusic("menu.ogg");
    EXPECT_EQ(engine_->CountCalls("PlayMusic"), 3);
    EXPECT_EQ(audio_->LastMusicFile(), "menu.ogg");
    EXPECT_TRUE(engine_->Calls().back().op == "SetMusicVolume") << "the mute state is applied after playing";
}

// PlayMusic saves the mute state once, and the pause and resume together add one more save.
// Without this step new music could sound in a muted game.
TEST_F(AudioTest, MusicAndResumeApplyTheMuteStateAgain) {
    audio_->Mute();
    saved_.clear();
    audio_->PlayMusic("menu.ogg");
    EXPECT_TRUE(audio_->IsMuted());
    EXPECT_EQ(data_->Get("mute"), Value(true));
    EXPECT_EQ(saved_, (std::vector<Value>{true}));
    audio_->PauseMusic();
    audio_->ResumeMusic();
    EXPECT_TRUE(audio_->IsMuted());
    EXPECT_EQ(saved_.size(), 2u);

    audio_->SetDefaultAudio();
    saved_.clear();
    audio_->PlayMusic("race.ogg");
    EXPECT_DOUBLE_EQ(engine_->MusicVolume(), 0.4);
    EXPECT_EQ(saved_, (std::vector<Value>{false}));
}

TEST_F(AudioTest, TheVideoSilenceIsNeverStored) {
    audio_->SetDefaultAudio();
    // A value other than the default 1.0, so that the last check can tell restored volumes from
    // reset ones.
    audio_->SetSoundVolume(0.7);
    saved_.clear();
    audio_->MuteForVideo();
    EXPECT_TRUE(audio_->IsMuted());
    audio_->PlaySound("jump.ogg");
    EXPECT_EQ(engine_->CountCalls("PlayEffect"), 0);
    // New music during the video keeps the silence without storing it.
    audio_->PlayMusic("menu.ogg");
    audio_->ResumeMusic();
    EXPECT_TRUE(audio_->IsMuted());
    EXPECT_EQ(data_->Get("mute"), Value(false));
    for (const auto& v : saved_) EXPECT_NE(v, Value(true)) << "a stored mute would outlive a killed game";
    audio_->EndVideoMute();
    EXPECT_DOUBLE_EQ(engine_->EffectsVolume(), 0.7) << "the volumes from before the video";
    EXPECT_DOUBLE_EQ(engine_->MusicVolume(), 0.4);
}

// Mute during the video is a real choice: it is stored as true, and EndVideoMute must then leave
// the volumes at 0 and not bring back the earlier ones.
TEST_F(AudioTest, AChoiceMadeDuringTheVideoWins) {
    audio_->SetDefaultAudio();
    audio_->MuteForVideo();
    audio_->Mute();
    audio_->EndVideoMute();
    EXPECT_TRUE(audio_->IsMuted());
    EXPECT_EQ(data_->Get("mute"), Value(true));
}

}  // namespace
}  // namespace Vesk
