/*
 * Turns the program's arguments into a filled CommandLine or one error text, and builds the help
 * texts. A table maps an option's name to the number of values it takes, the modes that accept it
 * and a function that checks and stores those values. parseCommandLine splits joined values, picks
 * the mode, then walks the arguments through the table and stops at the first error; checks that
 * involve two options wait until the walk is over, so the order of those options does not matter.
 * The help texts are constants written apart from the table, so a changed option has to be changed
 * in both.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <functional>
#include <map>

#include "app/bots/Bots.h"
#include "app/driver/Numbers.h"
#include "app/replays/Replay.h"
#include "platform/core/SafeText.h"

namespace deepfall {

namespace {

// A value quoted in a message, kept on one line whatever it holds.
std::string inQuotes(const std::string& text) { return "\"" + df::safetext::printable(text) + "\""; }

// Gives refusals one shape: bad("--fps", "0", "out of range") reads --fps "0": out of range. The
// value passes through inQuotes because it is whatever was typed, and the caller shows the result
// as a single line.
std::string bad(const std::string& option, const std::string& value, const std::string& why) {
  return option + " " + inQuotes(value) + ": " + why;
}

// "WxH" with two positive whole numbers.
bool readSize(const std::string& text, int& w, int& h) {
  // The first x splits the text, so in "540x960" the halves are "540" and "960", and "1x2x3"
  // leaves "2x3" for the second number.
  auto x = text.find('x');
  if (x == std::string::npos) return false;
  auto a = readInteger<int>(std::string_view(text).substr(0, x));
  auto b = readInteger<int>(std::string_view(text).substr(x + 1));
  if (!a || !b || *a <= 0 || *b <= 0) return false;
  // Both numbers are written only after both have passed, so a refused text leaves w and h as they
  // were.
  w = *a;
  h = *b;
  return true;
}

// Reads "X,Y,W,H" as four floats and fills r only when all four are read. Signs are not looked at
// here: the --safe-area rule tests the width and height, and parseCommandLine tests the position
// against the screen.
bool readRect(const std::string& text, df::Rect& r) {
  float v[4];
  std::size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    // The first three fields must end at a comma, while the fourth runs to the end of the text. A
    // surplus comma therefore lands inside the fourth field: "0,0,10,20,30" hands "20,30" to
    // readFloat as one number.
    std::size_t comma = i < 3 ? text.find(',', start) : text.size();
    if (comma == std::string::npos) return false;
    auto f = readFloat(std::string_view(text).substr(start, comma - start));
    if (!f) return false;
    v[i] = *f;
    // After a comma that is the last character, start equals the text's size, which substr still
    // accepts and answers with an empty field. The larger value reached after the fourth field is
    // not used again.
    start = comma + 1;
  }
  r = {v[0], v[1], v[2], v[3]};
  return true;
}

// One option: whether it takes a value, and what to do with it (returns an error text or "").
struct OptionRule {
  // Also decides two things in parseCommandLine: a rule with 0 here is listed as a flag for
  // splitOptionValues, and the walk skips this many arguments after the name.
  int values;  // how many values follow the option
  // An option that both modes take has this and sim set; one with a single mark is reported as
  // unknown in the other mode.
  bool play;   // also taken by `deepfall play`
  bool sim;    // taken by `deepfall sim`
  // Runs only after parseCommandLine has gathered exactly the stated number of values, which is
  // why the functions below index v[0] and v[1] without looking at the size. A non-empty return
  // ends the parse.
  std::function<std::string(const std::string& name, const std::vector<std::string>& values, CommandLine&)> apply;
};

// Built on the first call and kept until the program ends. parseCommandLine holds views of the
// option names and references to the rules, so the table must stay static and unchanged once it is
// built.
const std::map<std::string, OptionRule>& rules() {
  using V = const std::vector<std::string>&;
  // An option added here works at once in the modes it marks, but shows in the help only when its
  // line is added to the matching text below.
  static const std::map<std::string, OptionRule> table{
      {"--seed",
       {1, true, true,
        [](const std::string& o, V v, CommandLine& c) -> std::string {
          // Read as an unsigned 64-bit number because the whole range is a valid seed, 0 included;
          // a narrower type would refuse the upper seeds that the message promises.
          auto n = readInteger<std::uint64_t>(v[0]);
          if (!n) return bad(o, v[0], "not a whole number from 0 to 18446744073709551615");
          c.options.seed = *n;
          return "";
        }}},
      {"--fps",
       {1, false, true,
        [](const std::string& o, V v, CommandLine& c) -> std::string {
          auto n = readInteger<int>(v[0]);
          if (!n) return bad(o, v[0], "not a whole number");
          // A separate test from the one above, so that "abc" is told it is not a number and "0"
          // is told the range. The lower bound also keeps a frame length of 1 / fps from dividing
          // by zero.
          if (*n < 1 || *n > 1000) return bad(o, v[0], "out of range (1 to 1000 frames per second)");
          c.options.fps = *n;
          return "";
        }}},
      {"--seconds",
       {1, false, true,
        [](const std::string& o, V v, CommandLine& c) -> std::string {
          auto s = readNumber(v[0]);
          if (!s) return bad(o, v[0], "not a finite number");
          // 0 makes the game's scene and ends before its first frame.
          if (*s < 0) return bad(o, v[0], "must be 0 seconds or more");
          c.options.seconds = *s;
          return "";
        }}},
      {"--scene",
       {1, true, true,
        [](const std::string& o, V v, CommandLine& c) -> std::string {
          // Compared as text, not as a number, so spellings such as "01" or "+1" are refused as
          // well.
          if (v[0] != "0" && v[0] != "1") return bad(o, v[0], "must be 0 (main menu) or 1 (game)");
          c.options.scene = v[0] == "1" ? 1 : 0;
          return "";
        }}},
      {"--prefs",
       {1, true, true,
        [](const std::string& o, V v, CommandLine& c) -> std::string {
          // An empty value can arrive from a shell as "". Only the name is checked here; the file
          // is not opened, so a name that leads nowhere passes the parse.
          if (v[0].empty()) return bad(o, v[0], "needs a file name");
          c.options.prefsFile = v[0];
          return "";
        }}},
      {"--pref",
       {1, true, true,
        [](const std::string& o, V v, CommandLine& c) -> std::string {
          // The first equals sign ends the key: "coins=5" gives the key "coins" and the value 5,
          // while "a=b=3" gives the key "a" and fails on "b=3". A sign at position 0 would mean an
          // empty key and is refused.
          auto eq = v[0].find('=');
          if (eq == std::string::npos || eq == 0) return bad(o, v[0], "must be KEY=INT");
          // The key goes into the preference file and the trace, which hold text.
          if (!df::safetext::isUtf8(std::string_view(v[0]).substr(0, eq)))
            return bad(o, v[0], "the key must be UTF-8 text");
          auto n = readInteger<int>(std::string_view(v[0]).substr(eq + 1));
          if (!n) return bad(o, v[0], "the value must be a 32-bit whole number");
          // Appended, not replaced, so the option can be repeated. A key given twice is kept
          // twice, in the order of the command line.
          c.options.prefs.emplace_back(v[0].substr(0, eq), *n);
          return "";
        }}},
      {"--level",
       {1, false, true,
        [](const std::string& o, V v, CommandLine& c) -> std::string {
          if (v[0].empty()) return bad(o, v[0], "needs a file name");
          c.options.levelFile = v[0];
          return "";
        }}},
      {"--script",
       {1, true, true,
        [](const std::string& o, V v, CommandLine& c) -> std::string {
          if (v[0].empty()) return bad(o, v[0], "needs a file name or -");
          c.options.scriptFile = v[0];
          return "";
        }}},
      {"--trace",
       {1, true, true,
        [](const std::string& o, V v, CommandLine& c) -> std::string {
          if (v[0].empty()) return bad(o, v[0], "needs a file name or -");
          c.options.traceFile = v[0];
          return "";
        }}},
      {"--screen",
       {1, false, true,
        [](const std::string& o, V v, CommandLine& c) -> std::string {
          // Writes straight into the options, which is harmless on failure since readSize changes
          // nothing then. The safe area is compared with these two fields after the walk.
          if (!readSize(v[0], c.options.screenWidth, c.options.screenHeight))
            return bad(o, v[0], "must be WxH with two positive whole numbers");
          return "";
        }}},
      {"--safe-area",
       {1, false, true,
        [](const std::string& o, V v, CommandLine& c) -> std::string {
          df::Rect r;
          if (!readRect(v[0], r)) return bad(o, v[0], "must be X,Y,W,H");
          // Only what can be judged from the rectangle alone is refused here. Whether it fits
          // depends on --screen, which may still follow on the command line.
          if (r.width <= 0 || r.height <= 0) return bad(o, v[0], "the width and height must be positive");
          c.options.safeArea = r;
          return "";
        }}},
      {"--ads",
       {1, false, true,
        [](const std::string& o, V v, CommandLine& c) -> std::string {
          if (v[0] != "ok" && v[0] != "fail") return bad(o, v[0], "must be ok or fail");
          c.options.adsOk = v[0] == "ok";
          return "";
        }}},
      {"--bot",
       {1, false, true,
        [](const std::string& o, V v, CommandLine& c) -> std::string {
          // Names are checked against botNames, and the message lists that same vector, so a new
          // bot is accepted and named here without a change to this rule. "none" is a known name
          // too.
          if (!isBotName(v[0])) {
            std::string known;
            for (const std::string& n : botNames()) known += (known.empty() ? "" : ", ") + n;
            return bad(o, v[0], "unknown bot (known: " + known + ")");
          }
          c.options.bot = v[0];
          return "";
        }}},
      {"--dialogs",
       {0, false, true,
        [](const std::string&, V, CommandLine& c) -> std::string {
          c.options.dialogs = true;
          return "";
        }}},
      {"--help",
       {0, true, true,
        [](const std::string&, V, CommandLine& c) -> std::string {
          c.help = true;
          return "";
        }}},
      {"--replay",
       {1, false, true,
        [](const std::string& o, V v, CommandLine& c) -> std::string {
          if (v[0].empty()) return bad(o, v[0], "needs a file name");
          c.options.replayFile = v[0];
          return "";
        }}},
      {"--record",
       {1, false, true,
        [](const std::string& o, V v, CommandLine& c) -> std::string {
          if (v[0].empty()) return bad(o, v[0], "needs a file name");
          c.options.recordFile = v[0];
          return "";
        }}},
      {"--paced-clock",
       {0, false, true,
        [](const std::string&, V, CommandLine& c) -> std::string {
          // The clash with another frame rate is tested after the walk, because --fps may come
          // later than this flag.
          c.options.windowClock = true;
          return "";
        }}},
      {"--ticket",
       {1, false, true,
        [](const std::string& o, V v, CommandLine& c) -> std::string {
          // The limit counts bytes, not characters, so a ticket with multi-byte UTF-8 letters
          // reaches it with fewer of them. That --record goes with it is checked after the walk.
          if (v[0].empty() || v[0].size() > kMostTicketBytes || !df::safetext::isUtf8(v[0]))
            return bad(o, v[0], "must be the board's ticket, up to " + std::to_string(kMostTicketBytes) + " bytes");
          c.options.ticket = v[0];
          return "";
        }}},
      {"--list-calls",
       {0, false, true,
        [](const std::string&, V, CommandLine& c) -> std::string {
          c.listCalls = true;
          return "";
        }}},
      {"--window",
       {1, true, false,
        [](const std::string& o, V v, CommandLine& c) -> std::string {
          // Read into locals first, so that the upper limit is tested before anything reaches the
          // play options.
          int w = 0, h = 0;
          if (!readSize(v[0], w, h)) return bad(o, v[0], "must be WxH with two positive whole numbers");
          if (w > 16384 || h > 16384) return bad(o, v[0], "is larger than 16384 pixels on a side");
          c.play.windowWidth = w;
          c.play.windowHeight = h;
          return "";
        }}},
      {"--fullscreen",
       {0, true, false,
        [](const std::string&, V, CommandLine& c) -> std::string {
          c.play.fullscreen = true;
          return "";
        }}},
      {"--screenshot",
       {2, true, false,
        [](const std::string& o, V v, CommandLine& c) -> std::string {
          // The one rule with two values: "--screenshot 2.5 a.png" puts 2.5 in v[0] and "a.png" in
          // v[1]. The message quotes whichever of the two is wrong.
          auto t = readNumber(v[0]);
          if (!t || *t < 0) return bad(o, v[0], "the time must be a finite number of seconds, 0 or more");
          if (v[1].empty()) return bad(o, v[1], "needs a file name");
          // Each use adds a pair, so several moments can be captured in one run. They stay in the
          // order given, which need not be the order of their times.
          c.play.screenshots.emplace_back(*t, v[1]);
          return "";
        }}},
      {"--quit-after",
       {1, true, false,
        [](const std::string& o, V v, CommandLine& c) -> std::string {
          auto s = readNumber(v[0]);
          // 0 is refused here, unlike for --seconds and the time of a screenshot, where it has a
          // meaning.
          if (!s || *s <= 0) return bad(o, v[0], "must be a finite number of seconds above 0");
          c.play.quitAfter = *s;
          return "";
        }}},
      {"--leaderboard",
       {1, true, false,
        [](const std::string& o, V v, CommandLine& c) -> std::string {
          // Only emptiness is refused: a URL and the word "off" are stored alike as text, and
          // nothing here tells them apart or looks at the scheme.
          if (v[0].empty()) return bad(o, v[0], "needs a board server's https:// URL, or off");
          c.play.leaderboard = v[0];
          return "";
        }}},
      {"--player-name",
       {1, true, false,
        [](const std::string& o, V v, CommandLine& c) -> std::string {
          if (v[0].empty()) return bad(o, v[0], "needs a name");
          c.play.playerName = v[0];
          return "";
        }}},
      {"--board-ca",
       {1, true, false,
        [](const std::string& o, V v, CommandLine& c) -> std::string {
          if (v[0].empty()) return bad(o, v[0], "needs a PEM file of a certificate authority, or off");
          c.play.boardCa = v[0];
          return "";
        }}},
      {"--allow-plain-http",
       {0, true, false,
        [](const std::string&, V, CommandLine& c) -> std::string {
          c.play.allowPlainHttp = true;
          return "";
        }}},
      {"--renew-board-token",
       {0, true, false,
        [](const std::string&, V, CommandLine& c) -> std::string {
          c.play.renewBoardToken = true;
          return "";
        }}},
      {"--bench-frames",
       {1, true, false,
        [](const std::string& o, V v, CommandLine& c) -> std::string {
          auto n = readInteger<long>(v[0]);
          // The number is read as a long and then held to the range, so text that is no number, 0
          // and 1000001 all get the same message.
          if (!n || *n < 1 || *n > 1000000) return bad(o, v[0], "must be a whole number of frames from 1 to 1000000");
          c.play.benchFrames = *n;
          return "";
        }}},
  };
  return table;
}

}  // namespace

namespace {

// The help's pieces, each written once: `deepfall --help` shows them all, `deepfall COMMAND --help`
// the ones of that command, and the manual page repeats their words.
constexpr const char* kCommands = R"(Commands:
  deepfall [play] [OPTIONS]   opens the game in a window (the default)
  deepfall sim [OPTIONS]      runs the game headless with a fixed frame clock and writes a trace
  deepfall levels check FILE  checks level data (rock groups in the "lvl1" format) and names what is wrong
  deepfall levels rules       prints the numbers level data must fit, as JSON (for tools/make_level.py)
  deepfall gallery WxH DIR [NAME]...
                              renders the game's screens (or the named ones) at that window size into DIR
  deepfall replays [OPTIONS]  lists the recorded runs (date, score, length)
  deepfall replay [FILE] [OPTIONS]
                              shows a recorded run in a window (the last one when FILE is left out)
  deepfall verify FILE...     re-simulates replays, one line each: exit 0 when every one reproduces its
                              recorded result, 1 when one does not (naming the first diverging frame), 2
                              when one is not a whole replay of this version
  deepfall COMMAND --help     shows the options of one command
  deepfall --help             shows this text
  deepfall --version          prints the version

Every option takes its value as --option VALUE or as --option=VALUE.

)";

// Lists the options whose rules are marked for both modes, except --help, which has its own line.
// Where the modes differ in a default, as for --scene, both are given, since play and sim print
// the same words.
constexpr const char* kBothOptions = R"(Options of play and sim:
  --seed N               seed of the game's random generator (default 1)
  --scene 0|1            the scene to start in (play: 0, the main menu; sim: 1, the game)
  --prefs FILE           preference file (play: the one in the user's data folder; sim: an empty one in memory)
  --pref KEY=INT         writes a stored value before the first scene loads (repeatable)
  --script FILE|-        scripted input, one "T COMMAND ARGS" a line (T in real seconds)
  --trace FILE|-         writes the event trace as JSON lines

)";

// Matches the rules marked for play alone. It ends in a blank line, as the neighbouring pieces do,
// so that they can be joined without separators.
constexpr const char* kPlayOptions = R"(Options of play:
  --window WxH           window size in pixels (default 540x960); the picture keeps its portrait shape
  --fullscreen           starts in full screen (F11 toggles it, and the settings screen keeps it)
  --screenshot T FILE    writes what the window shows at T real seconds as a PNG (repeatable)
  --quit-after S         quits after S real seconds
  --leaderboard URL|off  sends every run's replay to the board server at URL (https://HOST[:PORT]), which
                         ranks it once it has played it again; the leaderboard screen shows that board
                         when it can be reached (kept for the next launches; off: the local board only)
  --player-name NAME     your name on that board (kept too)
  --board-ca FILE|off    trusts the certificate authority in FILE (PEM) for that board, besides the
                         system's ones (kept too)
  --allow-plain-http     lets --leaderboard be http:// to another machine, which sends the player's
                         token in clear (kept with that URL); http:// to this machine needs no flag
  --renew-board-token    asks the board for a new token for this player; the old one stops working
  --bench-frames N       times N frames of a busy moment and prints the median and 99th percentile
                         (a run of its own: fixed seed, stored values in memory, no --script)

)";

// Matches the rules marked for sim alone. Defaults such as 60 frames are only words here; the
// values themselves come from SimOptions.
constexpr const char* kSimOptions = R"(Options of sim:
  --fps N                frames per real second (default 60)
  --seconds S            length of the run in real seconds (default 60; 0 runs no frame)
  --level FILE           level data in place of the built-in "lvl1"
  --screen WxH           screen size in pixels (default 1080x1920)
  --safe-area X,Y,W,H    safe area of the screen (default the whole screen)
  --ads ok|fail          whether the advertising service starts
  --bot NAME             an automatic player (none, wobble, survivor)
  --dialogs              the services ask through the window's screens (age question, advert,
                         leaderboard), which take taps; without it they answer at once
  --list-calls           lists the operations a script can call
  --replay FILE          re-simulates a replay with its recorded clock, input and set-up (only --trace and
                         --level go with it); the trace is the one the recording run wrote
  --record FILE          writes the replay of the run's last scene; a replay holds only play, so a
                         script's set, call, ads and snapshot are refused
  --paced-clock          frames start on the window's paced 60 Hz clock instead of n / fps, as the
                         global board asks of a recorded run
  --ticket TICKET        the global board's ticket for the recorded run, played on the seed of its
                         --seed

)";

// Joined only into the help of sim, although --script belongs to both modes; the general help
// leaves this list out.
constexpr const char* kScriptCommands =
    R"(Script commands (one "T COMMAND ARGS" a line, T in real seconds, # starts a comment):
  tilt X                            the sideways reading from now on
  touch began|moved|stationary|ended X Y   the first touch (screen pixels, y upward)
  tap X Y                           a touch that begins now and ends there on the next frame
  swipe DX [DY]                     a touch from the screen's centre, ended DX, DY away
  hold down|up                      the press-and-hold control
  press NAME                        taps the middle of the named control, if a player could reach it
  call Class.operation [ARGS]       runs a bound operation directly (see --list-calls)
  key NAME down|up                  a key as in the window ("z", "return", ...) or a controller's
                                    button ("pad-south", "pad-left-shoulder", ..., "stick-left")
  set Class.field VALUE             writes a plain field of the game
  ads init ok|fail, ads rewarded ready|notready   the advertising stand-in from now on
  snapshot [LABEL]                  writes the game's state to the trace
  quit                              ends the run
)";

constexpr const char* kRecorded =
    R"(Every run in the window is recorded: the folder "replays" next to the preference file keeps the last 10
runs and the best one.

)";

constexpr const char* kControls =
    R"(Controls (play): left/right arrows or A/D tilt, the mouse is a finger, Z/X dash, C smashes, Space or the
down arrow hold the press-and-hold control, Escape pauses and goes back; on a screen's controls the arrows
or Tab move the focus and Enter presses. A controller: the stick tilts, shoulders dash, west smashes, south
holds (presses on a screen), Start pauses, east goes back, D-pad and stick move the focus. F11 toggles full
screen, F12 saves a screenshot in the data folder.
)";

// Kept apart because it closes the option list of both play and sim. It ends in a single line
// break, so commandHelpText adds another before the next section.
constexpr const char* kHelpOption = "  --help                 shows this text\n";

}  // namespace

// Joins the pieces in reading order. The first literal is made a std::string because + is not
// defined between two character pointers.
std::string helpText() {
  return std::string("deepfall: a portrait arcade game.\n\n") + kCommands + kBothOptions + kPlayOptions + kSimOptions +
         kRecorded + kControls;
}

// Goes through commandHelpText so that both ways of asking for sim's help give the same words.
std::string simHelpText() { return commandHelpText("sim"); }

// Returns an empty string for a name that is not a command. askedHelp relies on that to tell
// commands from other words, so a new command needs a non-empty text here before its --help works.
std::string commandHelpText(const std::string& command) {
  if (command == "play")
    return std::string("deepfall [play] [OPTIONS]: opens the game in a window (the default).\n\n") + kBothOptions +
           kPlayOptions + kHelpOption + "\n" + kRecorded + kControls;
  if (command == "sim")
    return std::string(
               "deepfall sim [OPTIONS]: runs the game headless with a fixed frame clock and writes a trace.\n\n") +
           kBothOptions + kSimOptions + kHelpOption + "\n" + kScriptCommands;
  if (command == "levels")
    return R"(deepfall levels check FILE: checks level data (rock groups in the "lvl1" format) and names what is wrong;
exit 0 when it is playable, 1 when it is not, 2 when it cannot be read.
deepfall levels rules: prints the numbers level data must fit, as JSON (for tools/make_level.py).

Options:
  --help                 shows this text
)";
  if (command == "gallery")
    return R"(deepfall gallery WxH DIR [NAME]...: renders the game's screens (or the named ones) at that window size
into DIR, each from a fixed script on the simulator's clock, with its stored values in memory; it
needs a display (run it under xvfb-run -a without one).

Options:
  --help                 shows this text
)";
  if (command == "replays")
    return R"(deepfall replays [OPTIONS]: lists the recorded runs (date, score, length); a run cut off by a crash
shows as unfinished.

Options:
  --prefs FILE           the replays next to this preference file (default the one in the user's data folder)
  --help                 shows this text
)";
  if (command == "replay")
    return R"(deepfall replay [FILE] [OPTIONS]: shows a recorded run in a window (the last one when FILE is left out);
Space pauses, Right / Left play faster / slower, Escape ends.

Options:
  --prefs FILE           the replays next to this preference file (default the one in the user's data folder)
  --quit-after S         quits after S real seconds
  --screenshot T FILE    writes the frame the window drew at real second T of the run's session as a PNG
  --help                 shows this text
)";
  if (command == "verify")
    return R"(deepfall verify FILE...: re-simulates each replay and compares what it recorded at its end (score, stored
best, frames, state hashes), one line each, then a summary when there are several; exit 0 when every
one reproduces, 1 when one diverges (naming the first diverging frame), 2 when one is not a whole
replay of this version.

A replay is read only from a regular file of at most 20 MB (a folder, a device or a named pipe is refused,
never read or waited on), and one that no real run makes is refused at once: text that is not UTF-8, more
stored values than the game has keys, more than 10 touches at once, more than 256 key presses, 64 control
actions or 1024 events in a frame, or a text longer than 1024 bytes (64 for a version, stored key or key name).

Options:
  --help                 shows this text
)";
  return "";
}

// Decides, apart from the option parser, whether help was asked for and which text answers it.
// "sim --fps 30 --help" gives sim's help, "--fullscreen -h" gives the general one, and "foo
// --help" gives nothing.
std::optional<std::string> askedHelp(const std::vector<std::string>& args) {
  if (args.size() == 1 && args[0] == "help") return helpText();
  // The search covers all the arguments and does not know which are values, so a --help in a
  // value's place counts as asking too. Finding one also proves that the list is not empty, which
  // the calls to front() below need.
  auto asks = std::find_if(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
  if (asks == args.end()) return std::nullopt;
  // A command's name comes first; anything else is play's options.
  std::string named = args.front().rfind("-", 0) == 0 ? "" : commandHelpText(args.front());
  if (!named.empty()) return named;
  // rfind with position 0 looks only at the start of the text, so this asks whether the first
  // argument is an option.
  if (args.front().rfind("-", 0) == 0) return helpText();
  return std::nullopt;  // an unknown command: its parser names it
}

// Returns an empty string on success and the error otherwise. After an error out may hold the
// options accepted before it, so a caller should use it only when the result is empty.
std::string parseCommandLine(const std::vector<std::string>& given, CommandLine& out) {
  // Clears what an earlier parse left behind; without it the lists for --pref and --screenshot and
  // the given names would grow from call to call.
  out = CommandLine{};
  std::vector<std::string> args = given;
  // Built once from the rules that take no value. The entries are views into the table's keys,
  // valid because the table lives as long as they do. --version has no rule, so it is added by
  // hand.
  static const std::vector<std::string_view> flags = [] {
    std::vector<std::string_view> names{"--version"};
    for (const auto& [name, rule] : rules())
      if (rule.values == 0) names.push_back(name);
    return names;
  }();
  // Must come before the walk: the table is searched by whole names, so "--fps=30" has to become
  // "--fps" and "30" first. It works on the copy, and given stays as it was passed.
  if (std::string error = splitOptionValues(args, flags); !error.empty()) return error;
  std::size_t i = 0;
  // The bare word and -h have no rule in the table, so they are caught here, and only when they
  // stand alone. --help among other options goes through its rule instead, and the rest of the
  // line is still checked.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
    out.help = true;
    return "";
  }
  if (args.size() == 1 && args[0] == "--version") {
    out.version = true;
    return "";
  }
  // A first word that names a mode is skipped by starting at 1. With no word, or no arguments, the
  // walk starts at 0 and the play options apply, so "deepfall --fullscreen" equals "deepfall play
  // --fullscreen".
  if (!args.empty() && args[0] == "sim") {
    out.mode = CommandLine::Mode::Sim;
    i = 1;
  } else if (!args.empty() && args[0] == "play") {
    i = 1;
  } else if (!args.empty() && args[0].rfind("--", 0) != 0) {
    return "unknown command " + inQuotes(args[0]) + " (expected sim or play)";
  }
  const bool sim = out.mode == CommandLine::Mode::Sim;
  // A person starts at the main menu; the simulator starts in the game.
  if (!sim) out.options.scene = 0;
  const char* modeName = sim ? "sim" : "play";
  std::string safeAreaText;  // checked against the screen once every option is known
  while (i < args.size()) {
    const std::string& name = args[i];
    auto it = rules().find(name);
    // An option of the other mode is treated like a misspelt one: "deepfall sim --window 540x960"
    // answers that --window is unknown for deepfall sim.
    if (it == rules().end() || !(sim ? it->second.sim : it->second.play)) {
      if (name.rfind("--", 0) != 0) return "unexpected argument " + inQuotes(name);
      return "unknown option " + inQuotes(name) + " for deepfall " + modeName;
    }
    const OptionRule& rule = it->second;
    // Counts what follows the name; i is below the size here, so the subtraction cannot wrap
    // around. With "--screenshot 2" at the end, 1 argument is left where 2 are needed, and the
    // message asks for 2 values.
    if (args.size() - i - 1 < static_cast<std::size_t>(rule.values))
      return name + " needs " + (rule.values == 1 ? "a value" : std::to_string(rule.values) + " values");
    // Takes the next arguments as values whatever they look like. That lets "-" mean standard
    // input or output and lets "-1" reach the rule, which then explains its range.
    std::vector<std::string> values(args.begin() + static_cast<long>(i) + 1,
                                    args.begin() + static_cast<long>(i) + 1 + rule.values);
    // Rules run in the order typed, so when an option that stores one value is repeated, the last
    // one holds.
    if (std::string error = rule.apply(name, values, out); !error.empty()) return error;
    // The rule keeps only the four numbers, so the typed text is saved for the message that may be
    // needed after the walk.
    if (name == "--safe-area") safeAreaText = values[0];
    // Reached only when the rule accepted its values. Names are kept in typed order, repeats
    // included, so a caller can tell an option that was given from a default.
    out.given.push_back(name);
    i += 1 + static_cast<std::size_t>(rule.values);
  }
  SimOptions& o = out.options;
  // Compares the value, not whether --fps was typed, so "--paced-clock --fps 60" passes and
  // "--paced-clock --fps 30" is refused.
  if (o.windowClock && o.fps != 60) return "--paced-clock runs 60 frames a second: leave --fps out";
  if (o.ticket && !o.recordFile) return "--ticket goes with --record: it names the board's ticket of the recorded run";
  if (o.safeArea) {
    const df::Rect& r = *o.safeArea;
    // The far edges may touch the screen's: on 1080x1920 the area "0,100,1080,1820" ends at
    // exactly 1920 and passes, while "0,101,1080,1820" ends at 1921 and is refused. The rule has
    // already made sure that the width and height are positive.
    if (r.x < 0 || r.y < 0 || r.x + r.width > static_cast<float>(o.screenWidth) ||
        r.y + r.height > static_cast<float>(o.screenHeight))
      return bad(
          "--safe-area", safeAreaText,
          "must lie inside the " + std::to_string(o.screenWidth) + "x" + std::to_string(o.screenHeight) + " screen");
  }
  return "";
}

}  // namespace deepfall
