// A package's central directory, read from its bytes: whatever the bytes,
// the location found lies inside the file, the bytes in front of the
// archive lie before it, and every record read lies inside the directory.
#include "packages/zip_directory.h"

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view file = fuzz::AsText(data, size);
  // The reader hands over the file's last bytes; here the whole input, or
  // its end only when it is longer.
  std::string_view tail = file.size() > zip_directory::kTailBytes ? file.substr(file.size() - zip_directory::kTailBytes)
                                                                   : file;
  std::optional<zip_directory::Location> at = zip_directory::Locate(tail, file.size());
  if (!at) return 0;
  FUZZ_CHECK(at->offset <= file.size());
  FUZZ_CHECK(at->size <= file.size() - at->offset);
  // What an import cuts off lies in front of the directory.
  FUZZ_CHECK(at->prefix <= at->offset);
  std::string_view directory = file.substr(static_cast<size_t>(at->offset), static_cast<size_t>(at->size));
  std::optional<std::vector<zip_directory::Entry>> entries = zip_directory::Parse(directory, at->entries);
  if (!entries) return 0;
  FUZZ_CHECK(entries->size() == at->entries);
  for (const zip_directory::Entry& entry : *entries) {
    FUZZ_CHECK(entry.name.data() >= directory.data());
    FUZZ_CHECK(entry.name.data() + entry.name.size() <= directory.data() + directory.size());
  }
  return 0;
}
