/*
 * Finds the end of one request in a buffer that grows between calls. `feed` is given the whole
 * buffer each time and resumes at `at_`, the offset up to which bytes are already framed. Once the
 * head's blank line is found, `readHead` picks the body's framing: a fixed length, which `feed`
 * checks itself, or chunks, which `readChunks` walks as a small state machine. Complete and
 * Refused are final, since `feed` then returns the state without looking at the bytes.
 */
#include "server/RequestFraming.h"

#include <algorithm>
#include <cctype>

namespace deepfall::server {

namespace {

// A chunk's size line ("1a2b;extension") is short; a longer one is an attack, not a request.
constexpr std::size_t kMostChunkLine = 256;

// ASCII header names and codings match in any case. The casts matter because `tolower` is
// undefined for a negative `char`.
bool sameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

RequestFraming::State RequestFraming::refuse(int status, std::string problem) {
  status_ = status;
  problem_ = std::move(problem);
  return state_ = State::Refused;
}

RequestFraming::State RequestFraming::feed(std::string_view bytes) {
  if (state_ == State::Head) {
    // The blank line may straddle what came before: look again from just before the last end.
    std::size_t from = at_ >= 3 ? at_ - 3 : 0;
    std::size_t end = bytes.find("\r\n\r\n", from);
    std::size_t headLength = end == std::string_view::npos ? bytes.size() : end + 4;
    // An unfinished head counts at its full size so far, so one that never ends is refused as soon
    // as it passes the cap.
    if (headLength > mostHead_)
      return refuse(431, "the request's head is over " + std::to_string(mostHead_) + " bytes");
    at_ = headLength;
    if (end == std::string_view::npos) return state_;
    headEnd_ = at_;
    // Keeps the last header's CRLF but not the blank line, so `readHead` finds an end for every
    // line.
    if (readHead(bytes.substr(0, end + 2)) == State::Refused) return state_;
    state_ = State::Body;
  }
  if (state_ != State::Body) return state_;
  if (!chunked_) {
    // `at_` stays at the head's end until the whole body is in, so the length is added once. With
    // a 100-byte head and a length of 20, 110 bytes wait and 120 complete; later bytes stay
    // outside `length()`.
    if (bytes.size() >= at_ + bodyLength_) {
      at_ += bodyLength_;
      state_ = State::Complete;
    }
    return state_;
  }
  return readChunks(bytes);
}

RequestFraming::State RequestFraming::readHead(std::string_view head) {
  bool lengthGiven = false;
  std::size_t line = head.find("\r\n") + 2;  // past the request line
  while (line < head.size()) {
    std::size_t end = head.find("\r\n", line);
    std::string_view text = head.substr(line, end - line);
    line = end + 2;
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = trimmed(text.substr(0, colon));
    std::string_view value = trimmed(text.substr(colon + 1));
    if (sameWord(name, "Content-Length")) {
      // Eighteen digits always fit `unsigned long long`, so `stoull` below cannot throw.
      if (value.empty() || value.size() > 18 ||
          !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return refuse(400, "Content-Length is not a number");
      std::size_t n = std::stoull(std::string(value));
      if (lengthGiven && n != bodyLength_) return refuse(400, "two different Content-Length headers");
      lengthGiven = true;
      bodyLength_ = n;
    } else if (sameWord(name, "Transfer-Encoding")) {
      if (!sameWord(value, "chunked")) return refuse(501, "only the chunked transfer coding is understood");
      chunked_ = true;
    } else if (sameWord(name, "Expect")) {
      expectContinue_ = sameWord(value, "100-continue");
    }
  }
  // Both at once is how a request is smuggled past a proxy that reads the other one.
  if (lengthGiven && chunked_) return refuse(400, "both Content-Length and Transfer-Encoding");
  // Judged from the declared length, before the body arrives. With neither framing header the
  // length stays 0 and the request completes with its head.
  if (bodyLength_ > mostBody_) return refuse(413, "the body is over " + std::to_string(mostBody_) + " bytes");
  return state_;
}

RequestFraming::State RequestFraming::readChunks(std::string_view bytes) {
  // Honest clients send large chunks; a body cut into bytes each framed anew, or endless
  // trailer lines, would otherwise be read without end.
  const std::size_t mostFramed = headEnd_ + 2 * mostBody_ + mostHead_;
  auto tooLong = [this] { return "the chunked body is over " + std::to_string(mostBody_) + " bytes with its framing"; };
  for (;;) {
    if (at_ > mostFramed) return refuse(413, tooLong());
    switch (chunk_) {
      case Chunk::Size: {
        std::size_t end = bytes.find("\r\n", at_);
        if (end == std::string_view::npos) {
          // Room for the line and the first byte of its end, which may have come alone.
          if (bytes.size() - at_ > kMostChunkLine + 1) return refuse(400, "a chunk's size line is too long");
          return state_;
        }
        std::string_view line = bytes.substr(at_, end - at_);
        if (line.size() > kMostChunkLine) return refuse(400, "a chunk's size line is too long");
        std::size_t size = 0, digits = 0;
        for (char c : line) {
          int d = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
          // Stops at the first character that is not a hex digit, so "1a2b;extension" gives
          // 0x1a2b, 6699.
          if (d < 0) break;
          // Fifteen digits make at most 60 bits, so a 64-bit `size` cannot overflow; leading zeros
          // count too.
          if (++digits > 15) return refuse(400, "a chunk's size is too large");
          size = size * 16 + static_cast<std::size_t>(d);
        }
        if (digits == 0) return refuse(400, "a chunk's size is not a hex number");
        if (bodySeen_ + size > mostBody_)
          return refuse(413, "the body is over " + std::to_string(mostBody_) + " bytes");
        at_ = end + 2;
        bodySeen_ += size;
        chunkLeft_ = size;
        chunk_ = size == 0 ? Chunk::Trailer : Chunk::Data;
        break;
      }
      case Chunk::Data: {
        // Takes what has arrived: for a chunk of 10 with 4 bytes here, `at_` moves by 4 and 6
        // remain for later calls.
        std::size_t have = std::min(chunkLeft_, bytes.size() - at_);
        at_ += have;
        chunkLeft_ -= have;
        if (chunkLeft_ > 0) return state_;
        chunk_ = Chunk::DataEnd;
        break;
      }
      case Chunk::DataEnd:
        if (bytes.size() - at_ < 2) return state_;
        if (bytes.substr(at_, 2) != "\r\n") return refuse(400, "a chunk does not end where its size says");
        at_ += 2;
        chunk_ = Chunk::Size;
        break;
      case Chunk::Trailer: {
        // Trailer lines up to a blank one; the routes read none, so only their size counts.
        std::size_t end = bytes.find("\r\n", at_);
        if (end == std::string_view::npos) {
          // `at_` does not move during an unfinished line, so the check at the loop's top would
          // miss it; the buffer's size is measured instead.
          if (bytes.size() > mostFramed + 1) return refuse(413, tooLong());
          return state_;
        }
        // After "0\r\n" an immediate "\r\n" is the blank line, and `at_` moves past it so that
        // `length()` includes it.
        bool blank = end == at_;
        at_ = end + 2;
        if (blank) return state_ = State::Complete;
        break;
      }
    }
  }
}

}  // namespace deepfall::server
