/*
 * Hands the command line and the data folder to RunQuella, whose result becomes the exit code.
 */
#include "app/windows/program.h"

int main(int argc, char** argv) { return quella::RunQuella(argc, argv, QUELLA_SOURCE_DATA_DIR); }
