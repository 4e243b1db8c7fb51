// Sorting many texts that share long beginnings (the device paths of
// /sys/devices, the names of a folder of a hundred thousand interfaces):
// each text's next eight bytes, read once into a number that orders as the
// bytes do, settle most comparisons without reading the texts again.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace linux_platform::live {

// The eight bytes of `text` from `offset` on, big-endian, zeros past its
// end: a.substr(offset) < b.substr(offset) whenever the heads differ that
// way (texts hold no NUL).
inline uint64_t OrderingHead(std::string_view text, size_t offset = 0) {
  uint64_t head = 0;
  for (size_t i = 0; i < 8; ++i) {
    const size_t at = offset + i;
    head = head << 8 | (at < text.size() ? static_cast<unsigned char>(text[at]) : 0u);
  }
  return head;
}

// The length of the beginning that all of `texts` that are not empty share.
template <typename Texts, typename TextOf>
size_t SharedBeginning(const Texts& texts, TextOf text_of) {
  std::string_view first;
  size_t shared = 0;
  for (const auto& each : texts) {
    const std::string_view text = text_of(each);
    if (text.empty()) continue;
    if (first.empty()) {
      first = text;
      shared = text.size();
      continue;
    }
    const size_t limit = std::min(shared, text.size());
    size_t same = 0;
    while (same < limit && first[same] == text[same]) ++same;
    shared = same;
  }
  return shared;
}

// `names` in byte order.
inline void SortNames(std::vector<std::string>& names) {
  std::vector<std::pair<uint64_t, uint32_t>> order;
  order.reserve(names.size());
  for (size_t i = 0; i < names.size(); ++i) order.emplace_back(OrderingHead(names[i]), static_cast<uint32_t>(i));
  std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return names[a.second] < names[b.second];
  });
  std::vector<std::string> sorted;
  sorted.reserve(names.size());
  for (const auto& [head, at] : order) sorted.push_back(std::move(names[at]));
  names = std::move(sorted);
}

}  // namespace linux_platform::live
