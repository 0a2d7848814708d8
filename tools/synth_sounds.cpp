// Synthesises every sound the game plays and writes them as Ogg Vorbis files.
//
//   synth_sounds <output folder>
//
// Runs at build time (tools/CMakeLists.txt); the same program always writes the same files. The
// scenes name the results by asset path ("generated/sounds/jump.ogg"). A WAV of the same name
// left in the folder by an older build is removed, so the packed assets hold each sound once. Sound effects and interface
// sounds are mono, so they can be placed in the world; the music loops and the wind are stereo.
// Loops are seamless: each is rendered over two periods and the second is kept, so note tails and
// echoes of the end of the loop already sound at its start.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/wav.h"
#include "tools/vorbis_writer.h"

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTau = 2 * kPi;

using Mono = std::vector<float>;
struct Stereo {
  Mono l, r;
};

// ---------------------------------------------------------------- building blocks

// A small deterministic generator (xorshift64*), one per sound with a fixed seed.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  double Uniform() {  // [0, 1)
    s_ ^= s_ >> 12;
    s_ ^= s_ << 25;
    s_ ^= s_ >> 27;
    return double((s_ * 0x2545F4914F6CDD1Dull) >> 11) * (1.0 / 9007199254740992.0);
  }
  double Range(double a, double b) { return a + (b - a) * Uniform(); }
  double Noise() { return 2 * Uniform() - 1; }

 private:
  uint64_t s_;
};

size_t Samples(double seconds) { return static_cast<size_t>(std::lround(std::max(0.0, seconds) * kRate)); }
double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12); }

// Attack then exponential decay with time constant tau.
double Hit(double t, double attack, double tau) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / tau);
}

// Attack, hold until `length`, then release; smooth (raised-cosine) edges.
double Gate(double t, double length, double attack, double release) {
  if (t < 0 || t > length + release) return 0;
  double a = t < attack ? 0.5 - 0.5 * std::cos(kPi * t / attack) : 1;
  double r = t > length ? 0.5 + 0.5 * std::cos(kPi * (t - length) / release) : 1;
  return a * r;
}

// RBJ biquad; coefficients can change per sample (set before Run).
class Biquad {
 public:
  void LowPass(double f, double q) { Design(f, q, 0); }
  void HighPass(double f, double q) { Design(f, q, 1); }
  void BandPass(double f, double q) { Design(f, q, 2); }
  float Run(double x) {
    double y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return static_cast<float>(y);
  }

 private:
  void Design(double f, double q, int kind) {
    f = std::clamp(f, 10.0, kRate * 0.45);
    double w = kTau * f / kRate, c = std::cos(w), s = std::sin(w), alpha = s / (2 * q);
    double b0, b1, b2;
    if (kind == 0) b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2;
    else if (kind == 1) b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2;
    else b0 = alpha, b1 = 0, b2 = -alpha;
    double a0 = 1 + alpha;
    b0_ = b0 / a0, b1_ = b1 / a0, b2_ = b2 / a0, a1_ = -2 * c / a0, a2_ = (1 - alpha) / a0;
  }
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

// Band-limited sawtooth and square by polyBLEP.
double Blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}
struct Osc {
  double phase = 0;  // cycles
  double Saw(double hz) {
    double dt = hz / kRate, v = 2 * phase - 1 - Blep(phase, dt);
    Step(dt);
    return v;
  }
  double Square(double hz) {
    double dt = hz / kRate;
    double v = (phase < 0.5 ? 1 : -1) + Blep(phase, dt) - Blep(std::fmod(phase + 0.5, 1.0), dt);
    Step(dt);
    return v;
  }
  double Sine(double hz) {
    double v = std::sin(kTau * phase);
    Step(hz / kRate);
    return v;
  }
  void Step(double dt) {
    phase += dt;
    phase -= std::floor(phase);
  }
};

// A stereo room (parallel damped combs into series all-passes per side).
class Reverb {
 public:
  explicit Reverb(double room = 0.82, double damp = 0.3) : feedback_(room), damp_(damp) {
    const int combs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    const int passes[] = {556, 441, 341, 225};
    for (int side = 0; side < 2; ++side) {
      for (int c : combs) comb_[side].push_back({std::vector<float>(size_t(c + 23 * side)), 0, 0});
      for (int p : passes) pass_[side].push_back({std::vector<float>(size_t(p + 23 * side)), 0, 0});
    }
  }
  // Adds the room of `in` into `out` at level `wet`.
  void Process(const Stereo& in, Stereo& out, float wet) {
    for (size_t i = 0; i < in.l.size(); ++i) {
      float x = 0.015f * (in.l[i] + in.r[i]);
      out.l[i] += 3 * wet * Side(0, x);
      out.r[i] += 3 * wet * Side(1, x);
    }
  }

 private:
  struct Line {
    std::vector<float> buf;
    size_t at;
    float store;
  };
  float Side(int side, float x) {
    float y = 0;
    for (auto& c : comb_[side]) {
      float o = c.buf[c.at];
      c.store = static_cast<float>(o * (1 - damp_) + c.store * damp_);
      c.buf[c.at] = static_cast<float>(x + c.store * feedback_);
      c.at = (c.at + 1) % c.buf.size();
      y += o;
    }
    for (auto& p : pass_[side]) {
      float o = p.buf[p.at];
      p.buf[p.at] = y + o * 0.5f;
      p.at = (p.at + 1) % p.buf.size();
      y = o - y;
    }
    return y;
  }
  double feedback_, damp_;
  std::vector<Line> comb_[2], pass_[2];
};

// A feedback echo of `delay` seconds per side, added into `io`.
void Echo(Stereo& io, double delayL, double delayR, float feedback, float wet) {
  auto run = [&](Mono& ch, double delay) {
    size_t n = Samples(delay);
    std::vector<float> line(std::max<size_t>(n, 1));
    size_t at = 0;
    for (float& s : ch) {
      float d = line[at];
      line[at] = s + d * feedback;
      at = (at + 1) % line.size();
      s += wet * d;
    }
  };
  run(io.l, delayL);
  run(io.r, delayR);
}

void Add(Mono& dst, const Mono& src, double start, float gain = 1) {
  size_t at = Samples(start);
  for (size_t i = 0; i < src.size() && at + i < dst.size(); ++i) dst[at + i] += gain * src[i];
}
// Equal-power pan: -1 left, 0 centre, 1 right.
void Add(Stereo& dst, const Mono& src, double start, float gain, float pan) {
  double a = (pan + 1) * kPi / 4;
  Add(dst.l, src, start, static_cast<float>(gain * std::cos(a) * std::sqrt(2.0)));
  Add(dst.r, src, start, static_cast<float>(gain * std::sin(a) * std::sqrt(2.0)));
}

float Peak(const Mono& m) {
  float p = 0;
  for (float s : m) p = std::max(p, std::fabs(s));
  return p;
}
void Normalize(Mono& m, double peakDb) {
  float p = Peak(m);
  if (p <= 0) return;
  float g = static_cast<float>(std::pow(10.0, peakDb / 20) / p);
  for (float& s : m) s *= g;
}
void Normalize(Stereo& st, double peakDb) {
  float p = std::max(Peak(st.l), Peak(st.r));
  if (p <= 0) return;
  float g = static_cast<float>(std::pow(10.0, peakDb / 20) / p);
  for (float& s : st.l) s *= g;
  for (float& s : st.r) s *= g;
}
// Gentle saturation for the music bus: linear at low levels, rounds off peaks.
void Soften(Stereo& st, float drive) {
  for (Mono* ch : {&st.l, &st.r})
    for (float& s : *ch) s = std::tanh(drive * s) / drive;
}
// Short fades so one-shot sounds never click at their ends.
void FadeEnds(Mono& m, double in = 0.002, double out = 0.01) {
  size_t a = std::min(Samples(in), m.size()), b = std::min(Samples(out), m.size());
  for (size_t i = 0; i < a; ++i) m[i] *= float(i) / float(a);
  for (size_t i = 0; i < b; ++i) m[m.size() - 1 - i] *= float(i) / float(b);
}
// One period of a loop from a signal rendered continuously over two periods plus `fade` seconds:
// the second period, whose first `fade` seconds are cross-faded with what followed it, so the
// loop's end runs straight into its start. `uncorrelated` picks an equal-power fade (noise) over
// a linear one (repeating notes).
constexpr double kSeam = 0.04;
Mono Seamless(const Mono& y, double period, bool uncorrelated = true, double fade = kSeam) {
  const size_t p = Samples(period), f = std::min(Samples(fade), p);
  Mono o(p);
  for (size_t i = 0; i < p; ++i) {
    float a = 2 * p + i < y.size() || i >= f ? y[p + i] : 0.f;
    if (i < f && 2 * p + i < y.size()) {
      double w = double(i) / double(f);
      double ga = uncorrelated ? std::sin(w * kPi / 2) : w, gb = uncorrelated ? std::cos(w * kPi / 2) : 1 - w;
      o[i] = static_cast<float>(a * ga + y[2 * p + i] * gb);
    } else {
      o[i] = a;
    }
  }
  return o;
}
size_t LoopSamples(double period) { return 2 * Samples(period) + Samples(kSeam); }

// Removes any offset below 25 Hz.
void DcBlock(Mono& m) {
  Biquad hp;
  hp.HighPass(25, 0.7);
  for (float& s : m) s = hp.Run(s);
}

// ---------------------------------------------------------------- instruments

// A body thump: a sine gliding down from f0 to f1.
Mono Thump(double f0, double f1, double glide, double tau, double length) {
  Mono m(Samples(length));
  Osc o;
  for (size_t i = 0; i < m.size(); ++i) {
    double t = double(i) / kRate;
    double f = f1 + (f0 - f1) * std::exp(-t / glide);
    m[i] = static_cast<float>(o.Sine(f) * Hit(t, 0.002, tau));
  }
  return m;
}

// Band-passed noise whose centre moves from f0 to f1 (exponentially) over its length.
Mono Swish(Rng& rng, double f0, double f1, double q, double attack, double tau, double length) {
  Mono m(Samples(length));
  Biquad bp;
  for (size_t i = 0; i < m.size(); ++i) {
    double t = double(i) / kRate, u = std::min(1.0, t / length);
    if (i % 16 == 0) bp.BandPass(f0 * std::pow(f1 / f0, u), q);
    m[i] = static_cast<float>(bp.Run(rng.Noise()) * Hit(t, attack, tau));
  }
  return m;
}

// A struck bell: inharmonic partials (ratio, level, decay) over a base frequency.
Mono Bell(double hz, double length, std::initializer_list<std::array<double, 3>> partials) {
  Mono m(Samples(length));
  for (auto& p : partials) {
    Osc o;
    for (size_t i = 0; i < m.size(); ++i) {
      double t = double(i) / kRate;
      m[i] += static_cast<float>(p[1] * o.Sine(hz * p[0]) * Hit(t, 0.001, p[2]));
    }
  }
  return m;
}

// Soft electric piano: a sine carrier frequency-modulated by a sine an octave up whose depth dies
// away, with a little detuned second voice for warmth.
Mono Piano(double hz, double length) {
  Mono m(Samples(length + 0.6));
  Osc car, mod, car2;
  for (size_t i = 0; i < m.size(); ++i) {
    double t = double(i) / kRate;
    double index = 0.25 + 1.4 * std::exp(-t / 0.25);
    double v = 0.8 * std::sin(kTau * car.phase + index * std::sin(kTau * mod.phase)) + 0.25 * car2.Sine(hz * 1.003);
    car.Step(hz / kRate);
    mod.Step(2 * hz / kRate);
    m[i] = static_cast<float>(v * Hit(t, 0.004, 1.1) * Gate(t, length, 0.004, 0.35));
  }
  return m;
}

// Warm pad: three detuned saws through a low-pass, slow attack and release.
Mono Pad(double hz, double length, double cutoff) {
  Mono m(Samples(length + 0.8));
  Osc a, b, c;
  Biquad lp;
  lp.LowPass(cutoff, 0.6);
  for (size_t i = 0; i < m.size(); ++i) {
    double t = double(i) / kRate;
    double v = (a.Saw(hz * 0.996) + b.Saw(hz) + c.Saw(hz * 1.004)) / 3;
    m[i] = static_cast<float>(lp.Run(v) * Gate(t, length, 0.35, 0.7));
  }
  return m;
}

// Round bass: sine with a touch of its octave, softly saturated.
Mono Bass(double hz, double length) {
  Mono m(Samples(length + 0.08));
  Osc o, o2;
  for (size_t i = 0; i < m.size(); ++i) {
    double t = double(i) / kRate;
    double v = o.Sine(hz) + 0.3 * o2.Sine(hz * 2);
    m[i] = static_cast<float>(std::tanh(1.4 * v) * Gate(t, length, 0.006, 0.06) * (0.75 + 0.25 * std::exp(-t / 0.2)));
  }
  return m;
}

// Plucked synth: a saw whose low-pass closes quickly.
Mono Pluck(double hz, double length, double bright) {
  Mono m(Samples(length + 0.15));
  Osc o, o2;
  Biquad lp;
  for (size_t i = 0; i < m.size(); ++i) {
    double t = double(i) / kRate;
    if (i % 16 == 0) lp.LowPass(500 + bright * std::exp(-t / 0.09), 0.9);
    double v = 0.6 * o.Saw(hz) + 0.4 * o2.Square(hz * 0.5 * 1.002);
    m[i] = static_cast<float>(lp.Run(v) * Hit(t, 0.002, 0.18) * Gate(t, length, 0.002, 0.1));
  }
  return m;
}

// Marimba-like mallet: fundamental and its fourth-ish partial, quick decay.
Mono Mallet(double hz, double length) {
  return Bell(hz, length, {{1.0, 0.8, 0.35}, {3.93, 0.18, 0.06}, {2.0, 0.12, 0.15}});
}

// Lead: square and saw, low-passed, with delayed vibrato.
Mono Lead(double hz, double length) {
  Mono m(Samples(length + 0.12));
  Osc o, o2, lfo;
  Biquad lp;
  lp.LowPass(2600, 0.7);
  for (size_t i = 0; i < m.size(); ++i) {
    double t = double(i) / kRate;
    double vib = 1 + 0.006 * std::min(1.0, t / 0.25) * lfo.Sine(5.5);
    double v = 0.5 * o.Square(hz * vib) + 0.5 * o2.Saw(hz * vib * 1.003);
    m[i] = static_cast<float>(lp.Run(v) * Gate(t, length, 0.01, 0.1));
  }
  return m;
}

Mono Kick(double punch) {
  Mono m = Thump(150, 48, 0.035, 0.22, 0.45);
  Mono click(Samples(0.004));
  for (size_t i = 0; i < click.size(); ++i) click[i] = static_cast<float>(punch * std::sin(kPi * double(i) / click.size()));
  Add(m, click, 0, 0.6f);
  return m;
}

Mono Clap(Rng& rng) {
  Mono m(Samples(0.3));
  Biquad bp;
  bp.BandPass(1400, 0.8);
  for (size_t i = 0; i < m.size(); ++i) {
    double t = double(i) / kRate;
    // three quick bursts, then the tail
    double env = 0;
    for (double at : {0.0, 0.011, 0.022}) env = std::max(env, Hit(t - at, 0.0005, 0.006));
    env = std::max(env, 0.7 * Hit(t - 0.025, 0.001, 0.09));
    m[i] = static_cast<float>(bp.Run(rng.Noise()) * env);
  }
  Add(m, Thump(220, 180, 0.02, 0.04, 0.1), 0, 0.25f);
  return m;
}

Mono Hat(Rng& rng, double tau) {
  Mono m(Samples(tau * 6));
  Biquad hp;
  hp.HighPass(7500, 0.7);
  for (size_t i = 0; i < m.size(); ++i) m[i] = static_cast<float>(hp.Run(rng.Noise()) * Hit(double(i) / kRate, 0.0005, tau));
  return m;
}

Mono Shaker(Rng& rng) {
  Mono m(Samples(0.12));
  Biquad bp;
  bp.BandPass(6000, 1.2);
  for (size_t i = 0; i < m.size(); ++i) {
    double t = double(i) / kRate;
    m[i] = static_cast<float>(bp.Run(rng.Noise()) * Hit(t, 0.012, 0.03));
  }
  return m;
}

Mono Rim() { return Bell(820, 0.12, {{1.0, 0.7, 0.025}, {1.62, 0.35, 0.018}}); }

// ---------------------------------------------------------------- sound effects

Mono Walk() {
  // Four footsteps on a packed dirt road, alternating feet, 0.32 s apart, as a loop.
  const double step = 0.32, period = 4 * step;
  Rng rng(11);
  Mono twice(LoopSamples(period));
  for (int k = 0; k < 9; ++k) {
    double v = (k % 2 ? 0.06 : -0.04) + 0.03 * std::sin(k * 1.7);  // left and right feet differ
    double at = k * step;
    Add(twice, Thump(95 * (1 + v), 52, 0.025, 0.035, 0.2), at, 0.55f);
    Add(twice, Swish(rng, 2100 * (1 + 2 * v), 1300, 0.9, 0.003, 0.04, 0.18), at + 0.004, 0.5f);
    Add(twice, Swish(rng, 1500, 900, 1.1, 0.004, 0.03, 0.12), at + 0.045, 0.25f);  // the toe
    Mono grit(Samples(0.14));
    Biquad hp;
    hp.HighPass(3200, 0.7);
    for (size_t i = 0; i < grit.size(); ++i)
      grit[i] = static_cast<float>(hp.Run(rng.Uniform() < 0.08 ? rng.Noise() : 0) * Hit(double(i) / kRate, 0.002, 0.05));
    Add(twice, grit, at + 0.006, 0.6f);
  }
  DcBlock(twice);
  Mono loop = Seamless(twice, period, false);
  Normalize(loop, -4);
  return loop;
}

Mono Jump() {
  Rng rng(12);
  Mono m(Samples(0.42));
  Osc o, o2;
  for (size_t i = 0; i < m.size(); ++i) {
    double t = double(i) / kRate;
    double f = 250 * std::pow(2.0, 1.4 * (1 - std::exp(-t / 0.07)));  // springs up ~1.4 octaves
    m[i] = static_cast<float>((o.Sine(f) + 0.22 * o2.Sine(2 * f)) * Hit(t, 0.005, 0.09));
  }
  Add(m, Swish(rng, 600, 2600, 1.4, 0.03, 0.08, 0.35), 0.01, 0.35f);
  Add(m, Thump(140, 70, 0.02, 0.025, 0.1), 0, 0.35f);
  FadeEnds(m);
  Normalize(m, -3);
  return m;
}

Mono HorizontalButton() {
  Rng rng(13);
  Mono m = Swish(rng, 3400, 1100, 2.2, 0.018, 0.045, 0.24);
  Mono fwip(Samples(0.12));
  Osc o;
  for (size_t i = 0; i < fwip.size(); ++i) {
    double t = double(i) / kRate;
    fwip[i] = static_cast<float>(o.Sine(560 - 1400 * t) * Hit(t, 0.006, 0.035));
  }
  Add(m, fwip, 0, 0.25f);
  FadeEnds(m);
  Normalize(m, -4);
  return m;
}

Mono Fail() {
  Rng rng(14);
  Mono m(Samples(1.7));
  // The character shatters: a low crack, a burst, and a spray of glassy pings.
  Add(m, Thump(110, 55, 0.03, 0.07, 0.3), 0, 0.6f);
  {
    Mono burst(Samples(0.3));
    Biquad hp;
    hp.HighPass(1800, 0.7);
    for (size_t i = 0; i < burst.size(); ++i) burst[i] = static_cast<float>(hp.Run(rng.Noise()) * Hit(double(i) / kRate, 0.001, 0.05));
    Add(m, burst, 0, 0.45f);
  }
  for (int k = 0; k < 42; ++k) {
    double u = rng.Uniform();
    double at = 0.32 * u * u;
    Mono ping = Bell(rng.Range(2400, 6800), 0.3, {{1.0, 1.0, rng.Range(0.03, 0.11)}, {2.76, 0.3, 0.02}});
    Add(m, ping, at, static_cast<float>(rng.Range(0.04, 0.12)));
  }
  // Then a sad little "wah wah wah waah", falling a semitone each time.
  const double notes[4][3] = {{392.0, 0.36, 0.22}, {370.0, 0.6, 0.22}, {349.2, 0.84, 0.22}, {329.6, 1.08, 0.52}};
  for (auto& n : notes) {
    Mono tone(Samples(n[2] + 0.1));
    Osc o, o2, lfo;
    Biquad lp;
    for (size_t i = 0; i < tone.size(); ++i) {
      double t = double(i) / kRate;
      double bend = n[2] > 0.4 ? 1 - 0.03 * std::max(0.0, t - 0.3) : 1;
      double vib = 1 + (n[2] > 0.4 ? 0.012 : 0.004) * lfo.Sine(5.5) * std::min(1.0, t / 0.1);
      double wah = std::sin(kPi * std::min(1.0, t / (n[2] + 0.05)));  // each note opens and closes
      if (i % 16 == 0) lp.LowPass(350 + 1500 * wah, 1.1);
      double v = 0.7 * o.Saw(n[0] * bend * vib) + 0.3 * o2.Sine(n[0] * bend * vib);
      tone[i] = static_cast<float>(lp.Run(v) * (0.5 + 0.5 * wah) * Gate(t, n[2], 0.02, 0.07));
    }
    Add(m, tone, n[1], 0.42f);
  }
  FadeEnds(m);
  Normalize(m, -3);
  return m;
}

Mono DoorOpen() {
  Rng rng(15);
  const double length = 1.9, slide = 1.45;
  Mono m(Samples(length));
  // A latch clank, then a heavy stone door grinding along its track, then it stops with a thud.
  Add(m, Bell(430, 0.5, {{1.0, 0.5, 0.16}, {2.71, 0.35, 0.09}, {4.73, 0.2, 0.05}}), 0, 0.3f);
  double brown = 0;
  Biquad lp, bp;
  lp.LowPass(190, 0.8);
  bp.BandPass(700, 1.3);
  double jitter = 1, target = 1;
  for (size_t i = 0; i < m.size(); ++i) {
    double t = double(i) / kRate;
    if (i % 2205 == 0) target = rng.Range(0.55, 1.0);  // the grind catches and frees, 20 times a second
    jitter += (target - jitter) * 0.002;
    brown = 0.995 * brown + 0.1 * rng.Noise();
    double env = Gate(t - 0.08, slide - 0.08, 0.25, 0.12);
    double grind = bp.Run(rng.Noise()) * (0.6 + 0.4 * std::fabs(std::sin(kTau * 13 * t)));
    m[i] += static_cast<float>(env * jitter * (1.6 * lp.Run(brown) + 0.22 * grind));
  }
  Add(m, Thump(85, 50, 0.04, 0.13, 0.45), slide, 0.75f);
  Mono dust(Samples(0.3));
  Biquad dlp;
  dlp.LowPass(600, 0.7);
  for (size_t i = 0; i < dust.size(); ++i) dust[i] = static_cast<float>(dlp.Run(rng.Noise()) * Hit(double(i) / kRate, 0.002, 0.07));
  Add(m, dust, slide, 0.5f);
  DcBlock(m);
  FadeEnds(m);
  Normalize(m, -3);
  return m;
}

Mono ButtonClick() {
  Mono m = Bell(1500, 0.07, {{1.0, 1.0, 0.007}, {2.07, 0.3, 0.003}});
  Add(m, Thump(700, 500, 0.01, 0.01, 0.05), 0, 0.4f);
  FadeEnds(m, 0.0005, 0.005);
  Normalize(m, -7);
  return m;
}

Mono Chime(std::initializer_list<std::pair<double, double>> notes, double length) {
  Mono m(Samples(length));
  for (auto [midi, at] : notes) {
    double hz = Midi(midi);
    Add(m, Bell(hz, length - at, {{1.0, 0.7, 0.22}, {2.0, 0.2, 0.12}, {3.0, 0.08, 0.05}}), at, 0.5f);
  }
  // A short bright room.
  Stereo st{m, m};
  Stereo wet{Mono(m.size()), Mono(m.size())};
  Reverb room(0.7, 0.4);
  room.Process(st, wet, 0.3f);
  for (size_t i = 0; i < m.size(); ++i) m[i] += 0.5f * (wet.l[i] + wet.r[i]);
  FadeEnds(m, 0.001, 0.05);
  Normalize(m, -8);
  return m;
}

Mono ScreenOpen() { return Chime({{76, 0.0}, {83, 0.07}}, 0.55); }
Mono ScreenClose() { return Chime({{83, 0.0}, {76, 0.07}}, 0.5); }

// ---------------------------------------------------------------- trap movement

Mono TrapSlide() {
  // A stone block grinding along, as a loop: modulation runs whole cycles per period.
  const double period = 1.2;
  Rng rng(21);
  Mono twice(LoopSamples(period));
  double brown = 0;
  Biquad lp, bp;
  lp.LowPass(480, 0.8);
  bp.BandPass(950, 1.6);
  for (size_t i = 0; i < twice.size(); ++i) {
    double t = double(i) / kRate, u = t / period;
    brown = 0.993 * brown + 0.1 * rng.Noise();
    double grain = 0.65 + 0.2 * std::sin(kTau * 9 * u) + 0.15 * std::sin(kTau * 23 * u + 1.3);
    double hum = 0.25 * std::sin(kTau * 48 * t);
    twice[i] = static_cast<float>(grain * (1.3 * lp.Run(brown) + 0.3 * bp.Run(rng.Noise())) + 0.15 * hum);
  }
  DcBlock(twice);
  Mono loop = Seamless(twice, period);
  Normalize(loop, -5);
  return loop;
}

Mono TrapSpin() {
  // A spinning blade: four whooshes per loop over a low motor whirr.
  const double period = 0.8;
  Rng rng(22);
  Mono twice(LoopSamples(period));
  Biquad bp, lp;
  lp.LowPass(420, 0.8);
  Osc motor;
  for (size_t i = 0; i < twice.size(); ++i) {
    double t = double(i) / kRate, u = t / period;
    double sweep = std::pow(std::fabs(std::sin(kPi * 4 * u)), 3);
    if (i % 16 == 0) bp.BandPass(700 + 2600 * sweep, 1.8);
    double whoosh = bp.Run(rng.Noise()) * (0.15 + sweep);
    twice[i] = static_cast<float>(whoosh + 0.35 * lp.Run(motor.Saw(110 * (1 + 0.01 * std::sin(kTau * 2 * u)))));
  }
  DcBlock(twice);
  Mono loop = Seamless(twice, period);
  Normalize(loop, -5);
  return loop;
}

Mono TrapFall() {
  Rng rng(23);
  Mono m(Samples(1.1));
  const double impact = 0.45;
  // Rushing air, falling in pitch, then the landing.
  Mono air = Swish(rng, 2600, 320, 1.5, 0.35, 0.06, impact + 0.05);
  Add(m, air, 0, 0.45f);
  Add(m, Thump(115, 48, 0.05, 0.16, 0.6), impact, 0.8f);
  Mono crunch(Samples(0.35));
  Biquad lp;
  lp.LowPass(900, 0.7);
  for (size_t i = 0; i < crunch.size(); ++i)
    crunch[i] = static_cast<float>(lp.Run(rng.Noise()) * Hit(double(i) / kRate, 0.001, 0.08));
  Add(m, crunch, impact, 0.6f);
  for (int k = 0; k < 14; ++k)  // rubble settling
    Add(m, Thump(rng.Range(180, 320), 120, 0.01, 0.015, 0.06), impact + 0.03 + 0.35 * rng.Uniform(),
        static_cast<float>(rng.Range(0.05, 0.15)));
  FadeEnds(m);
  Normalize(m, -3);
  return m;
}

Mono TrapShake() {
  // A platform rattling on its supports, as a loop.
  const double period = 0.8;
  Rng rng(24);
  std::vector<std::pair<double, double>> knocks;  // time in the period, level
  for (int k = 0; k < 12; ++k) knocks.push_back({period * (k + 0.6 * rng.Uniform()) / 12, rng.Range(0.4, 1.0)});
  Mono twice(LoopSamples(period));
  for (int rep = 0; rep < 3; ++rep)
    for (auto [at, level] : knocks)
      Add(twice, Thump(rng.Range(150, 230), 110, 0.008, 0.02, 0.08), rep * period + at, static_cast<float>(0.5 * level));
  double brown = 0;
  Biquad lp;
  lp.LowPass(260, 0.8);
  for (size_t i = 0; i < twice.size(); ++i) {
    double u = double(i) / kRate / period;
    brown = 0.994 * brown + 0.1 * rng.Noise();
    twice[i] += static_cast<float>(lp.Run(brown) * (0.7 + 0.3 * std::sin(kTau * 10 * u)));
  }
  DcBlock(twice);
  Mono loop = Seamless(twice, period);
  Normalize(loop, -5);
  return loop;
}

Mono TrapAppear() {
  Rng rng(25);
  Mono m(Samples(0.7));
  int k = 0;
  for (double note : {84.0, 88.0, 91.0, 96.0})
    Add(m, Bell(Midi(note), 0.6, {{1.0, 0.8, 0.12}, {2.0, 0.15, 0.05}}), 0.05 * k++, 0.3f);
  Mono shimmer(Samples(0.6));
  Biquad hp;
  hp.HighPass(6500, 0.7);
  for (size_t i = 0; i < shimmer.size(); ++i)
    shimmer[i] = static_cast<float>(hp.Run(rng.Noise()) * Hit(double(i) / kRate, 0.08, 0.15));
  Add(m, shimmer, 0, 0.2f);
  Add(m, Swish(rng, 400, 1800, 1.2, 0.1, 0.08, 0.35), 0, 0.25f);
  FadeEnds(m);
  Normalize(m, -4);
  return m;
}

// ---------------------------------------------------------------- ambience

Stereo Wind() {
  // Soft wind: two channels of noise under slowly wandering low-passes, as a loop.
  const double period = 8;
  Rng rng(31);
  Stereo twice{Mono(LoopSamples(period)), Mono(LoopSamples(period))};
  Biquad lpL, lpR, lpL2, lpR2;
  for (size_t i = 0; i < twice.l.size(); ++i) {
    double u = double(i) / kRate / period;
    double gust = 0.5 + 0.3 * std::sin(kTau * u) + 0.2 * std::sin(kTau * 3 * u + 0.7);
    if (i % 32 == 0) {
      lpL.BandPass(300 + 500 * gust, 0.7);
      lpR.BandPass(320 + 480 * (1 - 0.3 * std::sin(kTau * 2 * u)) * gust, 0.7);
      lpL2.LowPass(900, 0.7);
      lpR2.LowPass(900, 0.7);
    }
    twice.l[i] = static_cast<float>(lpL2.Run(lpL.Run(rng.Noise())) * gust);
    twice.r[i] = static_cast<float>(lpR2.Run(lpR.Run(rng.Noise())) * gust);
  }
  Stereo loop{Seamless(twice.l, period), Seamless(twice.r, period)};
  Normalize(loop, -10);
  return loop;
}

// ---------------------------------------------------------------- music

struct Song {
  double bpm;
  int bars;
  double beat() const { return 60 / bpm; }
  double bar() const { return 4 * beat(); }
  double period() const { return bars * bar(); }
};

// Renders `score(track, offset)` at offsets of 0, 1 and 2 periods, adds the room and keeps one
// seamless period.
Stereo RenderLoop(const Song& song, const std::function<void(Stereo&, double)>& score, float reverbWet,
                  bool echo) {
  Stereo dry{Mono(LoopSamples(song.period())), Mono(LoopSamples(song.period()))};
  for (int k = 0; k < 3; ++k) score(dry, k * song.period());
  Stereo mix = dry;
  if (echo) {
    Stereo e = dry;
    for (float& s : e.l) s *= 0.35f;
    for (float& s : e.r) s *= 0.35f;
    Echo(e, song.beat() * 0.75, song.beat() * 0.5, 0.35f, 1.0f);
    for (size_t i = 0; i < mix.l.size(); ++i) {
      mix.l[i] += e.l[i] - dry.l[i] * 0.35f;
      mix.r[i] += e.r[i] - dry.r[i] * 0.35f;
    }
  }
  Reverb room(0.84, 0.35);
  room.Process(dry, mix, reverbWet);
  DcBlock(mix.l);
  DcBlock(mix.r);
  Stereo loop{Seamless(mix.l, song.period(), false), Seamless(mix.r, song.period(), false)};
  Soften(loop, 1.2f);
  Normalize(loop, -2);
  return loop;
}

// The menu: a calm, warm loop in C major. 96 beats per minute, eight bars.
Stereo MenuTheme() {
  const Song song{96, 8};
  // Chords by bar: root for the bass, then the voicing.
  const std::vector<std::vector<int>> chords = {
      {36, 60, 64, 67, 71}, {33, 57, 60, 64, 67}, {29, 57, 60, 64, 65}, {31, 55, 59, 62, 64},
      {36, 60, 64, 67, 71}, {28, 55, 59, 62, 64}, {29, 57, 60, 64, 65}, {31, 55, 59, 62, 65}};
  // Melody: bar, beat, note, length in beats.
  const std::vector<std::array<double, 4>> melody = {
      {0, 0, 76, 1.5}, {0, 1.5, 79, 0.5}, {0, 2, 81, 1},   {0, 3, 79, 1},   {1, 0, 76, 2},   {1, 2.5, 72, 1.5},
      {2, 0, 77, 1.5}, {2, 1.5, 76, 0.5}, {2, 2, 72, 1},   {2, 3, 69, 1},   {3, 0, 71, 3},   {3, 3, 74, 1},
      {4, 0, 76, 1.5}, {4, 1.5, 79, 0.5}, {4, 2, 84, 1},   {4, 3, 83, 1},   {5, 0, 79, 2},   {5, 2.5, 76, 1.5},
      {6, 0, 77, 1},   {6, 1, 76, 1},     {6, 2, 74, 1},   {6, 3, 72, 1},   {7, 0, 74, 2.5}, {7, 3, 67, 1}};
  auto score = [&](Stereo& tr, double off) {
    Rng rng(41);
    const double b = song.beat();
    for (int bar = 0; bar < song.bars; ++bar) {
      double t0 = off + bar * song.bar();
      const auto& c = chords[size_t(bar)];
      // Electric piano: on the one, and pushed on the "and" of two.
      for (double at : {0.0, 2.5})
        for (size_t k = 1; k < c.size(); ++k)
          Add(tr, Piano(Midi(c[k]), 1.4 * b), t0 + at * b + 0.004 * k, 0.085f, k % 2 ? -0.25f : 0.25f);
      // Pad underneath, an octave down.
      for (size_t k = 1; k < 4; ++k) Add(tr, Pad(Midi(c[k] - 12), song.bar(), 1100), t0, 0.05f, (k - 2) * 0.5f);
      // Bass: root, fifth, root.
      Add(tr, Bass(Midi(c[0]), 1.4 * b), t0, 0.33f, 0);
      Add(tr, Bass(Midi(c[0] + 7), 0.45 * b), t0 + 1.5 * b, 0.26f, 0);
      Add(tr, Bass(Midi(c[0] + 12), 1.8 * b), t0 + 2 * b, 0.28f, 0);
      // Drums: soft kick, rim on two and four, shaker eighths with a lilt.
      Add(tr, Kick(0.4), t0, 0.45f, 0);
      Add(tr, Kick(0.4), t0 + 2.5 * b, 0.35f, 0);
      Add(tr, Rim(), t0 + 1 * b, 0.12f, 0.2f);
      Add(tr, Rim(), t0 + 3 * b, 0.12f, 0.2f);
      for (int e = 0; e < 8; ++e)
        Add(tr, Shaker(rng), t0 + e * 0.5 * b + (e % 2 ? 0.04 * b : 0), e % 2 ? 0.05f : 0.08f, -0.35f);
    }
    for (auto& n : melody) Add(tr, Mallet(Midi(n[2]), n[3] * b), off + n[0] * song.bar() + n[1] * b, 0.2f, 0.1f);
  };
  return RenderLoop(song, score, 0.55f, false);
}

// The game: a bright, driving loop in A minor. 120 beats per minute, eight bars.
Stereo GameTheme() {
  const Song song{120, 8};
  const std::vector<std::vector<int>> chords = {{45, 57, 60, 64}, {41, 57, 60, 65}, {48, 55, 60, 64}, {43, 55, 59, 62},
                                                {45, 57, 60, 64}, {41, 57, 60, 65}, {48, 55, 60, 64}, {40, 56, 59, 64}};
  const int arp[16] = {0, 1, 2, 1, 3, 2, 1, 2, 0, 1, 2, 3, 2, 1, 2, 1};
  // The hook, in the second half: bar, beat, note, length in beats.
  const std::vector<std::array<double, 4>> lead = {
      {4, 0, 76, 0.5},   {4, 0.5, 79, 0.5}, {4, 1, 81, 1},     {4, 2.5, 79, 0.5}, {4, 3, 76, 1},
      {5, 0, 77, 0.5},   {5, 0.5, 76, 0.5}, {5, 1, 74, 1},     {5, 2, 72, 1.5},   {6, 0, 72, 0.5},
      {6, 0.5, 74, 0.5}, {6, 1, 76, 1},     {6, 2.5, 79, 0.5}, {6, 3, 81, 1},     {7, 0, 80, 1.5},
      {7, 1.5, 76, 0.5}, {7, 2, 71, 1},     {7, 3, 68, 1}};
  auto score = [&](Stereo& tr, double off) {
    Rng rng(42);
    const double b = song.beat(), s16 = b / 4;
    for (int bar = 0; bar < song.bars; ++bar) {
      double t0 = off + bar * song.bar();
      const auto& c = chords[size_t(bar)];
      int tones[4] = {c[1] + 12, c[2] + 12, c[3] + 12, c[1] + 24};
      for (int st = 0; st < 16; ++st)
        Add(tr, Pluck(Midi(tones[arp[st]]), s16 * 0.9, st % 4 == 0 ? 3800 : 2600), t0 + st * s16, 0.09f,
            st % 2 ? 0.35f : -0.35f);
      for (size_t k = 1; k < c.size(); ++k) Add(tr, Pad(Midi(c[k]), song.bar(), 1600), t0, 0.035f, (int(k) - 2) * 0.6f);
      // Bass eighths with an octave skip.
      for (int e = 0; e < 8; ++e) Add(tr, Bass(Midi(c[0] + (e == 3 || e == 6 ? 12 : 0)), 0.42 * b), t0 + e * 0.5 * b, 0.27f, 0);
      for (int q = 0; q < 4; ++q) Add(tr, Kick(1.0), t0 + q * b, 0.55f, 0);
      Add(tr, Clap(rng), t0 + b, 0.3f, 0.05f);
      Add(tr, Clap(rng), t0 + 3 * b, 0.3f, 0.05f);
      for (int e = 0; e < 8; ++e)
        if (e % 2) Add(tr, Hat(rng, bar % 2 && e == 7 ? 0.09 : 0.025), t0 + e * 0.5 * b, 0.07f, 0.3f);
        else Add(tr, Hat(rng, 0.015), t0 + e * 0.5 * b, 0.035f, 0.3f);
    }
    for (auto& n : lead) Add(tr, Lead(Midi(n[2]), n[3] * b * 0.92), off + n[0] * song.bar() + n[1] * b, 0.11f, 0);
  };
  return RenderLoop(song, score, 0.35f, true);
}

// ---------------------------------------------------------------- output

// Encoder quality (libvorbis's scale): the music and the wind are long, and low settings keep
// the page small; the effects are short, and a high one keeps their first samples as silent as
// synthesised (lower settings put a click of codec noise at their start).
constexpr float kStereoQuality = 0.1f;
constexpr float kMonoQuality = 0.7f;

bool Write(const std::string& folder, const std::string& name, eng::WavData d) {
  std::string error;
  // Each file its own stream number, made from its name, so that files never change by order.
  uint32_t serial = 2166136261u;
  for (char c : name) serial = (serial ^ static_cast<uint8_t>(c)) * 16777619u;
  if (!tools::WriteVorbisFile(folder + "/" + name + ".ogg", d, d.channels == 2 ? kStereoQuality : kMonoQuality, serial, error)) {
    std::fprintf(stderr, "synth_sounds: %s: %s\n", name.c_str(), error.c_str());
    return false;
  }
  std::error_code ec;
  std::filesystem::remove(folder + "/" + name + ".wav", ec);
  return true;
}

bool Write(const std::string& folder, const std::string& name, const Mono& m) {
  eng::WavData d;
  d.channels = 1;
  d.sampleRate = kRate;
  d.samples = m;
  return Write(folder, name, std::move(d));
}

bool Write(const std::string& folder, const std::string& name, const Stereo& st) {
  eng::WavData d;
  d.channels = 2;
  d.sampleRate = kRate;
  d.samples.resize(st.l.size() * 2);
  for (size_t i = 0; i < st.l.size(); ++i) {
    d.samples[2 * i] = st.l[i];
    d.samples[2 * i + 1] = st.r[i];
  }
  return Write(folder, name, std::move(d));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: synth_sounds <output folder>\n");
    return 2;
  }
  const std::string out = argv[1];
  bool ok = true;
  ok &= Write(out, "walk", Walk());
  ok &= Write(out, "jump", Jump());
  ok &= Write(out, "horizontal_button", HorizontalButton());
  ok &= Write(out, "fail", Fail());
  ok &= Write(out, "door_open", DoorOpen());
  ok &= Write(out, "button_click", ButtonClick());
  ok &= Write(out, "screen_open", ScreenOpen());
  ok &= Write(out, "screen_close", ScreenClose());
  ok &= Write(out, "trap_slide", TrapSlide());
  ok &= Write(out, "trap_spin", TrapSpin());
  ok &= Write(out, "trap_fall", TrapFall());
  ok &= Write(out, "trap_shake", TrapShake());
  ok &= Write(out, "trap_appear", TrapAppear());
  ok &= Write(out, "wind", Wind());
  ok &= Write(out, "menu_theme", MenuTheme());
  ok &= Write(out, "game_theme", GameTheme());
  return ok ? 0 : 1;
}
