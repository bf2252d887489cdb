// A package's entries as the directory reader keeps them: the quick path
// for common names gives exactly what the full check of entry names gives
// (archive_entry::TargetOf), and a name that check refuses is never kept.
#include "packages/archive_entry_name.h"
#include "packages/package_contents.h"

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view name = fuzz::AsText(data, size);
  package_contents::Builder builder;
  builder.Add(name, 1, 1);
  package_contents::Contents contents = builder.Finish(true);
  std::optional<archive_entry::Target> target = archive_entry::TargetOf(name);
  if (!target) {
    FUZZ_CHECK(contents.unsafeEntries == 1 && contents.files.empty());
    return 0;
  }
  FUZZ_CHECK(contents.unsafeEntries == 0);
  if (target->folder) {
    FUZZ_CHECK(contents.files.empty());
    return 0;
  }
  FUZZ_CHECK(contents.files.size() == 1);
  std::optional<std::string> key = package_contents::GamePathKey(name);
  FUZZ_CHECK(key && contents.Key(contents.files[0]) == *key);
  return 0;
}
