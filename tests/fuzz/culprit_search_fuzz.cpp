// The state of a search for the package that breaks the game (Config).
// Input: the state's text, then NUL, then the answers to play on with
// (one byte each: its low bit the answer; a byte from 0xF0 up takes a
// package out instead). A state read writes back the same text and goes
// on the same; played on with any answers, it never asks about one set of
// packages twice, never mounts a package that left the search, and ends
// within the bound of delta debugging.
#include "packages/culprit_search.h"

#include <algorithm>
#include <set>

#include "tests/fuzz/fuzz_support.h"

namespace {

size_t CeilLog2(size_t n) {
  size_t bits = 0;
  while ((size_t{1} << bits) < n) ++bits;
  return bits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string_view> parts = fuzz::Parts(fuzz::AsText(data, size), 2);
  std::optional<culprit_search::Search> search = culprit_search::Search::Parse(parts[0]);
  if (!search) return 0;
  const std::string text = search->Serialize();
  const std::optional<culprit_search::Search> again = culprit_search::Search::Parse(text);
  FUZZ_CHECK(again && again->Serialize() == text);
  FUZZ_CHECK(again->Current() == search->Current() && again->Round() == search->Round());

  const size_t n = search->Packages().size();
  const size_t start = search->Answers();
  size_t removals = 0;
  std::set<std::vector<std::string>> asked;
  std::string_view answers = parts[1];
  for (size_t step = 0; !search->Finished(); ++step) {
    const std::vector<std::string> packages = search->Packages();
    for (const std::string& name : search->Current()) {
      FUZZ_CHECK(std::find(packages.begin(), packages.end(), name) != packages.end());
    }
    FUZZ_CHECK(search->RoundsLeftAtMost() >= 1);
    unsigned char byte = step < answers.size() ? static_cast<unsigned char>(answers[step]) : static_cast<unsigned char>(step);
    if (byte >= 0xF0 && !packages.empty()) {
      FUZZ_CHECK(search->Remove(packages[(byte - 0xF0) % packages.size()]));
      ++removals;
      asked.clear();  // the sets asked before held a package now gone
      continue;
    }
    FUZZ_CHECK(asked.insert(search->Current()).second);
    search->Answer(byte & 1);
    // Delta debugging's worst case after each package taken out, and the
    // halving before it.
    FUZZ_CHECK(search->Answers() - start <= (removals + 1) * (n * n + 3 * n + 2) + CeilLog2(n) + 2);
  }
  FUZZ_CHECK(search->RoundsLeftAtMost() == 0 && search->Current().empty());
  const std::vector<std::string> culprits = search->Culprits();
  FUZZ_CHECK(culprits.empty() == (search->Result() != culprit_search::Outcome::kFound));
  return 0;
}
