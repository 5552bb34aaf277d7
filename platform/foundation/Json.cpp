/*
 * Parses JSON text with nlohmann::json without exceptions, then walks the parsed tree recursively
 * into a kit::Value. If any node has an unsupported kind, or sits deeper than the limit, the whole
 * document is refused. Parse failures and conversion failures both give an empty optional.
 */
#include "platform/foundation/Json.h"

#include <nlohmann/json.hpp>

namespace kit {
namespace {

// Deeper documents than this are refused rather than walked (outside input).
constexpr int kMaxDepth = 256;

std::optional<Value> convert(const nlohmann::json& j, int depth) {
  // The root is depth 0, so a value 257 levels below it fails, and because callers return the
  // failure upward the whole conversion fails, not just that branch.
  if (depth > kMaxDepth) return std::nullopt;
  switch (j.type()) {
    case nlohmann::json::value_t::null:
      return Value();
    case nlohmann::json::value_t::boolean:
      return Value(j.get<bool>());
    case nlohmann::json::value_t::number_integer:
      return Value(j.get<int64_t>());
    case nlohmann::json::value_t::number_unsigned: {
      auto u = j.get<uint64_t>();
      // An unsigned value above INT64_MAX, such as 18446744073709551615, does not fit an Int, so
      // it becomes a Real and may lose precision; smaller ones stay integers.
      if (u > uint64_t(INT64_MAX)) return Value(double(u));
      return Value(int64_t(u));
    }
    case nlohmann::json::value_t::number_float:
      return Value(j.get<double>());
    case nlohmann::json::value_t::string:
      return Value(j.get<std::string>());
    case nlohmann::json::value_t::array: {
      Value::Array out;
      for (const auto& e : j) {
        auto v = convert(e, depth + 1);
        // No partial container is returned: one failing child aborts the conversion.
        if (!v) return std::nullopt;
        out.push_back(std::move(*v));
      }
      return Value(std::move(out));
    }
    case nlohmann::json::value_t::object: {
      Value::Dictionary out;
      for (auto it = j.begin(); it != j.end(); ++it) {
        auto v = convert(it.value(), depth + 1);
        if (!v) return std::nullopt;
        out[it.key()] = std::move(*v);
      }
      return Value(std::move(out));
    }
    default:
      return std::nullopt;  // binary values and discarded documents
  }
}

}  // namespace

std::optional<Value> valueFromJson(std::string_view text) {
  // With exceptions off, malformed or trailing input yields a discarded value instead of throwing,
  // which the next line checks.
  auto j = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return std::nullopt;
  return convert(j, 0);
}

}  // namespace kit
