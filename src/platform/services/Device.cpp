/*
 * Traces each request made of the device, then either passes it to a backend hook, if one is set,
 * or records it for the caller to read back, as with quitting and the frame rate. Links are the
 * one request that can be refused: they are checked before the hook sees them.
 */
#include "platform/services/Device.h"

#include <cctype>
#include <cstdio>

#include "platform/core/Log.h"
#include "platform/core/Trace.h"

namespace df {

namespace {

bool startsWithNoCase(const std::string& text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// Why `url` may not be opened, or an empty text when it may.
std::string urlProblem(const std::string& url) {
  std::size_t schemeEnd;
  if (startsWithNoCase(url, "https://"))
    schemeEnd = 8;
  else if (startsWithNoCase(url, "http://"))
    schemeEnd = 7;
  else
    return "only http and https links are opened";
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7f) return "it contains a space, a control character or a non-ASCII character";
  if (schemeEnd == url.size() || url[schemeEnd] == '/') return "it names no host";
  return {};
}

// The URL as it can go into a log line or the trace: control and non-ASCII bytes shown as \xNN.
std::string printable(const std::string& url) {
  // A newline comes out as \x0a, so a link cannot break a log line in two. Spaces stay as they
  // are.
  std::string out;
  for (unsigned char c : url) {
    if (c < 0x20 || c >= 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

Device::Device(Trace& trace, Log& log, int screenWidth, int screenHeight, Rect safeArea)
    : trace_(trace), log_(log), width_(screenWidth), height_(screenHeight), safeArea_(safeArea) {}

void Device::vibrate() {
  trace_.emit("service", {{"service", "device"}, {"op", "vibrate"}});
  if (onVibrate) onVibrate();
}

void Device::setFullscreen(bool on) {
  trace_.emit("service", {{"service", "device"}, {"op", "fullscreen"}, {"on", on}});
  if (onFullscreen) onFullscreen(on);
}

bool Device::openURL(const std::string& url) {
  trace_.emit("service", {{"service", "device"}, {"op", "openURL"}, {"url", printable(url)}});
  std::string problem = urlProblem(url);
  if (!problem.empty()) {
    log_.write("Device: not opening \"" + printable(url) + "\": " + problem);
    return false;
  }
  // The hook gets the original text, not the printable form. The result says that the link was
  // accepted, even when no hook is set.
  if (onOpenURL) onOpenURL(url);
  return true;
}

void Device::quit() {
  trace_.emit("service", {{"service", "device"}, {"op", "quit"}});
  // Only raises a flag, which nothing in this class lowers again; the caller has to poll
  // quitRequested.
  quit_ = true;
}

void Device::setTargetFrameRate(int fps) {
  trace_.emit("service", {{"service", "device"}, {"op", "setTargetFrameRate"}, {"fps", fps}});
  targetFrameRate_ = fps;
}

}  // namespace df
