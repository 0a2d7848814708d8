// The sounds the build synthesises for the game, decoded as the game decodes them: well-formed,
// audible, unclipped, and seamless where they loop.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/vorbis.h"
#include "support/fixture.h"

namespace {

// Each row gives a sound file's expected channel count, range of lengths and whether it loops.
// Both tests walk the same table and decode each file anew; the loop flag picks the check for the
// ends, silence for one-shots and a smooth seam for loops.
struct Expect {
  const char* file;
  int channels;
  float minSeconds, maxSeconds;
  bool loop;
};

const Expect kSounds[] = {
    {"walk.ogg", 1, 0.8f, 2, true},           {"jump.ogg", 1, 0.2f, 0.8f, false},
    {"horizontal_button.ogg", 1, 0.1f, 0.5f, false}, {"fail.ogg", 1, 0.8f, 2.5f, false},
    {"door_open.ogg", 1, 1, 3, false},        {"button_click.ogg", 1, 0.02f, 0.2f, false},
    {"screen_open.ogg", 1, 0.2f, 1, false},   {"screen_close.ogg", 1, 0.2f, 1, false},
    {"trap_slide.ogg", 1, 0.5f, 3, true},     {"trap_spin.ogg", 1, 0.5f, 3, true},
    {"trap_fall.ogg", 1, 0.5f, 2, false},     {"trap_shake.ogg", 1, 0.5f, 3, true},
    {"trap_appear.ogg", 1, 0.3f, 1.5f, false}, {"wind.ogg", 2, 4, 20, true},
    {"menu_theme.ogg", 2, 8, 40, true},       {"game_theme.ogg", 2, 8, 40, true},
};

std::string Folder() { return testing_support::RepoAssets() + "/generated/sounds/"; }

TEST(GameSounds, EachIsAWellFormedAudibleUnclippedSound) {
  for (const Expect& e : kSounds) {
    eng::WavData d;
    std::string err;
    // An unreadable file ends the whole test, so the files after it are not checked in that run.
    ASSERT_TRUE(eng::ReadVorbisFile(Folder() + e.file, d, err)) << e.file << ": " << err;
    EXPECT_EQ(d.channels, e.channels) << e.file;
    EXPECT_EQ(d.sampleRate, 44100) << e.file;
    float seconds = float(d.frames()) / float(d.sampleRate);
    EXPECT_GE(seconds, e.minSeconds) << e.file;
    EXPECT_LE(seconds, e.maxSeconds) << e.file;
    // Peak, mean and RMS are taken over all channels together.
    double peak = 0, sum = 0, sq = 0;
    for (float s : d.samples) {
      peak = std::max(peak, double(std::fabs(s)));
      sum += s;
      sq += double(s) * s;
    }
    const double n = double(d.samples.size());
    EXPECT_LT(peak, 0.95) << e.file << " clips";
    EXPECT_GT(peak, 0.15) << e.file << " is nearly silent";
    // The mean may be at most 1% of the RMS: with an RMS of 0.1, an offset of 0.001 already fails.
    EXPECT_LT(std::fabs(sum / n), 0.01 * std::sqrt(sq / n)) << e.file << " has an offset";
    if (!e.loop) {  // one-shots start and end in silence, without a click
      for (int c = 0; c < d.channels; ++c) {
        EXPECT_LT(std::fabs(d.samples[size_t(c)]), 0.01) << e.file;
        // Samples are interleaved, so the last frame is the last `channels` values: with two
        // channels, c = 0 reads size - 2 and c = 1 reads size - 1.
        EXPECT_LT(std::fabs(d.samples[d.samples.size() - size_t(d.channels - c)]), 0.01) << e.file;
      }
    }
  }
}

TEST(GameSounds, LoopsRunFromTheirEndIntoTheirStartWithoutAJump) {
  for (const Expect& e : kSounds) {
    if (!e.loop) continue;
    eng::WavData d;
    std::string err;
    ASSERT_TRUE(eng::ReadVorbisFile(Folder() + e.file, d, err)) << e.file << ": " << err;
    const size_t ch = size_t(d.channels), frames = size_t(d.frames());
    for (size_t c = 0; c < ch; ++c) {
      // The step from the last sample to the first, against the sound's usual sample-to-sample step.
      double steps = 0;
      // Starts at 1 because a step needs a sample before it, which leaves frames - 1 steps to
      // average.
      for (size_t i = 1; i < frames; ++i) {
        double s = d.samples[i * ch + c] - d.samples[(i - 1) * ch + c];
        steps += s * s;
      }
      double usual = std::sqrt(steps / double(frames - 1));
      double seam = std::fabs(d.samples[c] - d.samples[(frames - 1) * ch + c]);
      // With a usual step of 0.01 the seam may reach 0.041. The added 1e-3 keeps a very smooth
      // sound from failing on a tiny difference.
      EXPECT_LT(seam, 4 * usual + 1e-3) << e.file << " channel " << c;
    }
  }
}

}  // namespace
