#include "ui/ModeSelection.h"

// The screen's fields and buttons come with the menus; for now the class
// exists so scenes can name it and the game-mode code has its home.
void ModeSelection::describe(ud::ClassBuilder<ModeSelection>&) {}

UD_REGISTER_COMPONENT(ModeSelection)
