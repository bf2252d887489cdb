// The jobs kept for after the game (Config\待办.txt). Input: the file's bytes.
// A job read from the file names a file the program deletes or copies from:
// no name read may reach outside the Skins folder, and what is read is
// written back so that it reads the same.
#include "packages/pending_job_text.h"

#include "tests/fuzz/fuzz_support.h"

namespace {

// Whether the name, read character by character as code page 936 reads it,
// holds a separator or is a folder step: what could lead a path out of the
// folder it is put in.
bool CouldLeaveFolder(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return true;
  for (size_t at = 0; at < name.size(); ++at) {
    unsigned char c = static_cast<unsigned char>(name[at]);
    if (c >= 0x81 && c <= 0xFE) {
      if (at + 1 == name.size()) return true;  // a lone lead byte converts to who knows what
      unsigned char trail = static_cast<unsigned char>(name[at + 1]);
      if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return true;
      ++at;
      continue;
    }
    if (c == '\\' || c == '/' || c == ':' || c < 0x20) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<pending_jobs::Job> jobs = pending_jobs::Parse(fuzz::AsText(data, size));
  for (size_t i = 0; i < jobs.size(); ++i) {
    FUZZ_CHECK(!CouldLeaveFolder(jobs[i].package));
    FUZZ_CHECK(pending_jobs::IsPackageName(jobs[i].package));
    FUZZ_CHECK(jobs[i].game.empty() || pending_jobs::IsGameFolder(jobs[i].game));
    FUZZ_CHECK(!pending_jobs::StateOf(jobs, jobs[i].game, jobs[i].package).empty());
    // Each piece of work on a package is read once.
    for (size_t j = 0; j < i; ++j) FUZZ_CHECK(!pending_jobs::SameWork(jobs[i], jobs[j]));
  }

  // Written back, one CR LF line per job, and read back the same.
  const std::string text = pending_jobs::Serialize(jobs);
  size_t lines = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  FUZZ_CHECK(lines == jobs.size());
  FUZZ_CHECK(text.empty() || text.ends_with("\r\n"));
  FUZZ_CHECK(text.find('\0') == std::string::npos && text.find('\x1A') == std::string::npos);
  FUZZ_CHECK(pending_jobs::Parse(text) == jobs);
  return 0;
}
