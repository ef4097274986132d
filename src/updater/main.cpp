/*
 * Passes the command line to RunUpdateManager and returns its exit code.
 */
#include "updater/update_manager_app.h"

int main(int argc, char** argv) { return quella::updater::RunUpdateManager(argc, argv); }
