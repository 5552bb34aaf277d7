/*
 * Fits colour mixtures by expectation-maximisation. initGMMParam seeds each component from a
 * random sample, assigns every sample to its nearest mean, and sets weights and spreads from those
 * assignments. buildGMM then alternates responsibilities and re-estimation, using gauss as the
 * density, until the log-likelihood settles. nearestComponent decides both the seeding assignment
 * and the fallback for samples whose densities all underflow. neutralMixture stands apart as the
 * fixed starting guess.
 */
#include "app/editor/ColorMixture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/foundation/Check.h"

void neutralMixture(std::span<_Gaussian> mixture) {
  // Every weight is 1/K, so four components get 0.25 each; an empty span runs no iteration and
  // never divides.
  for (_Gaussian& g : mixture) g = _Gaussian{128, 128, 128, 1.0 / mixture.size(), 128};
}

namespace {

// Index of the component with the smallest distance; ties go to the lower index.
size_t nearestComponent(const _COLOR_VECTOR& x, std::span<const _Gaussian> mixture, int* distance) {
  int best = 999999;
  size_t bestK = 0;
  for (size_t k = 0; k < mixture.size(); ++k) {
    int d = colorDistance(x, mixture[k]);
    if (d < best) {
      best = d;
      bestK = k;
    }
  }
  if (distance) *distance = best;
  return bestK;
}

}  // namespace

void initGMMParam(std::span<const _COLOR_VECTOR> samples, std::span<_Gaussian> mixture, MixtureRandom& rng) {
  const size_t num = samples.size();
  KIT_CHECK(num != 0);
  const size_t K = mixture.size();
  std::vector<size_t> drawn;
  for (size_t k = 0; k < K; ++k) {
    // Seeds stay distinct only while unused samples remain: with 2 samples and K = 3, the third
    // seed must repeat one of them.
    size_t index = rng() % num;
    // Distinct seeds while there are enough samples to give them.
    while (drawn.size() < num && std::find(drawn.begin(), drawn.end(), index) != drawn.end())
      index = rng() % num;
    drawn.push_back(index);
    const _COLOR_VECTOR& s = samples[index];
    // Weight 0 and spread 1.0 are placeholders; the assignment pass below replaces them.
    mixture[k] = _Gaussian{s.c0, s.c1, s.c2, 0, 1.0};
  }
  std::vector<int> count(K, 0);
  for (const _COLOR_VECTOR& x : samples) {
    int d = 0;
    size_t k = nearestComponent(x, mixture, &d);
    // Spread first sums L1 distances, then becomes their mean; a component that wins no sample
    // keeps spread 1.0 and weight 0.
    mixture[k].spread += d;
    count[k]++;
  }
  for (size_t k = 0; k < K; ++k) {
    if (count[k] > 0) mixture[k].spread /= count[k];
    mixture[k].weight = static_cast<double>(count[k]) / num;
  }
}

double gauss(const _COLOR_VECTOR& x, const _Gaussian& g) {
  const double s = effectiveSpread(g);
  // At distance 0 with the minimum spread 0.5 this gives 1/sqrt(pi), about 0.564.
  return std::exp(-colorDistance(x, g) / (2 * s)) / std::sqrt(2 * std::numbers::pi * s);
}

void buildGMM(std::span<const _COLOR_VECTOR> samples, std::span<_Gaussian> mixture, MixtureRandom& rng) {
  initGMMParam(samples, mixture, rng);
  const size_t N = samples.size();
  const size_t K = mixture.size();
  std::vector<double> resp(N * K);
  // Sentinel so the first round's likelihood is compared against something and normally does not
  // stop the loop.
  double previous = -99999;
  for (int round = 0; round < 10; ++round) {
    // Responsibilities. When every density underflows for a sample, it goes wholly to
    // its nearest component instead of dividing zero by zero.
    for (size_t n = 0; n < N; ++n) {
      double* r = &resp[n * K];
      double total = 0;
      for (size_t k = 0; k < K; ++k) {
        r[k] = mixture[k].weight * gauss(samples[n], mixture[k]);
        total += r[k];
      }
      if (total > 0) {
        for (size_t k = 0; k < K; ++k) r[k] /= total;
      } else {
        std::fill(r, r + K, 0.0);
        r[nearestComponent(samples[n], mixture, nullptr)] = 1;
      }
    }
    // Update. A component that no sample supports keeps its mean and spread.
    for (size_t k = 0; k < K; ++k) {
      double R = 0, m0 = 0, m1 = 0, m2 = 0;
      for (size_t n = 0; n < N; ++n) {
        const double r = resp[n * K + k];
        R += r;
        m0 += r * samples[n].c0;
        m1 += r * samples[n].c1;
        m2 += r * samples[n].c2;
      }
      _Gaussian& g = mixture[k];
      // Weight is set before the R check, so an unsupported component drops to weight 0.
      g.weight = R / N;
      if (R <= 0) continue;
      g.mean0 = m0 / R;
      g.mean1 = m1 / R;
      g.mean2 = m2 / R;
      double spread = 0;
      // Spread is measured from the mean just updated, not from the round's starting mean.
      for (size_t n = 0; n < N; ++n) spread += resp[n * K + k] * colorDistance(samples[n], g);
      g.spread = spread / R;
    }
    double L = 0;
    for (size_t n = 0; n < N; ++n) {
      double p = 0;
      for (size_t k = 0; k < K; ++k) p += mixture[k].weight * gauss(samples[n], mixture[k]);
      L += std::log(p);
    }
    // The break comes after the update, so the mixture keeps the last round's parameters.
    if (std::fabs(L - previous) <= 1.0) break;
    previous = L;
  }
}
