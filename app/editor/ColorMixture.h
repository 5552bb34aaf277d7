// Colour mixtures of the paint selection: a few components per side, each a mean colour
// with an L1 spread in place of a variance, fitted by expectation-maximisation.
#pragma once

#include <cstdint>
#include <random>
#include <span>

// A colour sample: channels 0, 1 and 2.
struct _COLOR_VECTOR {
  double c0 = 0;
  double c1 = 0;
  double c2 = 0;
};

// One mixture component: mean per channel, weight (share of samples) and spread (the
// weighted mean L1 distance of its samples to the mean).
struct _Gaussian {
  double mean0 = 0;
  double mean1 = 0;
  double mean2 = 0;
  double weight = 0;
  double spread = 0;
};

// The random source of seeding and sampling; seeded once per engine so results repeat.
using MixtureRandom = std::minstd_rand;

// Spreads are kept at least this large wherever they divide: a component whose samples
// all share one colour has spread 0, which would make its density undefined.
inline constexpr double kMinSpread = 0.5;

// L1 distance of a colour to a component mean; each channel difference is truncated
// toward zero before its absolute value is taken.
inline int colorDistance(double c0, double c1, double c2, const _Gaussian& g) {
  int d0 = static_cast<int>(c0 - g.mean0);
  int d1 = static_cast<int>(c1 - g.mean1);
  int d2 = static_cast<int>(c2 - g.mean2);
  return (d0 < 0 ? -d0 : d0) + (d1 < 0 ? -d1 : d1) + (d2 < 0 ? -d2 : d2);
}
inline int colorDistance(const _COLOR_VECTOR& x, const _Gaussian& g) { return colorDistance(x.c0, x.c1, x.c2, g); }

// The spread as used in densities and likelihoods.
inline double effectiveSpread(const _Gaussian& g) { return g.spread > kMinSpread ? g.spread : kMinSpread; }

// A mixture that prefers no colour: every component at mid grey, wide and equally
// weighted. Used until a side has enough samples to be fitted.
void neutralMixture(std::span<_Gaussian> mixture);

// Seeds the components from distinct random samples and assigns every sample to its
// nearest mean. Needs samples (assertion "num != 0").
void initGMMParam(std::span<const _COLOR_VECTOR> samples, std::span<_Gaussian> mixture, MixtureRandom& rng);

// exp(-d / (2 s)) / sqrt(2 pi s) for the colour distance d to the mean and spread s.
double gauss(const _COLOR_VECTOR& x, const _Gaussian& g);

// Seeding, then up to 10 rounds of expectation-maximisation, stopping when the
// log-likelihood changes by at most 1.
void buildGMM(std::span<const _COLOR_VECTOR> samples, std::span<_Gaussian> mixture, MixtureRandom& rng);
