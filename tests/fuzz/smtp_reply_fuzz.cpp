// Replies of a mail server, read from the connection's buffer.
#include "online/smtp_reply.h"

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view buffer = fuzz::AsText(data, size);
  // Read replies the way the client does: one after the other, until one is
  // incomplete. Each takes whole lines of the buffer and always progresses.
  std::string_view rest = buffer;
  while (!rest.empty()) {
    smtp::Reply reply;
    size_t used = smtp::ParseReply(rest, reply);
    FUZZ_CHECK(used <= rest.size());
    if (used == 0) {
      FUZZ_CHECK(reply.code == 0);
      break;
    }
    FUZZ_CHECK(rest[used - 1] == '\n');
    FUZZ_CHECK(reply.code >= 0 && reply.code <= 999);
    if (reply.code != 0) {
      FUZZ_CHECK(reply.text.size() >= 5 && reply.text.compare(reply.text.size() - 2, 2, "\r\n") == 0);
      FUZZ_CHECK(reply.text.size() <= used + used / 2 + 2);
    }
    rest.remove_prefix(used);
  }
  smtp::Capabilities caps = smtp::ParseCapabilities(buffer);
  (void)caps;
  return 0;
}
