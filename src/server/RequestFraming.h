#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace deepfall::server {

// Where one HTTP/1.1 request ends in the bytes a connection has sent so far, found as they
// arrive: the head up to its blank line, then a body framed by Content-Length or by chunks.
// It reads only the framing (the routes read the rest), so that a request is gathered whole,
// within its caps, before any worker thread sees it.
class RequestFraming {
 public:
  enum class State {
    Head,      // the head has not ended yet
    Body,      // the head is in; the body is still arriving
    Complete,  // `length()` bytes make the request
    Refused    // `status()` and `problem()` say why; the connection is answered and closed
  };

  RequestFraming(std::size_t mostHeadBytes, std::size_t mostBodyBytes)
      : mostHead_(mostHeadBytes), mostBody_(mostBodyBytes) {}

  // Looks at `bytes`, everything the connection has sent since this request began (the same
  // bytes as before and then some). Returns the state it leaves.
  State feed(std::string_view bytes);

  State state() const { return state_; }
  std::size_t length() const { return at_; }
  int status() const { return status_; }
  const std::string& problem() const { return problem_; }
  // The head asked to hear "100 Continue" before it sends its body.
  bool expectsContinue() const { return expectContinue_; }

 private:
  enum class Chunk { Size, Data, DataEnd, Trailer };
  State refuse(int status, std::string problem);
  State readHead(std::string_view head);
  State readChunks(std::string_view bytes);

  std::size_t mostHead_, mostBody_;
  State state_ = State::Head;
  std::size_t at_ = 0;  // bytes framed so far
  std::size_t headEnd_ = 0;
  bool chunked_ = false;
  bool expectContinue_ = false;
  std::size_t bodyLength_ = 0;  // Content-Length
  Chunk chunk_ = Chunk::Size;
  std::size_t chunkLeft_ = 0;
  std::size_t bodySeen_ = 0;  // the chunks' data so far
  int status_ = 0;
  std::string problem_;
};

}  // namespace deepfall::server
