/*
 * Turns the text of a script line into a Command and carries that command out on a Player. Each
 * row of one table pairs a command's name with a reader, a player function and its help lines. A
 * reader takes the arguments off a Cursor and reports a bad one by failing the cursor, not by a
 * return value. The matching play function later relies on what its reader checked and on the
 * order in which it filled `numbers`, so the two must be changed together. Lookup by name and the
 * help text both walk the same table, which is built once.
 */
#include "app/driver/Commands.h"

#include <cctype>
#include <cstdint>
#include <type_traits>

#include "app/driver/Player.h"
#include "app/driver/ScriptReader.h"
#include "platform/ads/Sdk.h"
#include "platform/core/Engine.h"
#include "platform/widgets/Widgets.h"

namespace ud {

namespace {

// --- readers -----------------------------------------------------------------

void readNothing(Cursor& c, Command&) {
  // Leftover words are an error, so a line like "quit now" fails rather than quitting with the
  // rest ignored.
  c.expectEnd();
}

// The whole rest of the line is one name, so "click Play Button" names a single object and needs
// no quotes.
void readTarget(Cursor& c, Command& cmd) {
  cmd.target = c.rest("TARGET");
}

// The length goes into numbers[0], where playWait picks it up. Zero is allowed. After a failure
// the reader still runs on to its end, since fail() only marks the cursor.
void readWait(Cursor& c, Command& cmd) {
  double s = number(c, c.word("SECONDS"), "SECONDS");
  if (s < 0) c.fail("SECONDS must not be negative");
  cmd.numbers = {s};
  c.expectEnd();
}

// The count travels as a double because `numbers` holds doubles. Whole numbers up to the limit
// here fit a double exactly, so the cast back in playFrames loses nothing.
void readFrames(Cursor& c, Command& cmd) {
  cmd.numbers = {static_cast<double>(integer(c, c.word("N"), "N", 0, 100000000))};
  c.expectEnd();
}

// "press TARGET VALUE" presses a slider's track at VALUE. The whole line
// stays the target too: which one is meant is known only when it plays (an
// object may be named "Level 2").
void readPress(Cursor& c, Command& cmd) {
  // Works on a copy: a failed attempt to split off a VALUE must not fail `c`, which is still
  // needed to read the line as a plain target.
  Cursor trial = c;
  std::vector<Token> words = trial.words();
  double v = 0.0;
  // A VALUE needs a word before it, so "press 5" presses an object named 5. A quoted last word
  // belongs to the name even when it looks like a number.
  if (!trial.failed() && words.size() >= 2 && !words.back().quoted &&
      parseNumber(words.back().text, v)) {
    std::vector<Token> tail;
    // Splits off one word from the end. "press Level 2" gives text "Level" and numbers {2}, while
    // target becomes "Level 2" below, so both readings reach the player.
    std::string target = targetBefore(trial, words, 1, tail, "press TARGET [VALUE]");
    if (!trial.failed()) {
      cmd.text = target;
      cmd.numbers = {v};
    }
  }
  // Empty numbers mean that no VALUE was split off. `c` has not been read from yet, so the whole
  // line is still there to take.
  if (cmd.numbers.empty()) {
    cmd.target = c.rest("TARGET");
    return;
  }
  // A quoted target before a VALUE ("press \"My Slider\" 0.5") is no
  // whole-line target.
  Cursor whole = c;
  // Again a copy, so that a line which is no whole-line target does not fail the command.
  std::string target = whole.rest("TARGET");
  // For "press \"My Slider\" 0.5" the whole line fails, and target falls back to the split name,
  // My Slider, the same as text.
  cmd.target = whole.failed() ? cmd.text : target;
}

// Shared by slide and drag. The last word is the VALUE and what stands before it is the target, so
// "slide Master Volume 0.5" gives the target "Master Volume" and numbers {0.5}. `usage` is the
// form shown when the line does not fit.
void readSliderValue(Cursor& c, Command& cmd, const char* usage) {
  std::vector<Token> tail;
  cmd.target = targetBefore(c, c.words(), 1, tail, usage);
  cmd.numbers = {number(c, tail[0], "VALUE")};
}

void readSlide(Cursor& c, Command& cmd) {
  readSliderValue(c, cmd, "slide TARGET VALUE");
}

void readDrag(Cursor& c, Command& cmd) {
  readSliderValue(c, cmd, "drag TARGET VALUE");
}

// One table row covers three kinds: the row says FingerDown and the phase word read here replaces
// it. numbers ends up as {ID, X, Y}, the order the player reads.
void readFinger(Cursor& c, Command& cmd) {
  Token phase = c.word("down, move or up");
  if (phase.text == "down")
    cmd.kind = CommandKind::FingerDown;
  else if (phase.text == "move")
    cmd.kind = CommandKind::FingerMove;
  else if (phase.text == "up")
    cmd.kind = CommandKind::FingerUp;
  else
    c.fail("finger wants down, move or up, not '" + phase.text + "'");
  // Assigns a fresh list with the ID in front; the loop after it then appends X and Y, which may
  // be negative or fractional.
  cmd.numbers = {static_cast<double>(integer(c, c.word("ID"), "ID", 0, 1000000))};
  for (const char* axis : {"X", "Y"}) cmd.numbers.push_back(number(c, c.word(axis), axis));
  c.expectEnd();
}

void readKey(Cursor& c, Command& cmd) {
  std::string name = c.rest("NAME");
  // Names are compared in lower case, so "Escape" and "escape" are the same key. The cast to
  // unsigned char matters because std::tolower is undefined for negative char values.
  for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // The failed() test keeps a missing NAME from being reported as an unknown key with an empty
  // name.
  if (!c.failed() && !isKeyName(name))
    c.fail("unknown key '" + name + "' (0-9, a-z, space, escape, return, tab, backspace, " +
           "left, right, up, down, f1-f12)");
  cmd.target = name;
}

// Whole numbers named `names`, each within min..max.
void readWholeNumbers(Cursor& c, Command& cmd, std::initializer_list<const char*> names,
                      std::int64_t min, std::int64_t max) {
  // Appends in the order of `names`, so the list's order fixes which index the player finds each
  // number at. It expects `numbers` to be empty on entry.
  for (const char* what : names)
    cmd.numbers.push_back(static_cast<double>(integer(c, c.word(what), what, min, max)));
  c.expectEnd();
}

// Zero is refused here, since a screen needs at least one pixel each way; playScreen reads W and H
// from indexes 0 and 1.
void readScreen(Cursor& c, Command& cmd) {
  readWholeNumbers(c, cmd, {"W", "H"}, 1, 100000);
}

// Zero is allowed for each edge and means no strip there. The order L, T, R, B is the one
// playSafeArea copies into its Vec4.
void readSafeArea(Cursor& c, Command& cmd) {
  readWholeNumbers(c, cmd, {"L", "T", "R", "B"}, 0, 100000);
}

// "touches 0" is valid and takes the fingers off again.
void readTouches(Cursor& c, Command& cmd) {
  readWholeNumbers(c, cmd, {"N"}, 0, 10);
}

void readTilt(Cursor& c, Command& cmd) {
  for (const char* axis : {"X", "Y", "Z"}) cmd.numbers.push_back(number(c, c.word(axis), axis));
  c.expectEnd();
}

// KEY is a single word. The bounds on VALUE are what let playSet fetch it as a 32-bit integer
// without a check of its own.
void readSet(Cursor& c, Command& cmd) {
  cmd.target = c.word("KEY").text;
  cmd.value = integer(c, c.word("VALUE"), "VALUE", INT32_MIN, INT32_MAX);
  cmd.hasValue = true;
  c.expectEnd();
}

// FIELDREF is one word and VALUE is the raw rest of the line, blanks and quotes included. It is
// kept twice: `value` as parsed and `text` as written, so that a 5 meant for a text field can
// still be used as the string "5".
void readSetField(Cursor& c, Command& cmd) {
  cmd.target = c.word("FIELDREF").text;
  std::string_view raw = c.restRaw();
  if (raw.empty()) c.fail("missing VALUE");
  cmd.value = value(raw);
  cmd.text = std::string(raw);
  cmd.hasValue = true;
}

void readPlace(Cursor& c, Command& cmd) {
  std::vector<Token> words = c.words();
  const char* usage = "place TARGET X Y Z [RX RY RZ] or place TARGET at PATH";
  // place TARGET at PATH
  std::size_t at = 0;
  // Starts at the second word, so an object may itself be called "at", and 0 can stand for "not
  // found". The first unquoted "at" wins; a name containing that word has to be quoted.
  for (std::size_t i = 1; i < words.size(); ++i)
    if (!words[i].quoted && words[i].text == "at") {
      at = i;
      break;
    }
  if (at != 0) {
    // The table row says Place. This kind tells the player to take the destination from `text`
    // instead of from `numbers`.
    cmd.kind = CommandKind::PlaceAt;
    if (words.front().quoted) {
      // A quoted target is one whole token, so "at" must come right after it; words in between
      // belong to nothing.
      if (at != 1) return c.fail(std::string("usage: ") + usage);
      cmd.target = words.front().text;
    } else {
      // Cut from the source line rather than joined from the words, so the blanks inside an
      // unquoted name stay as written.
      cmd.target = std::string(
          trim(c.source().substr(words.front().start, words[at].start - words.front().start)));
    }
    // Checked before words[at + 1] is looked at, which would be past the end for "place Box at".
    if (at + 1 >= words.size()) return c.fail("missing PATH after 'at'");
    if (words[at + 1].quoted) {
      // A quoted PATH must be the last word, while an unquoted one runs to the end of the line.
      if (at + 2 != words.size()) return c.fail(std::string("usage: ") + usage);
      cmd.text = words[at + 1].text;
    } else {
      cmd.text = std::string(trim(c.source().substr(words[at + 1].start)));
    }
    return;
  }
  // True when each word from `from` to the end is an unquoted number.
  auto numeric = [&](std::size_t from) {
    for (std::size_t i = from; i < words.size(); ++i) {
      double v;
      if (words[i].quoted || !parseNumber(words[i].text, v)) return false;
    }
    return true;
  };
  // Six numbers are tried first, and only with seven words or more, which also keeps size() - 6
  // from wrapping. "place Box 1 2 3 0 90 0" takes six; "place Box 1 2 3" takes three. "place Row 4
  // 5 6 1 2 3" reads as Row with angles, so a name ending in numbers needs quotes. With a last
  // word of x, three are taken and the number reader rejects x.
  std::size_t k = words.size() >= 7 && numeric(words.size() - 6) ? 6 : 3;
  std::vector<Token> tail;
  cmd.target = targetBefore(c, words, k, tail, usage);
  // Leaves either three or six numbers; their count is how the player knows whether angles were
  // given.
  for (const Token& t : tail) cmd.numbers.push_back(number(c, t, "coordinate"));
}

// The argument is optional. Without one, hasValue stays false, which keeps "no argument" apart
// from an argument that reads as JSON null. The raw text is kept for operations that take a
// string.
void readCall(Cursor& c, Command& cmd) {
  cmd.target = c.word("COMPREF.OP").text;
  std::string_view raw = c.restRaw();
  if (!raw.empty()) {
    cmd.value = value(raw);
    cmd.text = std::string(raw);
    cmd.hasValue = true;
  }
}

// The mode is checked here but stored as its word, and playAds parses it again. This check is what
// allows playAds to dereference the result directly.
void readAds(Cursor& c, Command& cmd) {
  cmd.target = c.word("MODE (fill, nofill, slow or flaky)").text;
  if (!c.failed() && !ads::parseNetworkMode(cmd.target))
    c.fail("unknown ads mode '" + cmd.target + "' (" + ads::kNetworkModes + ")");
  c.expectEnd();
}

// Follows the same pattern as readAds: playAdViewer depends on the choice having been validated
// here.
void readAdViewer(Cursor& c, Command& cmd) {
  cmd.target = c.word("CHOICE (watch, close or fail)").text;
  if (!c.failed() && !ads::parseViewerChoice(cmd.target))
    c.fail("unknown ad viewer choice '" + cmd.target + "' (" + ads::kViewerChoices + ")");
  c.expectEnd();
}

// The test ads shown: `flag` the banner, numbers[0] the medium rectangle.
void readTestAds(Cursor& c, Command& cmd) {
  bool banner = false, medium = false, none = false;
  const auto words = c.words();
  if (words.empty()) c.fail("testads needs banner, medium or none");
  // Order and repeats make no difference, as each word just sets its own switch.
  for (const auto& word : words) {
    if (word.text == "banner")
      banner = true;
    else if (word.text == "medium")
      medium = true;
    else if (word.text == "none")
      none = true;
    else
      c.fail("unknown test ad '" + word.text + "' (banner, medium or none)");
  }
  if (none && (banner || medium)) c.fail("testads none shows nothing: give it alone");
  // Both ads are stated each time: "testads banner" gives flag true and 0 for the medium one, and
  // "testads none" gives false and 0.
  cmd.flag = banner;
  cmd.numbers = {medium ? 1.0 : 0.0};
}

void readFieldRef(Cursor& c, Command& cmd) {
  cmd.target = c.rest("FIELDREF");
}

// Serves the four counting forms, which share the kind ExpectCount and differ in `counted`. The
// `no` or N is not read here, because it stands before the form's word.
void readCount(Cursor& c, Command& cmd, CountedKind kind, const char* what) {
  cmd.counted = kind;
  cmd.text = c.rest(what);
}

void readExpectLog(Cursor& c, Command& cmd) {
  readCount(c, cmd, CountedKind::Log, "TEXT");
}

void readExpectError(Cursor& c, Command& cmd) {
  readCount(c, cmd, CountedKind::Error, "TEXT");
}

void readExpectEvent(Cursor& c, Command& cmd) {
  readCount(c, cmd, CountedKind::Event, "NAME");
}

void readExpectSound(Cursor& c, Command& cmd) {
  readCount(c, cmd, CountedKind::Sound, "CLIP");
}

// FIELDREF and the operator are single words, so blanks must separate them; the rest of the line
// is the VALUE. As in readSetField, the parsed and the written form are both kept.
void readExpectField(Cursor& c, Command& cmd) {
  cmd.target = c.word("FIELDREF").text;
  std::string op = c.word("comparison (== != < <= > >=)").text;
  if (op == "==")
    cmd.comparison = Comparison::Eq;
  else if (op == "!=")
    cmd.comparison = Comparison::Ne;
  else if (op == "<")
    cmd.comparison = Comparison::Lt;
  else if (op == "<=")
    cmd.comparison = Comparison::Le;
  else if (op == ">")
    cmd.comparison = Comparison::Gt;
  else if (op == ">=")
    cmd.comparison = Comparison::Ge;
  else
    c.fail("unknown comparison '" + op + "' (== != < <= > >=)");
  std::string_view raw = c.restRaw();
  if (raw.empty()) c.fail("missing VALUE");
  cmd.value = value(raw);
  cmd.text = std::string(raw);
  cmd.hasValue = true;
}

void readExpectStore(Cursor& c, Command& cmd) {
  cmd.target = c.word("KEY").text;
  Token v = c.word("VALUE (a whole number or absent)");
  // Only the bare word means a missing key; a quoted "absent" goes on to the number reader. In
  // this branch `value` stays unset, so a check has to look at `flag` before it reads the value.
  if (!v.quoted && v.text == "absent") {
    cmd.flag = true;
  } else {
    cmd.value = integer(c, v, "VALUE", INT32_MIN, INT32_MAX);
    cmd.hasValue = true;
  }
  c.expectEnd();
}

// The last word is the wanted state and the rest is the target, so the target may hold blanks
// without quotes.
void readExpectActive(Cursor& c, Command& cmd) {
  std::vector<Token> tail;
  cmd.target = targetBefore(c, c.words(), 1, tail, "expect active TARGET true|false");
  if (tail[0].text == "true")
    cmd.flag = true;
  else if (tail[0].text == "false")
    cmd.flag = false;
  else
    c.fail("expect active wants true or false, not '" + tail[0].text + "'");
}

// Here the target is a single token, unlike in most readers: TEXT may hold blanks as well, and
// nothing else would mark where the one ends and the other begins.
void readExpectText(Cursor& c, Command& cmd) {
  cmd.target = c.word("TARGET").text;
  cmd.text = c.rest("TEXT");
}

void readExpectNear(Cursor& c, Command& cmd) {
  std::vector<Token> tail;
  cmd.target = targetBefore(c, c.words(), 4, tail, "expect near TARGET X Y Z TOL");
  for (const Token& t : tail) cmd.numbers.push_back(number(c, t, "coordinate"));
  // numbers is {X, Y, Z, TOL}, so index 3 is the tolerance. Zero is accepted and asks for an exact
  // position.
  if (cmd.numbers[3] < 0) c.fail("TOL must not be negative");
}

void readScene(Cursor& c, Command& cmd) {
  cmd.target = c.rest("SCENE");
}

// Reads just as readScene does; the two differ in the argument name they hand to the cursor,
// matching each command's usage line.
void readSceneName(Cursor& c, Command& cmd) {
  cmd.target = c.rest("NAME");
}

// --- players -------------------------------------------------------------------

// A command played by a member of the player, which may fail or not.
template <auto Member>
Status member(Player& p, const Command& c) {
  // Gives member functions of different return types the one signature the table stores. A void
  // member cannot report an error, so it yields an empty Status, meaning success. The test must be
  // `if constexpr`: the branch that does not fit the member's return type is then never compiled.
  if constexpr (std::is_void_v<decltype((p.*Member)(c))>) {
    (p.*Member)(c);
    return {};
  } else {
    return (p.*Member)(c);
  }
}

// Runs no frames itself. It notes the start time and the length, and the player's frame loop does
// the waiting. Unscaled time is used so that a game with its time scale at zero still gets through
// the wait.
Status playWait(Player& p, const Command& c) {
  p.waiting = true;
  p.waitStart = p.engine->time().unscaledTime;
  p.waitSeconds = c.numbers[0];
  return {};
}

// Sets the number of frames still to run and returns at once, as playWait does.
Status playFrames(Player& p, const Command& c) {
  p.framesLeft = static_cast<std::int64_t>(c.numbers[0]);
  return {};
}

// Keys collect in a pending set until a frame takes them, so several key lines in a row go down
// together.
Status playKey(Player& p, const Command& c) {
  p.engine->input().pendingKeys.insert(KeyCode{c.target});
  return {};
}

Status playScreen(Player& p, const Command& c) {
  p.widgets->setScreenSize(Vec2(c.numbers[0], c.numbers[1]));
  return {};
}

Status playSafeArea(Player& p, const Command& c) {
  p.widgets->setSafeInsets(Vec4(c.numbers[0], c.numbers[1], c.numbers[2], c.numbers[3]));
  return {};
}

// Stored as pending input, not applied here: the count takes effect with the next frame, as does
// the reading set by playTilt.
Status playTouches(Player& p, const Command& c) {
  p.engine->input().pendingTouchCount = static_cast<int>(c.numbers[0]);
  return {};
}

Status playTilt(Player& p, const Command& c) {
  p.engine->input().pendingAcceleration = Vec3(c.numbers[0], c.numbers[1], c.numbers[2]);
  return {};
}

Status playLoad(Player& p, const Command& c) {
  p.engine->loadScene(c.target);
  return {};
}

// Needs its own function because Player::quit takes no Command, which member<> would pass.
Status playQuit(Player& p, const Command&) {
  p.quit();
  return {};
}

// The conversion relies on the 32-bit range that readSet enforces.
Status playSet(Player& p, const Command& c) {
  p.store->setInt(c.target, c.value.get<std::int32_t>());
  return {};
}

// Dereferences without a test, as readAds has already refused unknown modes.
Status playAds(Player& p, const Command& c) {
  p.adsSdk->setNetworkMode(*ads::parseNetworkMode(c.target));
  return {};
}

Status playAdViewer(Player& p, const Command& c) {
  p.adsSdk->setViewerChoice(*ads::parseViewerChoice(c.target));
  return {};
}

// Undoes the packing of readTestAds: flag is the banner, and numbers[0] other than zero is the
// medium rectangle.
Status playTestAds(Player& p, const Command& c) {
  p.testAds(c.flag, c.numbers[0] != 0.0);
  return {};
}

Status playDumpLayout(Player& p, const Command&) {
  p.dumpLayout();
  return {};
}

// Row order is: name, kind, reader, player function, help lines, asWritten, counted; the last two
// default to false when left out. The kind is only a starting value, which the finger and place
// readers may replace. Rows that share a member, such as the dump and expect ones, rely on the
// kind to tell them apart.
std::vector<CommandInfo> makeTable() {
  using K = CommandKind;
  // clang-format off
  return {
    {"wait", K::Wait, readWait, playWait,
     {{"wait SECONDS", "run frames until SECONDS of unscaled time have passed"}}},
    {"frames", K::Frames, readFrames, playFrames, {{"frames N", "run N frames"}}},
    {"click", K::Click, readTarget, member<&Player::click>,
     {{"click TARGET", "tap: press and release at the widget's centre in one frame"}}},
    {"press", K::Press, readPress, member<&Player::press>,
     {{"press TARGET", "press and hold there (a hold button, a slider's handle)"},
      {"press TARGET VALUE", "press a slider's track at VALUE and hold"}}},
    {"release", K::Release, readTarget, member<&Player::release>,
     {{"release TARGET", "let it go"}}},
    {"slide", K::Slide, readSlide, member<&Player::slide>,
     {{"slide TARGET VALUE", "drag a slider from its handle to VALUE, as a player would"}}},
    {"drag", K::Drag, readDrag, member<&Player::drag>,
     {{"drag TARGET VALUE", "the finger on a slider (its handle, pressed first when\n"
                            "none holds it) moves to VALUE and stays down; release\n"
                            "TARGET lets it go there"}}},
    {"finger", K::FingerDown, readFinger, member<&Player::finger>,
     {{"finger down|move|up ID X Y", "a raw finger at canvas point (X, Y) (1920 x 1080\n"
                                     "units at 16:9, origin at the centre, y up): down\n"
                                     "presses (again, if ID is down), move and up need ID\n"
                                     "down; recordings use it where no command above says\n"
                                     "what a finger did"}}},
    {"key", K::Key, readKey, playKey,
     {{"key NAME", "a key goes down in the next frame\n"
                   "(0-9, a-z, space, escape, return, tab, backspace,\n"
                   "left, right, up, down, f1-f12)"}}},
    {"screen", K::Screen, readScreen, playScreen,
     {{"screen W H", "the screen is W x H pixels from now on: the widgets lay\n"
                     "out on the scene's canvas scaled from 1920 x 1080 to it\n"
                     "(headless default 1920 x 1080)"}}},
    // Not the recorder's input: a recording keeps it as written.
    {"safearea", K::SafeArea, readSafeArea, playSafeArea,
     {{"safearea L T R B", "the screen's unsafe strips (a notch) in pixels from the\n"
                           "left, top, right and bottom edges: rects pinned to an\n"
                           "edge keep clear of them (default 0 0 0 0)"}},
     true},
    {"touches", K::Touches, readTouches, playTouches,
     {{"touches N", "N fingers on the screen from the next frame on"}}},
    {"tilt", K::Tilt, readTilt, playTilt,
     {{"tilt X Y Z", "accelerometer reading from the next frame on"}}},
    {"load", K::Load, readScene, playLoad, {{"load SCENE", "ask for a scene load"}}, true},
    {"quit", K::Quit, readNothing, playQuit,
     {{"quit", "the system closes the app: quit steps run, the store\n"
               "is saved, the run ends with exit 0"}}},
    {"set", K::Set, readSet, playSet,
     {{"set KEY VALUE", "write a store key at once (VALUE a 32-bit integer)"}}, true},
    {"setfield", K::SetField, readSetField, member<&Player::setField>,
     {{"setfield FIELDREF VALUE", "set a component's field as a scene file would\n"
                                  "(VALUE is JSON, or else plain text)"}},
     true},
    {"place", K::Place, readPlace, member<&Player::place>,
     {{"place TARGET X Y Z [RX RY RZ]", "move an object (world position, Euler angles)"},
      {"place TARGET at PATH", "move an object to another's world position and rotation"}},
     true},
    {"call", K::Call, readCall, member<&Player::call>,
     {{"call COMPREF.OP [ARG]", "call an operation of a component directly"}}, true},
    {"ads", K::Ads, readAds, playAds,
     {{"ads MODE", "the ad network from now on: fill, nofill, slow or flaky"}}, true},
    {"adviewer", K::AdViewer, readAdViewer, playAdViewer,
     {{"adviewer CHOICE", "what the player does with the next full-screen ads:\n"
                          "watch (to the end, the default; a rewarded ad pays),\n"
                          "close (early: no reward) or fail (it fails to show)"}},
     true},
    {"testads", K::TestAds, readTestAds, playTestAds,
     {{"testads banner|medium|none", "show the driver's own smart banner (top) and/or\n"
                                     "medium rectangle (bottom left), loaded like any ad, or\n"
                                     "hide them: for checking the layout around ads"}},
     true},
    {"dump store", K::DumpStore, readNothing, member<&Player::dump>,
     {{"dump store", "trace every key and value"}}, true},
    {"dump field", K::DumpField, readFieldRef, member<&Player::dump>,
     {{"dump field FIELDREF", "trace a component's field"}}, true},
    {"dump object", K::DumpObject, readTarget, member<&Player::dump>,
     {{"dump object TARGET", "trace active flag, world position, Euler angles, scale,\n"
                             "and for a widget its enabled, interactable, value,\n"
                             "fill, alpha, sprite, text and its rect on the canvas\n"
                             "(centre and size in the units of `finger`)"}},
     true},
    {"dump text", K::DumpText, readTarget, member<&Player::dump>,
     {{"dump text TARGET", "trace a text widget's string"}}, true},
    {"dump engine", K::DumpEngine, readNothing, member<&Player::dump>,
     {{"dump engine", "trace time scale, listener volume and pause, quality\n"
                      "level, platform, target frame rate, the active scene\n"
                      "and the web addresses opened so far"}},
     true},
    {"dump layout", K::DumpLayout, readNothing, playDumpLayout,
     {{"dump layout", "trace every shown widget's rect in screen pixels\n"
                      "([x0,y0,x1,y1], x right, y down from the top left),\n"
                      "whether it is interactable and whether a press at its\n"
                      "centre reaches it, and the rects of the ads on screen"}},
     true},
    {"expect log", K::ExpectCount, readExpectLog, member<&Player::expect>,
     {{"expect [no|N] log TEXT", "a log line equal to TEXT was written since the start\n"
                                 "(no: never; N: exactly N times)"}},
     true, true},
    {"expect error", K::ExpectCount, readExpectError, member<&Player::expect>,
     {{"expect [no|N] error TEXT", "the same for an error line; every error line a\n"
                                   "script's run writes must be declared by an\n"
                                   "`expect [N] error` of the same text"}},
     true, true},
    {"expect event", K::ExpectCount, readExpectEvent, member<&Player::expect>,
     {{"expect [no|N] event NAME", "the same for an analytics event sent"}}, true, true},
    {"expect sound", K::ExpectCount, readExpectSound, member<&Player::expect>,
     {{"expect [no|N] sound CLIP", "the same for a sound clip started"}}, true, true},
    {"expect field", K::ExpectField, readExpectField, member<&Player::expect>,
     {{"expect field FIELDREF OP VALUE", "OP one of == != < <= > >= (numbers within 1e-4)"}}, true},
    {"expect store", K::ExpectStore, readExpectStore, member<&Player::expect>,
     {{"expect store KEY VALUE", "(expect store KEY absent: the key is not there)"}}, true},
    {"expect active", K::ExpectActive, readExpectActive, member<&Player::expect>,
     {{"expect active TARGET true|false", "whether the object is active in the scene"}}, true},
    {"expect text", K::ExpectText, readExpectText, member<&Player::expect>,
     {{"expect text TARGET TEXT", "(a TARGET with blanks in it stands in quotes here)"}}, true},
    {"expect near", K::ExpectNear, readExpectNear, member<&Player::expect>,
     {{"expect near TARGET X Y Z TOL", "world position within TOL of (X, Y, Z)"}}, true},
    {"expect scene", K::ExpectScene, readSceneName, member<&Player::expect>,
     {{"expect scene NAME", "the active scene"}}, true},
  };
  // clang-format on
}

}  // namespace

// Built on the first call and never changed afterwards, so references to it and pointers into it
// stay valid until the program ends.
const std::vector<CommandInfo>& scriptCommands() {
  static const std::vector<CommandInfo> table = makeTable();
  return table;
}

// Compares the full name, case included. A family word alone, such as "dump", finds nothing, and a
// counted form is looked up without its count, as "expect log". The pointer belongs to the table
// and must not be freed.
const CommandInfo* findCommand(std::string_view name) {
  for (const CommandInfo& c : scriptCommands())
    if (c.name == name) return &c;
  return nullptr;
}

std::string commandHelp() {
  // The usage in a column of 24, its text beside it (further lines under
  // the first); a longer usage keeps three blanks before its text.
  constexpr std::size_t kColumn = 24;
  std::string out;
  for (const CommandInfo& c : scriptCommands())
    for (const HelpLine& h : c.help) {
      out += "  ";
      out += h.usage;
      // "click TARGET" has 12 characters and gets 12 blanks. "place TARGET X Y Z [RX RY RZ]" has
      // 29, so it takes the three blanks; without this test the subtraction would wrap around to a
      // huge count.
      out += h.usage.size() < kColumn ? std::string(kColumn - h.usage.size(), ' ') : "   ";
      std::string_view text = h.text;
      // The `first` test lets an entry with empty text still end its line. A newline at the end of
      // a text adds no blank line, since nothing is left for another round.
      for (bool first = true; !text.empty() || first; first = false) {
        const std::size_t nl = text.find('\n');
        // Covers the two blanks of indent plus the column, so further lines start at 26 even when
        // a long usage pushed the first one further right.
        if (!first) out += std::string(kColumn + 2, ' ');
        out += text.substr(0, nl);
        out += '\n';
        // The npos case needs its own branch: npos + 1 wraps to 0, which would hand back the same
        // text and never end the loop.
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
      }
    }
  return out;
}

}  // namespace ud
