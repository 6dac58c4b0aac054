#pragma once
// Names suggested for slips: an unknown type, field, key, child or file in a scene is answered
// with the nearest known name when it is close enough to be a typing mistake.
#include <string>
#include <vector>

namespace engine {

// The candidate nearest to `word` by edit distance (case aside) when it is close enough to be a
// slip (a third of the word's length, at least one edit), else "".
std::string NearestName(const std::string& word, const std::vector<std::string>& candidates);
// "; did you mean 'X'?" for the nearest candidate, and " (known: ...)" with the whole list when it
// is short, for messages about an unknown name; "" when neither applies.
std::string SuggestName(const std::string& word, const std::vector<std::string>& candidates);

}  // namespace engine
