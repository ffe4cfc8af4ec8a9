#pragma once
// Second-order IIR section (transposed direct form II) with the classic
// audio-cookbook low- and high-pass designs, Butterworth Q. One instance
// filters one channel.

#include <cmath>

namespace orvane::platform {

struct BiquadCoefficients {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

    enum class Kind { lowPass, highPass };

    /// Cutoff is kept inside 10 Hz ... 0.49 × sampleRate so the design stays stable.
    static BiquadCoefficients design(Kind kind, double cutoffHz, double sampleRate) {
        const double nyquistGuard = 0.49 * sampleRate;
        const double f = std::isfinite(cutoffHz) ? std::fmin(std::fmax(cutoffHz, 10.0), nyquistGuard) : nyquistGuard;
        const double w0 = 2.0 * M_PI * f / sampleRate;
        const double cosW = std::cos(w0);
        const double alpha = std::sin(w0) / (2.0 * M_SQRT1_2);
        const double a0 = 1.0 + alpha;
        const double side = kind == Kind::lowPass ? (1.0 - cosW) : (1.0 + cosW);
        BiquadCoefficients c;
        c.b0 = static_cast<float>(side / 2.0 / a0);
        c.b1 = static_cast<float>((kind == Kind::lowPass ? side : -side) / a0);
        c.b2 = c.b0;
        c.a1 = static_cast<float>(-2.0 * cosW / a0);
        c.a2 = static_cast<float>((1.0 - alpha) / a0);
        return c;
    }
};

class Biquad {
public:
    void reset() { z1_ = z2_ = 0; }

    void process(const BiquadCoefficients& c, float* samples, unsigned frames) {
        float z1 = z1_, z2 = z2_;
        for (unsigned i = 0; i < frames; ++i) {
            const float x = samples[i];
            const float y = c.b0 * x + z1;
            z1 = c.b1 * x - c.a1 * y + z2;
            z2 = c.b2 * x - c.a2 * y;
            samples[i] = y;
        }
        z1_ = z1;
        z2_ = z2;
    }

private:
    float z1_ = 0, z2_ = 0;
};

}  // namespace orvane::platform
