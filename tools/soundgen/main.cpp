// Synthesises the game's sound effects and its two music loops and encodes them as MP3.
//   fennok-soundgen <data dir>   writes <data dir>/sounds/*.mp3 and <data dir>/music/*.mp3
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <atomic>
#include <vector>

#include "Synth.h"

namespace {

using namespace Vesk::sound;

// The release covers the last 60% of the sound, so a 0.16 s blip starts fading after 0.064 s.
// Passing 0 for f1 holds the pitch at f0.
Buffer Blip(double f0, double f1, double len, Wave w = Wave::Square, double vol = 0.5) {
    Buffer b;
    Add(b, {w, 0, len, f0, f1, vol, 0.003, len * 0.6});
    return b;
}

// Each note gets a quieter sine an octave above for sparkle. Notes start `step` apart but ring for
// `len`, so they overlap when `step` is shorter: two notes with 0.07 and 0.25 last 0.32 s in all.
Buffer Chime(const std::vector<int>& notes, double step, double len, Wave w = Wave::Sine) {
    Buffer b;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        Add(b, {w, i * step, len, Note(notes[i]), 0, 0.5, 0.003, len * 0.9});
        Add(b, {Wave::Sine, i * step, len, Note(notes[i] + 12), 0, 0.15, 0.003, len * 0.9});
    }
    return b;
}

// At 12000 Hz the held noise changes about every 3.7 samples, which leaves plenty of treble for
// the filter to shape. The sweep covers the full length, from c0 at the start towards c1 at the
// end.
Buffer NoiseBurst(double len, double c0, double c1, double vol = 0.6, double attack = 0.005) {
    Buffer b;
    Add(b, {Wave::Noise, 0, len, 12000, 0, vol, attack, len * 0.8});
    LowPass(b, 0, len, c0, c1);
    return b;
}

// Takes `a` by value, so the caller's buffer stays unchanged. The result reaches to whichever
// sound ends later, and a gap between them is silence. Sums are not limited here; the later Finish
// brings them into range.
Buffer Mix(Buffer a, const Buffer& b, double offset = 0) {
    const std::size_t o = static_cast<std::size_t>(offset * kRate);
    if (a.size() < o + b.size()) a.resize(o + b.size(), 0.0f);
    for (std::size_t i = 0; i < b.size(); ++i) a[o + i] += b[i];
    return a;
}

// Maps each file name, without extension, to a function that builds the sound. The functions
// capture nothing and use only local buffers, so worker threads can run them side by side. Since
// main scales each effect to the same peak, volumes here set the balance inside one effect, not
// its loudness against the others.
std::map<std::string, std::function<Buffer()>> Effects() {
    return {
        {"jump1", [] { return Blip(280, 720, 0.16); }},
        {"jump2", [] { return Mix(Blip(420, 900, 0.1), Blip(620, 1300, 0.14), 0.07); }},
        {"boost",
         [] {
             // The noise is already filtered when the saw is added, so the sweep does not dull the
             // saw.
             Buffer b = NoiseBurst(0.7, 300, 4000, 0.5, 0.1);
             Add(b, {Wave::Saw, 0, 0.7, 110, 440, 0.35, 0.05, 0.3});
             return b;
         }},
        {"ingredient", [] { return Chime({88, 95}, 0.07, 0.25); }},
        {"take-a-hit",
         [] {
             Buffer b = Blip(420, 110, 0.32, Wave::Square, 0.5);
             return Mix(b, NoiseBurst(0.18, 2000, 200, 0.7));
         }},
        {"achievement", [] { return Chime({72, 76, 79, 84}, 0.07, 0.3, Wave::Triangle); }},
        {"start-counting", [] { return Blip(880, 0, 0.18, Wave::Square, 0.4); }},
        {"go", [] { return Mix(Blip(1320, 0, 0.45, Wave::Square, 0.4), Blip(660, 0, 0.45, Wave::Triangle, 0.4)); }},
        {"count-clock", [] { return Mix(Blip(2000, 1500, 0.03, Wave::Triangle), Blip(1200, 900, 0.03, Wave::Triangle), 0.25); }},
        {"count-score-game", [] { return Blip(1400, 1600, 0.05, Wave::Triangle, 0.4); }},
        {"count-score-menu", [] { return Mix(Blip(1200, 1300, 0.05, Wave::Triangle, 0.4), Blip(1500, 1600, 0.05, Wave::Triangle, 0.3), 0.08); }},
        {"menu-button", [] { return Blip(1100, 700, 0.06, Wave::Triangle, 0.6); }},
        {"add-medal", [] { return Chime({79, 84, 88, 91, 96}, 0.05, 0.35); }},
        {"ball",
         [] {
             Buffer b;
             // The last two values are vibrato: the pitch swings by 8% thirty times a second while
             // it slides upwards.
             Add(b, {Wave::Sine, 0, 0.3, 160, 340, 0.7, 0.002, 0.2, 0.08, 30});
             return b;
         }},
        {"banner-end", [] { return Mix(Blip(140, 50, 0.25, Wave::Sine, 0.8), NoiseBurst(0.1, 1500, 300, 0.4)); }},
        {"start-banner-drop2", [] { return Mix(Blip(1800, 300, 0.5, Wave::Sine, 0.4), Blip(120, 45, 0.25, Wave::Sine, 0.8), 0.45); }},
        {"scale-label", [] { return Blip(500, 1100, 0.08, Wave::Sine, 0.6); }},
        {"jam",
         [] {
             Buffer b;
             Add(b, {Wave::Sine, 0, 0.35, 180, 90, 0.7, 0.01, 0.2, 0.3, 14});
             return b;
         }},
        {"eat",
         [] {
             Buffer b;
             // Three bites start at 0, 0.1 and 0.2 s, each 0.06 s long, leaving 0.04 s of silence
             // between them. They are identical, because the noise seed depends only on frequency
             // and start.
             for (int k = 0; k < 3; ++k) b = Mix(b, NoiseBurst(0.06, 3000, 800, 0.6), k * 0.1);
             return b;
         }},
        {"invite", [] { return Chime({81, 76}, 0.22, 0.45); }},
        {"area-selection", [] { return NoiseBurst(0.35, 400, 3500, 0.6, 0.12); }},
        {"map-character-selection", [] { return Mix(Blip(900, 1500, 0.08, Wave::Sine), Blip(1200, 1900, 0.1, Wave::Sine), 0.1); }},
        {"zappi",
         [] {
             Buffer b;
             // The final 0.3 is the duty, a narrow pulse with a buzzier tone than an even square.
             Add(b, {Wave::Square, 0, 0.45, 70, 0, 0.4, 0.01, 0.1, 0.3, 40, 0.3});
             return Mix(b, NoiseBurst(0.45, 5000, 2000, 0.3));
         }},
        {"thunder",
         [] {
             Buffer b = NoiseBurst(2.2, 900, 120, 0.9, 0.02);
             // The second rumble runs from 0.3 to 1.5 s, inside the first, so the sound stays 2.2
             // s long.
             return Mix(b, NoiseBurst(1.2, 400, 80, 0.9, 0.1), 0.3);
         }},
        {"rain", [] { return NoiseBurst(3.0, 2500, 2500, 0.5, 0.3); }},
        {"balloon",
         [] {
             Buffer b;
             Add(b, {Wave::Triangle, 0, 0.4, 300, 700, 0.6, 0.01, 0.2, 0.05, 18});
             return b;
         }},
        {"birds1", [] { return Mix(Blip(2600, 3400, 0.08, Wave::Sine), Blip(2800, 3600, 0.1, Wave::Sine), 0.14); }},
        {"birds2",
         [] {
             Buffer b;
             // Each chirp falls in pitch and starts lower than the one before: 3200, 3000, 2800,
             // then 2600 Hz.
             for (int k = 0; k < 4; ++k) b = Mix(b, Blip(3200 - k * 200, 2400 - k * 150, 0.06, Wave::Sine), k * 0.09);
             return b;
         }},
        {"firework1", [] { return Mix(Blip(900, 2400, 0.4, Wave::Sine, 0.3), NoiseBurst(0.5, 4000, 300, 0.9), 0.38); }},
        {"firework2", [] { return Mix(Blip(1100, 2800, 0.3, Wave::Sine, 0.3), NoiseBurst(0.6, 6000, 500, 0.9), 0.28); }},
    };
}

// A looping tune: a chord progression with bass, arpeggios, a melody drawn from the chord notes and
// drums. Every bar is the same length so the loop joins without a seam.
Buffer Tune(double bpm, const std::vector<std::vector<int>>& chords, const std::vector<int>& melody, bool drive) {
    // One chord fills one bar of four beats. At 100 bpm a beat is 0.6 s and a bar 2.4 s, so eight
    // chords make a loop of 19.2 s.
    const double beat = 60.0 / bpm, bar = beat * 4;
    const double total = bar * chords.size();
    Buffer b(static_cast<std::size_t>(total * kRate) + 1, 0.0f);
    for (std::size_t c = 0; c < chords.size(); ++c) {
        const double t0 = c * bar;
        const auto& ch = chords[c];
        for (int k = 0; k < 4; ++k) {  // bass on every beat, the fifth on the off beats
            // The root drops two octaves and beats two and four add seven semitones: a chord on 60
            // plays 36, 43, 36, 43. A chord must hold at least one note, here and for the
            // arpeggio's modulo.
            Add(b, {Wave::Triangle, t0 + k * beat, beat * 0.9, Note(ch[0] - 24 + (k % 2 ? 7 : 0)), 0, 0.45, 0.005, 0.1});
        }
        for (int k = 0; k < 8; ++k)  // arpeggio in eighths
            Add(b, {Wave::Square, t0 + k * beat / 2, beat * 0.45, Note(ch[static_cast<std::size_t>(k) % ch.size()] + 12), 0,
                    0.08, 0.003, 0.08, 0, 6, 0.25});
        for (int k = 0; k < 4; ++k) {
            // Kick on one and three, snare on two and four, hats on eighths.
            if (k % 2 == 0) Add(b, {Wave::Sine, t0 + k * beat, 0.16, 130, 45, 0.8, 0.001, 0.1});
            // With `drive`, beats one and three get a noise hit too, at about a third of the
            // snare's volume.
            if (k % 2 == 1 || drive) {
                // Built in its own buffer because LowPass would otherwise filter the bass,
                // arpeggio and kick already mixed into `b`.
                Buffer snare;
                Add(snare, {Wave::Noise, 0, 0.12, 9000, 0, k % 2 ? 0.35 : 0.12, 0.001, 0.1});
                LowPass(snare, 0, 0.12, 4000, 1500);
                const std::size_t at = static_cast<std::size_t>((t0 + k * beat) * kRate);
                for (std::size_t i = 0; i < snare.size() && at + i < b.size(); ++i) b[at + i] += snare[i];
            }
        }
    }
    for (std::size_t i = 0; i < melody.size(); ++i) {
        // A negative entry is a rest. It still uses up its eighth, since the time comes from the
        // index.
        if (melody[i] < 0) continue;
        const double t = i * beat / 2;
        // The chords decide the length, so melody entries past the last bar are dropped.
        if (t >= total) break;
        Add(b, {Wave::Triangle, t, beat * 0.48, Note(melody[i]), 0, 0.32, 0.01, 0.12, 0.01, 5});
        Add(b, {Wave::Sine, t, beat * 0.48, Note(melody[i] + 12), 0, 0.08, 0.01, 0.12});
    }
    // Removes the spare sample allocated above, so the loop lasts just its bars and repeats in
    // time.
    b.resize(static_cast<std::size_t>(total * kRate));
    // The 2 ms fade, 88 samples, brings the end to zero without an audible dip where the loop
    // restarts.
    Finish(b, 0.8, 0.002);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data dir>\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path dir = argv[1];
    fs::create_directories(dir / "sounds");
    fs::create_directories(dir / "music");
    // Holds the recipe rather than the samples, so synthesis happens on the worker that takes the
    // job.
    struct Job {
        fs::path path;
        std::function<Buffer()> make;
        int kbps;
    };
    std::vector<Job> jobs;
    for (auto& [name, make] : Effects()) jobs.push_back({dir / "sounds" / (name + ".mp3"), make, 64});
    // Menus: a gentle loop in C major. Races: a quicker one in G.
    jobs.push_back({dir / "music" / "Tune_Alder.mp3",
                    [] {
                        // Eight chords need 64 melody entries, eight to the bar, and the list
                        // below fills them exactly. Changing the number of chords means changing
                        // the melody with it.
                        return Tune(100, {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}},
                                    {72, -1, 76, 79, 77, 76, 74, -1, 72, -1, 69, 72, 76, -1, 74, 72, 69, -1, 72, 74, 77, 76, 74, 72,
                                     71, -1, 74, 79, 77, 74, 71, -1, 72, 76, 79, -1, 84, 83, 81, 79, 76, -1, 72, 76, 81, -1, 79, 76,
                                     77, -1, 81, 77, 76, 74, 72, -1, 74, 71, 67, 71, 74, -1, 72, -1},
                                    false);
                    },
                    96});
    jobs.push_back({dir / "music" / "Tune_Birch.mp3",
                    [] {
                        // Twelve chords and 96 melody entries, about 20.6 s at 140 bpm.
                        return Tune(140, {{67, 71, 74}, {64, 67, 71}, {60, 64, 67}, {62, 66, 69}, {67, 71, 74}, {64, 67, 71}, {60, 64, 67}, {62, 66, 69},
                                          {64, 67, 71}, {60, 64, 67}, {62, 66, 69}, {67, 71, 74}},
                                    {79, 79, 83, 79, 86, -1, 83, 79, 76, 79, 83, -1, 81, 79, 76, -1, 72, 76, 79, 84, 83, 81, 79, 76,
                                     74, 78, 81, -1, 78, 76, 74, -1, 79, 83, 86, 83, 91, -1, 86, 83, 76, 79, 83, 88, 86, 83, 79, -1,
                                     72, 76, 79, 76, 84, 81, 79, 76, 74, 76, 78, 81, 79, -1, 79, -1, 76, 79, 83, 79, 88, 86, 83, 79,
                                     72, 76, 79, 84, 81, 79, 76, 72, 74, 78, 81, 86, 84, 81, 78, 74, 79, -1, 83, -1, 86, -1, 91, -1},
                                    true);
                    },
                    96});
    // Shared by the workers as a queue position. The atomic increment gives each index to one
    // thread, and a thread stops once its index is past the end. `jobs` must not change while they
    // run.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> pool;
    // Uses a third of the hardware threads but at least two, which also covers a reported count of
    // zero: 16 gives 5.
    for (unsigned t = 0; t < std::max(2u, std::thread::hardware_concurrency() / 3); ++t)
        pool.emplace_back([&] {
            for (std::size_t i = next++; i < jobs.size(); i = next++) {
                Buffer b = jobs[i].make();
                // Only effects are finished here. Tune has already finished the music with its own
                // lower peak and shorter fade, which a second pass would override.
                if (jobs[i].path.parent_path().filename() == "sounds") Finish(b);
                if (!WriteMp3(jobs[i].path.string(), b, jobs[i].kbps)) {
                    std::fprintf(stderr, "fennok-soundgen: cannot write %s\n", jobs[i].path.c_str());
                    // The worker carries on, so one run reports each file that cannot be written.
                    failed = true;
                }
            }
        });
    // The threads use `jobs`, `next` and `failed` by reference, so they must end before the result
    // is read and these go out of scope.
    for (auto& th : pool) th.join();
    if (failed) return 1;
    // Written only after every file succeeded, so a failed run does not create or update it. The
    // count includes the music.
    std::ofstream(dir / "sounds" / ".sounds") << jobs.size() << "\n";
    return 0;
}
