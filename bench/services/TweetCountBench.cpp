// The tweet sheet counts its text again on every edit: a long pasted text (about 8,000
// characters of Latin, Chinese, Thai, Arabic with marks, emoji sequences and links, then
// a link followed by 40,000 ')') measured once per iteration. Target: under 10 ms, so
// typing into such a text stays smooth.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/services/TweetComposer.h"

namespace {

const std::string& pastedText() {
  static const std::string text = [] {
    const std::string paragraph =
        "Sunset at the pier, see https://example.com/photos/2024?id=42 (and www.example.org/a_(b)). "
        "夕阳很美，去 example.cn 看看。 ที่นี่สวยมาก บัญชี "
        "\u0628\u0651\u064E\u0633\u0652\u0645 x\u0302\u0304 café "
        "🇯🇵🇺🇸 👍🏽 👨‍👩‍👧‍👦 1️⃣ ❤️ 🏴\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F "
        "mail me at a@example.com, not index.html or https://a.test!\n";
    std::string t;
    while (t.size() < 16000) t += paragraph;
    return t + "https://www.example.com/" + std::string(40000, ')');
  }();
  return text;
}

void BM_WeightedLengthOfALongPastedText(benchmark::State& state) {
  const std::string& text = pastedText();
  for (auto _ : state) benchmark::DoNotOptimize(kit::TweetComposer::weightedLength(text));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_WeightedLengthOfALongPastedText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
