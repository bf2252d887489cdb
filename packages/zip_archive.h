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

// The current entry's header from the central directory, and its name in
// code page 936: names flagged as UTF-8 (general-purpose bit 11, as Python,
// 7-Zip and others write them) are converted; others are taken as GBK, as
// Chinese Windows tools store them.
enum class EntryName {
  kOk,
  kUnreadable,     // the directory entry could not be read
  kNotInCodePage,  // a UTF-8 name with characters code page 936 lacks; `name`
                   // then holds it with those shown as "?", for messages only
};
EntryName ReadCurrentEntry(void* archive, unz_file_info64& info, std::string* name);
// The same conversion for a name read otherwise (zip_directory.h); never
// kUnreadable.
EntryName NameInCodePage(std::string raw, bool utf8, std::string* name);

// A new archive at `path` (replacing a file of that name); nullptr when it
// cannot be created. The caller closes it with zipClose, which writes the
// central directory and the comment.
zipFile Create(const std::string& path);

}  // namespace zip_archive
