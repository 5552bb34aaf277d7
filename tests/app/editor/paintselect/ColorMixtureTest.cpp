/*
 * Tests the colour mixture routines: colorDistance's per-channel truncation, seeding with
 * initGMMParam, fitting with buildGMM on two well-separated clusters, and whether degenerate
 * samples still give finite components whose weights sum to one. Every test drives its random
 * choices from a MixtureRandom built with a fixed seed.
 */
#include "app/editor/ColorMixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

// Used after degenerate fits to catch a NaN or infinity in any of the five fields.
bool finite(const _Gaussian& g) {
  return std::isfinite(g.mean0) && std::isfinite(g.mean1) && std::isfinite(g.mean2) && std::isfinite(g.weight) &&
         std::isfinite(g.spread);
}

}  // namespace

TEST(ColorMixture, DistanceTruncatesEachChannelTowardZero) {
  _Gaussian g{10.7, 0.5, 255, 1, 1};
  // 12 − 10.7 = 1.3 gives 1, 0 − 0.5 gives 0 (toward zero, not −1 or 1), and 255 stays 255, so the
  // sum is 256.
  EXPECT_EQ(colorDistance(12, 0, 0, g), 1 + 0 + 255);
  // The largest distance: three full channels, 3 × 255.
  EXPECT_EQ(colorDistance(0, 255, 255, _Gaussian{255, 0, 0, 1, 1}), 765);
}

TEST(ColorMixture, SeedingTakesDistinctSamplesAndBreaksTiesLow) {
  // Two samples share a colour: both go to the lower of the two components seeded with
  // it (spread (1 + 0 + 0) / 2), the higher keeps its starting spread 1 and no weight.
  const std::vector<_COLOR_VECTOR> samples = {{10, 10, 10}, {200, 0, 0}, {10, 10, 10}};
  // Several seeds, so the tie rule holds whichever samples the generator picks first.
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
    MixtureRandom rng(seed);
    std::array<_Gaussian, 3> mix;
    initGMMParam(samples, mix, rng);
    std::vector<size_t> grey;
    for (size_t k = 0; k < 3; ++k) {
      if (mix[k].mean0 == 10) {
        grey.push_back(k);
      } else {
        EXPECT_EQ(mix[k].mean0, 200);
        EXPECT_DOUBLE_EQ(mix[k].spread, 1.0);
        EXPECT_DOUBLE_EQ(mix[k].weight, 1.0 / 3);
      }
    }
    ASSERT_EQ(grey.size(), 2u) << "seeds must be distinct samples";
    // grey is filled in index order, so grey[0] is the lower component; weight 2/3 is two of the
    // three samples.
    EXPECT_DOUBLE_EQ(mix[grey[0]].spread, 0.5);
    EXPECT_DOUBLE_EQ(mix[grey[0]].weight, 2.0 / 3);
    EXPECT_DOUBLE_EQ(mix[grey[1]].spread, 1.0);
    EXPECT_DOUBLE_EQ(mix[grey[1]].weight, 0);
  }
  // Fewer samples than components still ends.
  MixtureRandom rng(9);
  std::array<_Gaussian, 4> mix;
  initGMMParam(std::vector<_COLOR_VECTOR>{{1, 2, 3}, {4, 5, 6}}, mix, rng);
  // With two samples and four components, every mean is one of the two samples.
  for (const auto& g : mix) EXPECT_TRUE(g.mean0 == 1 || g.mean0 == 4);
}

TEST(ColorMixture, FindsTwoSeparateClusters) {
  std::mt19937 noise(3);
  std::uniform_int_distribution<int> jitter(-6, 6);
  std::vector<_COLOR_VECTOR> samples;
  for (int i = 0; i < 300; ++i) {
    samples.push_back({200.0 + jitter(noise), 30.0 + jitter(noise), 30.0 + jitter(noise)});
    samples.push_back({20.0 + jitter(noise), 40.0 + jitter(noise), 210.0 + jitter(noise)});
  }
  std::array<_Gaussian, 2> mix;
  MixtureRandom rng(1);
  // 300 reddish samples near (200, 30, 30) and 300 bluish ones near (20, 40, 210), each channel
  // jittered by up to ±6. Component order is not fixed, so the next lines tell them apart by
  // mean0.
  buildGMM(samples, mix, rng);
  const bool firstIsRed = mix[0].mean0 > mix[1].mean0;
  const _Gaussian& red = mix[firstIsRed ? 0 : 1];
  const _Gaussian& blue = mix[firstIsRed ? 1 : 0];
  EXPECT_NEAR(red.mean0, 200, 3);
  EXPECT_NEAR(blue.mean2, 210, 3);
  EXPECT_NEAR(red.weight + blue.weight, 1.0, 1e-9);
  // The clusters have equal counts, so each should take about half the weight.
  EXPECT_NEAR(red.weight, 0.5, 0.05);
  // samples[0] is a red-cluster sample, so the red component must score it higher.
  EXPECT_GT(gauss(samples[0], red), gauss(samples[0], blue));
}

TEST(ColorMixture, OneColourAndFarOutliersStayFinite) {
  MixtureRandom rng(5);
  // All samples one colour: spreads of 0 and components without samples.
  std::vector<_COLOR_VECTOR> flat(50, _COLOR_VECTOR{90, 90, 90});
  std::array<_Gaussian, 8> mix;
  buildGMM(flat, mix, rng);
  for (const auto& g : mix) EXPECT_TRUE(finite(g));
  // The density at the only colour must stay positive rather than collapse to zero or NaN.
  EXPECT_GT(gauss(flat[0], mix[0]), 0);

  // Black and white only: densities of the far cluster underflow to zero.
  std::vector<_COLOR_VECTOR> extremes;
  for (int i = 0; i < 40; ++i) extremes.push_back(i % 2 ? _COLOR_VECTOR{0, 0, 0} : _COLOR_VECTOR{255, 255, 255});
  std::array<_Gaussian, 4> mix4;
  buildGMM(extremes, mix4, rng);
  double weights = 0;
  for (const auto& g : mix4) {
    EXPECT_TRUE(finite(g));
    weights += g.weight;
  }
  // The weights must still sum to one when some densities underflow.
  EXPECT_NEAR(weights, 1.0, 1e-9);
}
