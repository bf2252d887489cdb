// Opening ZIP archives with minizip, with owners that close them.
#pragma once

#include <memory>
#include <string>

extern "C" {
#include "unzip.h"
#include "zip.h"
}

namespace zip_archive {

struct ReaderCloser {
  void operator()(void* archive) const { unzClose(archive); }
};
using Reader = std::unique_ptr<void, ReaderCloser>;

// An archive to read; empty when it cannot be opened or is not a ZIP archive.
Reader OpenForReading(const std::string& path);

// A new archive at `path` (replacing a file of that name); nullptr when it
// cannot be created. The caller closes it with zipClose, which writes the
// central directory and the comment.
zipFile Create(const std::string& path);

}  // namespace zip_archive
