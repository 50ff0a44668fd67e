/*
 * Feeds one-line and multi-line scripts to parseScript and checks the commands or the error that
 * come back. Single-line cases go through a helper that unwraps the one expected command, so the
 * tests can compare its fields directly. Multi-line cases check line numbering, both in the parsed
 * commands and in the place an error reports. The accepted forms come first, then a table of
 * malformed lines paired with a fragment of the message each must give.
 */
#include "app/driver/Script.h"

#include <gtest/gtest.h>

namespace ud {
namespace {

// Unwraps the command of a one-line script. A parse error or an empty result is recorded as a
// non-fatal failure and a default Command is returned, so a table loop goes on to its remaining
// cases instead of reading from a missing value.
Command one(std::string_view line) {
  auto cmds = parseScript(line);
  if (!cmds) {
    ADD_FAILURE() << line << " -> " << cmds.error().message();
    return Command{};
  }
  EXPECT_EQ(cmds->size(), 1u) << line;
  return cmds->empty() ? Command{} : cmds->front();
}

TEST(Script, CommentsAndBlankLinesAreSkippedAndLinesKeepTheirNumbers) {
  auto parsed = parseScript("# a comment\n\n   \nwait 1\r\n  # indented comment\nframes 3");
  ASSERT_TRUE(parsed);
  const std::vector<Command>& cmds = *parsed;
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[0].kind, CommandKind::Wait);
  EXPECT_EQ(cmds[0].line, 4);
  EXPECT_EQ(cmds[0].numbers, std::vector<double>{1.0});
  EXPECT_EQ(cmds[1].kind, CommandKind::Frames);
  EXPECT_EQ(cmds[1].line, 6);
  // An empty script is a success with no commands, not an error.
  auto empty = parseScript("");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(Script, TargetsAndTextRunToTheEndOfTheLineOrStandInQuotes) {
  struct Case {
    const char* line;
    CommandKind kind;
    const char* target;
    const char* text;
  };
  // Unquoted text may hold spaces, because the last argument runs to the end of the line. Quotes
  // are needed for leading or trailing spaces, for escapes such as \t, for a spaced target with
  // text after it, and for a name that itself contains " at ", as in "a at b".
  const Case cases[] = {
      {"click Canvas/pn Pause/btn Resume", CommandKind::Click, "Canvas/pn Pause/btn Resume", ""},
      {"press @TolvikHelicopter.Rotate_Left", CommandKind::Press, "@TolvikHelicopter.Rotate_Left",
       ""},
      {"release #Player", CommandKind::Release, "#Player", ""},
      {"load GamePlay", CommandKind::Load, "GamePlay", ""},
      {"expect log Game Over Fun", CommandKind::ExpectCount, "", "Game Over Fun"},
      {"expect log \"  two spaces  \"", CommandKind::ExpectCount, "", "  two spaces  "},
      {"expect log \"tab\\there\"", CommandKind::ExpectCount, "", "tab\there"},
      {"expect text Canvas/txtCoins 250 coins", CommandKind::ExpectText, "Canvas/txtCoins",
       "250 coins"},
      {"expect text \"Canvas/my label\" hello", CommandKind::ExpectText, "Canvas/my label",
       "hello"},
      {"expect scene Main Menu", CommandKind::ExpectScene, "Main Menu", ""},
      {"dump object Main Camera", CommandKind::DumpObject, "Main Camera", ""},
      {"dump text Canvas/txt", CommandKind::DumpText, "Canvas/txt", ""},
      {"dump field Canvas/pn:Panel.count", CommandKind::DumpField, "Canvas/pn:Panel.count", ""},
      {"place Big Ring at Gates/Gate 2", CommandKind::PlaceAt, "Big Ring", "Gates/Gate 2"},
      {"place \"a at b\" at \"c\"", CommandKind::PlaceAt, "a at b", "c"},
  };
  // Both strings are compared in every case, so an argument that lands in the wrong field fails
  // even when the kind is right. The unused one must stay empty.
  for (const Case& c : cases) {
    Command cmd = one(c.line);
    EXPECT_EQ(cmd.kind, c.kind) << c.line;
    EXPECT_EQ(cmd.target, c.target) << c.line;
    EXPECT_EQ(cmd.text, c.text) << c.line;
  }
}

// Numbers are taken from the end of the line and whatever stands before them is the target. That
// is how a name with spaces, such as "Canvas/My Slider", needs no quotes.
TEST(Script, TargetsBeforeNumbers) {
  Command slide = one("slide Canvas/My Slider 0.25");
  EXPECT_EQ(slide.target, "Canvas/My Slider");
  EXPECT_EQ(slide.numbers, std::vector<double>{0.25});

  Command place = one("place Heli 1 2 3");
  EXPECT_EQ(place.kind, CommandKind::Place);
  EXPECT_EQ(place.target, "Heli");
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(place.numbers, (std::vector<double>{1, 2, 3}));

  Command turned = one("place Heli 1 2 3 0 90 0");
  EXPECT_EQ(turned.target, "Heli");
  EXPECT_EQ(turned.numbers.size(), 6u);

  // Too few numbers for a rotation: the extra one belongs to the name.
  Command named = one("place Ring 7 1 2 3");
  // Four numbers trail here, which is neither three nor six. The last three become the position
  // and the 7 stays in the name.
  EXPECT_EQ(named.target, "Ring 7");
  EXPECT_EQ(named.numbers, (std::vector<double>{1, 2, 3}));

  Command near = one("expect near #Player 0 15 -2.5 0.1");
  EXPECT_EQ(near.kind, CommandKind::ExpectNear);
  EXPECT_EQ(near.target, "#Player");
  // Three coordinates, then the tolerance. Coordinates may be negative; the tolerance may not, as
  // the malformed lines below check.
  EXPECT_EQ(near.numbers, (std::vector<double>{0, 15, -2.5, 0.1}));

  // The last word is the flag and the rest is the target, so the space in "pn Pause" does no harm.
  Command active = one("expect active Canvas/pn Pause false");
  EXPECT_EQ(active.target, "Canvas/pn Pause");
  EXPECT_FALSE(active.flag);
  EXPECT_TRUE(one("expect active X true").flag);
}

// Three ways to give a count: none leaves times at -1, "no" means 0, and a number is taken as
// written, so "expect 0" and "expect no" give the same times.
TEST(Script, Counts) {
  Command any = one("expect log clicked");
  EXPECT_EQ(any.counted, CountedKind::Log);
  EXPECT_EQ(any.times, -1);
  Command never = one("expect no error oops");
  EXPECT_EQ(never.counted, CountedKind::Error);
  EXPECT_EQ(never.times, 0);
  Command three = one("expect 3 event level_start");
  EXPECT_EQ(three.counted, CountedKind::Event);
  EXPECT_EQ(three.times, 3);
  Command sound = one("expect 0 sound blast");
  EXPECT_EQ(sound.counted, CountedKind::Sound);
  EXPECT_EQ(sound.times, 0);
  EXPECT_EQ(sound.text, "blast");
}

// A value is tried as JSON first and kept as a plain string if that fails. So 3 becomes a number
// and [1, 2, 3] an array, while Buy now, which is not JSON, becomes the string "Buy now".
TEST(Script, ValuesReadAsJsonElseAsText) {
  Command num = one("setfield GameManager.level 3");
  EXPECT_EQ(num.value, nlohmann::json(3));
  // The raw text is kept beside the parsed value.
  EXPECT_EQ(num.text, "3");
  Command vec = one("setfield Heli:Mover.speed [1, 2, 3]");
  EXPECT_EQ(vec.target, "Heli:Mover.speed");
  EXPECT_EQ(vec.value, nlohmann::json::parse("[1,2,3]"));
  Command text = one("setfield Shop.title Buy now");
  EXPECT_EQ(text.value, nlohmann::json("Buy now"));
  Command quoted = one("setfield Shop.title \" padded \"");
  // Read as a JSON string, the value loses its quotes but keeps the spaces inside them.
  EXPECT_EQ(quoted.value, nlohmann::json(" padded "));

  Command noArg = one("call GameManager.btn_pause");
  // The argument of "call" is optional; hasValue tells a call without one from a call that passes
  // a value.
  EXPECT_FALSE(noArg.hasValue);
  Command arg = one("call TolvikHelicopter.Rotate_Left true");
  EXPECT_TRUE(arg.hasValue);
  EXPECT_EQ(arg.value, nlohmann::json(true));

  Command cmp = one("expect field GameManager.isOver != false");
  EXPECT_EQ(cmp.comparison, Comparison::Ne);
  EXPECT_EQ(cmp.value, nlohmann::json(false));
  EXPECT_EQ(one("expect field A.b >= 2.5").comparison, Comparison::Ge);

  Command set = one("set coins -250");
  EXPECT_EQ(set.target, "coins");
  // "set" takes whole numbers only: "lots" and 4294967296 (2 to the 32nd) are both refused in the
  // malformed table.
  EXPECT_EQ(set.value, nlohmann::json(-250));
  Command stored = one("expect store level 2");
  EXPECT_EQ(stored.value, nlohmann::json(2));
  EXPECT_FALSE(stored.flag);
  // The word "absent" in place of a number sets the flag, which stays false when a value is given.
  EXPECT_TRUE(one("expect store level absent").flag);
}

TEST(Script, KeysTouchesTiltAndTheRest) {
  // Key names are lower-cased, so "Space" and "space" name the same key.
  EXPECT_EQ(one("key Space").target, "space");
  EXPECT_EQ(one("key 7").target, "7");
  EXPECT_EQ(one("key f12").target, "f12");
  EXPECT_EQ(one("touches 2").numbers, std::vector<double>{2});
  EXPECT_EQ(one("tilt 0 -1 0.5").numbers, (std::vector<double>{0, -1, 0.5}));
  EXPECT_EQ(one("quit").kind, CommandKind::Quit);
  EXPECT_EQ(one("dump store").kind, CommandKind::DumpStore);
  EXPECT_EQ(one("dump engine").kind, CommandKind::DumpEngine);
  // Zero is the lowest wait allowed; only negative ones are refused.
  EXPECT_EQ(one("wait 0").numbers, std::vector<double>{0});
}

TEST(Script, MalformedLinesNameTheLineAndWhatIsWrong) {
  struct Case {
    const char* line;
    const char* message;  // part of it
  };
  // Each line breaks one rule, several of them just past a limit: f13 where f12 is accepted, or a
  // count of -1, which a script cannot write although the parser uses it for "no count given". Two
  // "expect weather" entries check the start of the message and then its full list of choices.
  const Case cases[] = {
      {"jump 3", "unknown command 'jump'"},
      {"wait", "missing SECONDS"},
      {"wait soon", "'soon' is not a number"},
      {"wait -1", "must not be negative"},
      {"wait 1 2", "unexpected '2'"},
      {"frames 1.5", "is not a whole number"},
      {"touches 11", "out of range"},
      {"tilt 1 2", "missing Z"},
      {"key hyperspace", "unknown key 'hyperspace'"},
      {"key f13", "unknown key"},
      {"click", "missing TARGET"},
      {"slide Canvas/sld", "usage: slide TARGET VALUE"},
      {"slide Canvas/sld high", "'high' is not a number"},
      {"set coins lots", "is not a whole number"},
      {"set coins 4294967296", "out of range"},
      {"setfield GameManager.level", "missing VALUE"},
      {"place Heli 1 2", "usage: place"},
      {"place Heli at", "missing PATH"},
      {"dump everything", "cannot dump 'everything'"},
      {"dump store now", "unexpected 'now'"},
      {"expect", "missing what to expect"},
      {"expect weather sunny", "cannot expect 'weather'"},
      {"expect 2 field A.b == 1", "a count goes with log"},
      {"expect -1 log x", "out of range"},
      {"expect log", "missing TEXT"},
      {"expect field A.b ~ 1", "unknown comparison '~'"},
      {"expect store coins", "missing VALUE"},
      {"expect active Canvas/pn maybe", "true or false"},
      {"expect near X 1 2 3", "usage: expect near"},
      {"expect near X 1 2 3 -1", "TOL must not be negative"},
      {"expect log \"unterminated", "unterminated quoted string"},
      {"expect log \"bad \\q escape\"", "bad quoted string"},
      {"expect log \"a\" b", "unexpected text after the quoted TEXT"},
      {"quit now", "unexpected 'now'"},
      {"dump", "missing what to dump (store, field, object, text, engine or layout)"},
      {"expect weather sunny",
       "cannot expect 'weather' (log, error, event, sound, field, store, active, text, near or "
       "scene)"},
      {"expect no", "missing log, error, event or sound"},
      {"expect no weather x", "a count goes with log, error, event or sound, not 'weather'"},
      {"finger left 1 0 0", "finger wants down, move or up, not 'left'"},
      {"press \"unterminated", "unterminated quoted string"},
  };
  for (const Case& c : cases) {
    std::string script = std::string("wait 1\n# fine so far\n") + c.line + "\nwait 1\n";
    auto parsed = parseScript(script, "flight.script");
    // A script that parses has no error to read, so the case is reported and skipped before
    // error() is touched.
    if (parsed) {
      ADD_FAILURE() << "no error for: " << c.line;
      continue;
    }
    EXPECT_EQ(parsed.error().where, "flight.script:3") << c.line;
    EXPECT_NE(parsed.error().what.find(c.message), std::string::npos)
        << c.line << " -> " << parsed.error().what;
  }
}

}  // namespace
}  // namespace ud
