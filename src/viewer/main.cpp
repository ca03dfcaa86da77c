// The program's entry point.
#include "viewer/shell/ProgramMain.h"

int main(int argc, char** argv) { return ProgramMain(argc, argv); }
