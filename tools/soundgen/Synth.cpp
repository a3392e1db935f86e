/*
 * Turns tone descriptions into float samples and saves them as MP3. Add sums tones into a shared
 * buffer without limiting them, so overlapping sounds may exceed 1 until Finish scales the whole
 * buffer to a peak. LowPass rewrites a stretch in place and affects whatever is already there, so
 * tones that should stay bright must be added after it. WriteMp3 comes last and clamps whatever is
 * still out of range.
 */
#include "Synth.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace Vesk::sound {

// Twelve steps double the frequency: 69 gives 440 Hz, 81 gives 880.
double Note(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

void Add(Buffer& b, const Tone& t) {
    const std::size_t first = static_cast<std::size_t>(t.start * kRate);
    const std::size_t count = static_cast<std::size_t>(t.length * kRate);
    if (b.size() < first + count) b.resize(first + count, 0.0f);
    // Seeding from the tone's own values makes its noise repeat from run to run.
    std::mt19937 rng(static_cast<unsigned>(t.freq * 7 + t.start * 1000));
    std::uniform_real_distribution<float> noise(-1, 1);
    double phase = 0;
    float held = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = static_cast<double>(i) / kRate;
        const double u = x / t.length;
        // The slide is exponential, even to the ear: halfway from 110 to 440 Hz is 220, not 275.
        double f = t.freqEnd > 0 ? t.freq * std::pow(t.freqEnd / t.freq, u) : t.freq;
        if (t.vibrato > 0) f *= 1 + t.vibrato * std::sin(2 * M_PI * t.vibratoRate * x);
        const double prev = phase;
        // Phase is accumulated in cycles and wrapped to 0..1, so a changing frequency bends the
        // wave without a jump.
        phase += f / kRate;
        phase -= std::floor(phase);
        double v = 0;
        switch (t.wave) {
            case Wave::Sine: v = std::sin(2 * M_PI * phase); break;
            case Wave::Square: v = phase < t.duty ? 0.7 : -0.7; break;
            case Wave::Triangle: v = 4 * std::abs(phase - 0.5) - 1; break;
            case Wave::Saw: v = (2 * phase - 1) * 0.7; break;
            case Wave::Noise:
                if (phase < prev) held = noise(rng);  // sample-and-hold noise at `freq`
                v = held;
                break;
        }
        double env = 1;
        if (x < t.attack) env = x / t.attack;
        const double left = t.length - x;
        // Multiplying keeps the envelope continuous when attack and release overlap in a short
        // tone.
        if (left < t.release) env *= std::max(0.0, left / t.release);
        b[first + i] += static_cast<float>(v * env * t.volume);
    }
}

void LowPass(Buffer& b, double from, double to, double c0, double c1) {
    const std::size_t s = static_cast<std::size_t>(from * kRate);
    const std::size_t e = std::min(b.size(), static_cast<std::size_t>(to * kRate));
    float y = 0;
    for (std::size_t i = s; i < e; ++i) {
        const double u = e > s ? static_cast<double>(i - s) / (e - s) : 0;
        const double c = c0 + (c1 - c0) * u;
        // Cutoff to smoothing factor: 4000 Hz gives about 0.43.
        const double a = 1 - std::exp(-2 * M_PI * c / kRate);
        y += static_cast<float>(a) * (b[i] - y);
        b[i] = y;
    }
}

void Finish(Buffer& b, double peak, double fade) {
    float top = 0;
    for (float v : b) top = std::max(top, std::abs(v));
    // A silent buffer is left alone, avoiding a division by zero.
    if (top > 0)
        for (float& v : b) v = static_cast<float>(v / top * peak);
    const std::size_t n = std::min(b.size(), static_cast<std::size_t>(fade * kRate));
    // Runs backwards from the last sample, which becomes exactly zero.
    for (std::size_t i = 0; i < n; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / n;
}

bool WriteMp3(const std::string& path, const Buffer& buffer, int kbps) {
    lame_t lame = lame_init();
    if (!lame) return false;
    lame_set_in_samplerate(lame, kRate);
    lame_set_out_samplerate(lame, kRate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, kbps);
    lame_set_quality(lame, 5);
    lame_set_bWriteVbrTag(lame, 0);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return false;
    }
    std::vector<short> pcm(buffer.size());
    for (std::size_t i = 0; i < buffer.size(); ++i)
        pcm[i] = static_cast<short>(std::clamp(buffer[i], -1.0f, 1.0f) * 32000);
    // LAME's worst case of 1.25 bytes per sample plus 7200, with spare room for the flush that
    // appends after it.
    std::vector<unsigned char> out(pcm.size() * 5 / 4 + 7200 + 16384);
    int n = lame_encode_buffer(lame, pcm.data(), pcm.data(), static_cast<int>(pcm.size()), out.data(),
                               static_cast<int>(out.size()));
    if (n < 0) {
        lame_close(lame);
        return false;
    }
    int m = lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n);
    lame_close(lame);
    if (m < 0) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(out.data(), 1, static_cast<std::size_t>(n + m), f) == static_cast<std::size_t>(n + m);
    // Closing comes first so the file is released even after a short write, and its result counts
    // because buffered data may fail only then.
    return std::fclose(f) == 0 && ok;
}

}  // namespace Vesk::sound
