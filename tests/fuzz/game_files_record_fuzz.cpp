// The record of the game's files (Config). Input: the record's text, a
// folder and the text of a walk of it, cut at NUL bytes. A record read
// holds only paths below Game\DATA, in its order, and reads back the same;
// a folder taken from a walk changes only what lies below it.
#include "packages/game_files_record.h"

#include "tests/fuzz/fuzz_support.h"

namespace {

bool Below(std::string_view path, std::string_view folder) {
  if (folder.empty()) return true;
  return path.size() > folder.size() + 1 && path[folder.size()] == '\\' &&
         game_files::SamePath(path.substr(0, folder.size()), folder);
}

void CheckOrdered(const game_files::Record& record) {
  for (size_t i = 0; i < record.Size(); ++i) {
    FUZZ_CHECK(game_files::IsRecordPath(record.Path(i)));
    if (i > 0) FUZZ_CHECK(game_files::ComparePaths(record.Path(i - 1), record.Path(i)) < 0);
    FUZZ_CHECK(record.Find(record.Path(i)) == record.State(i));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string_view> parts = fuzz::Parts(fuzz::AsText(data, size), 3);
  std::optional<game_files::Record> record = game_files::Parse(parts[0]);
  if (!record) return 0;
  CheckOrdered(*record);

  const std::string text = game_files::Serialize(*record);
  FUZZ_CHECK(text.find('\0') == std::string::npos && text.find('\x1A') == std::string::npos);
  const std::optional<game_files::Record> again = game_files::Parse(text);
  FUZZ_CHECK(again && *again == *record);
  FUZZ_CHECK(game_files::Diff(*record, *again).Empty());
  FUZZ_CHECK(game_files::Diff(*record, game_files::Builder(record->Game()).Finish()).removed.size() == record->Size());

  // A walk of one folder taken in.
  std::optional<game_files::Record> walk = game_files::Parse(parts[2]);
  if (!walk) return 0;
  const std::string_view folder = parts[1];
  game_files::Record replaced = *record;
  if (!game_files::ReplaceBelow(replaced, folder, *walk)) {
    FUZZ_CHECK(replaced == *record);
    return 0;
  }
  CheckOrdered(replaced);
  const game_files::Difference diff = game_files::Diff(*record, replaced);
  for (const auto* list : {&diff.changed, &diff.added, &diff.removed}) {
    for (const std::string& path : *list) FUZZ_CHECK(Below(path, folder));
  }
  for (size_t i = 0; i < replaced.Size(); ++i) {
    if (Below(replaced.Path(i), folder)) FUZZ_CHECK(walk->Find(replaced.Path(i)) == replaced.State(i));
  }
  for (size_t i = 0; i < walk->Size(); ++i) {
    if (Below(walk->Path(i), folder)) FUZZ_CHECK(replaced.Find(walk->Path(i)) == walk->State(i));
  }
  return 0;
}
