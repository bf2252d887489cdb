// A hero for every package: packages that came without a recorded champion
// (a batch import of an older version, or copied into Game\Skins by hand)
// get one from their own content, as a single import would have recorded.
#pragma once

#include <string>
#include <vector>

namespace hero_discovery {

// For each package of `listed` (names in the Skins folder of `game`) that
// has no entry in the hero name file, or whose entry was recorded for
// another file of that name (hero_record.h: the player deleted a package
// and copied another one in under its name): reads its central directory (through
// contents_cache.h, never its data), takes its champion folder as a single
// import does and, when the hero name table knows it, writes its display
// name to the hero name file (section = the package, key "值", with the
// file's identity). A package whose folder the table does not know gets no
// entry (one recorded for another file is removed), so the list shows
// "未知". Stops once `budgetMs` have passed (each entry written
// rewrites the whole file: a thousand take seconds), so that an operation
// the player asks for meanwhile waits no longer than that; `finished` then
// says false, and the next call goes on. Returns how many entries were
// written.
size_t FindMissing(const std::string& game, const std::vector<std::string>& listed, unsigned budgetMs = ~0u,
                   bool* finished = nullptr);

}  // namespace hero_discovery
