// Where the tweet count sees links: the text the service would shorten to one of its
// wrapped links, found by the service's published rules for what may stand before a link,
// the letters its host is written in, a real top-level domain, and where its path ends.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {

// The links of valid, composed UTF-8 `text` as byte ranges [start, end), in order. The
// time taken grows in step with the text's length.
std::vector<std::pair<size_t, size_t>> tweetLinkSpans(std::string_view text);

}  // namespace kit
