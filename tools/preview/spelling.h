// The name a game maker most likely meant, for a misspelt field of a scene
// file or a misspelt option: the closest of the known names by the optimal
// string alignment distance, letters compared without case (an insertion,
// a deletion, a substitution or an exchange of two neighbours each count
// one). A name of four letters or fewer gets a suggestion for one slip at
// most, a longer one for two: "Ruum" is two slips from "room", and as far
// from most other four-letter words.
#ifndef VARNATHE_PREVIEW_SPELLING_H
#define VARNATHE_PREVIEW_SPELLING_H

#include <algorithm>
#include <string>
#include <vector>

inline char loweredLetter(char character) {
    return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a')
                                                : character;
}

inline size_t editDistance(const std::string& from, const std::string& to) {
    std::vector<std::vector<size_t>> cost(from.size() + 1, std::vector<size_t>(to.size() + 1));
    for (size_t i = 0; i <= from.size(); ++i) {
        cost[i][0] = i;
    }
    for (size_t j = 0; j <= to.size(); ++j) {
        cost[0][j] = j;
    }
    for (size_t i = 1; i <= from.size(); ++i) {
        for (size_t j = 1; j <= to.size(); ++j) {
            const bool same = loweredLetter(from[i - 1]) == loweredLetter(to[j - 1]);
            cost[i][j] = std::min(
                {cost[i - 1][j] + 1, cost[i][j - 1] + 1, cost[i - 1][j - 1] + (same ? 0 : 1)});
            if (i > 1 && j > 1 && loweredLetter(from[i - 1]) == loweredLetter(to[j - 2]) &&
                loweredLetter(from[i - 2]) == loweredLetter(to[j - 1])) {
                cost[i][j] = std::min(cost[i][j], cost[i - 2][j - 2] + 1);
            }
        }
    }
    return cost[from.size()][to.size()];
}

// The closest of `known` to `name` when it is close enough (see above),
// else null; `distance` is set to its distance (0: the same letters, in
// another case).
inline const char* closestName(const std::string& name, const std::vector<const char*>& known,
                               size_t& distance) {
    const char* closest = nullptr;
    for (const char* candidate : known) {
        const size_t candidateDistance = editDistance(name, candidate);
        if (closest == nullptr || candidateDistance < distance) {
            closest = candidate;
            distance = candidateDistance;
        }
    }
    const size_t allowed = name.size() <= 4 ? 1 : 2;
    return closest != nullptr && distance <= allowed ? closest : nullptr;
}

#endif
