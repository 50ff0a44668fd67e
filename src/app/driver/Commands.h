// The driver's script commands, one entry each: the words that start the
// line, how the rest of it is read, what playing it does, its lines in
// `updraft --help`, and whether a recording writes it as written. The
// parser, the player, the recorder and the help text all read this table,
// and a test holds docs/engine.md's command list to it, so a new command
// is one entry here.
//
// A name of two words ("dump store", "expect field") is one form of a
// family: the parser reads the family's word, then the form's. Forms that
// count (`expect [no|N] log TEXT`) take their count between the two.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/driver/Script.h"
#include "platform/check/Result.h"

namespace ud {

class Cursor;
struct Player;

// One line of the help: the usage, and what it does (lines after the first
// continue under the first).
struct HelpLine {
  std::string_view usage;
  std::string_view text;
};

struct CommandInfo {
  std::string_view name;
  CommandKind kind;  // what the line reads as, unless its reader says otherwise
  // Reads the arguments after the name into the command; a bad one fails
  // the cursor.
  void (*read)(Cursor& c, Command& cmd);
  // Plays it between frames; an error ends the run (exit 2, with the line).
  Status (*play)(Player& p, const Command& cmd);
  std::vector<HelpLine> help;
  // A recording writes it as written, in its place between frames (it acts
  // on the game or looks at it); else the recorder writes what the frames
  // got from it.
  bool asWritten = false;
  bool counted = false;  // takes `no` or a count before its form's word
};

// In the order of the help.
const std::vector<CommandInfo>& scriptCommands();
// By its name ("wait", "dump store"); null when there is none.
const CommandInfo* findCommand(std::string_view name);
// The commands' part of `updraft --help`.
std::string commandHelp();

}  // namespace ud
