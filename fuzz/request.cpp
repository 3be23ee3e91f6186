// The board's framing of a request, fed the bytes of a connection in pieces as they might arrive:
// it never reads past what it was given, its caps hold, a request it calls whole stays whole, and
// the same bytes framed at once or piece by piece come to the same end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "server/RequestFraming.h"

namespace {
constexpr std::size_t kHead = 512, kBody = 2048;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte says how large the pieces are; the rest is what the client sent.
  const std::size_t piece = 1 + data[0] % 64;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  using deepfall::server::RequestFraming;
  using State = RequestFraming::State;

  RequestFraming whole(kHead, kBody);
  const State atOnce = whole.feed(bytes);
  RequestFraming framing(kHead, kBody);
  State state = State::Head;
  for (std::size_t end = 0; end < bytes.size() && (state == State::Head || state == State::Body);) {
    end = std::min(bytes.size(), end + piece);
    state = framing.feed(std::string_view(bytes).substr(0, end));
    require(framing.length() <= end, "the framing reaches past the bytes it was given");
  }
  if (state == State::Complete) {
    require(framing.length() <= kHead + 2 * kBody + kHead, "a whole request is over its caps");
    require(framing.feed(bytes) == State::Complete, "a whole request stops being whole");
  }
  if (state == State::Refused) {
    require(framing.status() >= 400 && framing.status() < 600, "a refusal without an error status");
    requireOneLine(framing.problem(), "a refusal's message");
  }
  if (state == State::Complete || state == State::Refused) {
    require(atOnce == state, "framing piece by piece ends elsewhere than at once");
    if (state == State::Complete) require(whole.length() == framing.length(), "two lengths for one request");
  }
  return 0;
}
