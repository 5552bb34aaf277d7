// The tweet sheet counts its text again on every edit: a long pasted text (about 8,000
// characters of Latin, Chinese, Thai, Arabic with marks, emoji sequences and links, then
// a link followed by 40,000 ')') measured once per iteration. Target: under 10 ms, so
// typing into such a text stays smooth.
//
// A hostile paste costs about what prose costs: 200 kB of plain English prose, of labels
// of 62 accented letters each followed by a dot, of "é." repeated, of Korean prose (each
// syllable is taken apart and put together again) and of one run of marks alternately of
// two classes (which a normalizer puts in order). Target: each row within 25 times the
// prose row.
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

constexpr size_t kPasteSize = 200000;

std::string repeatedTo200kB(const std::string& unit) {
  std::string text;
  while (text.size() + unit.size() <= kPasteSize) text += unit;
  return text;
}

// Lowercase Latin-1 letters from U+00E0 on (without U+00F7), twice over.
std::string accentedLabel() {
  std::string label;
  for (int i = 0; i < 62; ++i) {
    const unsigned cp = 0xE0 + unsigned(i % 31) + (i % 31 >= 0x17 ? 1 : 0);
    label += char(0xC0 | (cp >> 6));
    label += char(0x80 | (cp & 0x3F));
  }
  return label + ".";
}

void BM_WeightedLengthOf200kB(benchmark::State& state, const std::string& unit) {
  const std::string text = repeatedTo200kB(unit);
  for (auto _ : state) benchmark::DoNotOptimize(kit::TweetComposer::weightedLength(text));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK_CAPTURE(BM_WeightedLengthOf200kB, prose,
                  std::string("The light fell low over the harbour, and the boats came in one by one. "))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WeightedLengthOf200kB, accented_labels, accentedLabel())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WeightedLengthOf200kB, e_acute_dot, std::string("é."))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WeightedLengthOf200kB, korean, std::string("바다 위로 해가 천천히 졌다. "))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WeightedLengthOf200kB, marks, std::string("\u0301\u0316"))->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
