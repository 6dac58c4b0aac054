#include "engine/assets/NameSuggestion.h"

#include <algorithm>
#include <cctype>

namespace engine {
namespace {

size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t up = row[j];
      const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string NearestName(const std::string& word, const std::vector<std::string>& candidates) {
  const size_t limit = std::max<size_t>(1, word.size() / 3);
  std::string best;
  size_t bestDistance = limit + 1;
  for (const std::string& c : candidates) {
    // The lengths alone set a floor on the distance: a long word from a broken file costs nothing.
    if ((word.size() > c.size() ? word.size() - c.size() : c.size() - word.size()) >= bestDistance) continue;
    const size_t d = EditDistance(word, c);
    if (d < bestDistance) {
      best = c;
      bestDistance = d;
    }
  }
  return best;
}

std::string SuggestName(const std::string& word, const std::vector<std::string>& candidates) {
  std::string out;
  const std::string near = NearestName(word, candidates);
  if (!near.empty()) out += "; did you mean '" + near + "'?";
  // A short list is worth reading whole; a long one is what --list-types is for.
  if (!candidates.empty() && candidates.size() <= 12) {
    out += " (known: ";
    for (size_t i = 0; i < candidates.size(); ++i) out += (i ? ", " : "") + candidates[i];
    out += ")";
  }
  return out;
}

}  // namespace engine
