#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Vesk::sound {

constexpr int kRate = 44100;

// A mono buffer of samples in -1..1.
using Buffer = std::vector<float>;

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct Tone {
    Wave wave = Wave::Sine;
    double start = 0;        // seconds into the buffer
    double length = 0.2;     // seconds
    double freq = 440;       // Hz at the start
    double freqEnd = 0;      // Hz at the end (0: no slide)
    double volume = 0.5;
    double attack = 0.005, release = 0.1;  // seconds
    double vibrato = 0, vibratoRate = 6;   // depth (fraction of freq) and rate (Hz)
    double duty = 0.5;                     // square waves
};

// Mixes one tone into the buffer, growing it as needed.
void Add(Buffer& buffer, const Tone& tone);
// A one-pole low-pass over [from, to) seconds, cutoff sliding from c0 to c1 Hz.
void LowPass(Buffer& buffer, double from, double to, double c0, double c1);
// Scales the buffer so that its loudest sample is `peak`, then fades its last `fade` seconds.
void Finish(Buffer& buffer, double peak = 0.85, double fade = 0.01);
double Note(int midi);

// Encodes mono samples as an MP3 file; false when encoding or writing fails.
bool WriteMp3(const std::string& path, const Buffer& buffer, int kbps);

}  // namespace Vesk::sound
