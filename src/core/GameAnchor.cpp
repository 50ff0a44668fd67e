// Anchors the game's object library so it is never empty; every game class
// registers itself from its own source file.
namespace ud_game_anchor {
int anchor = 0;
}
