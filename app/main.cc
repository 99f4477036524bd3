/*
 * Passes the command line to kova::run and exits with its result.
 */
#include "app/launcher.h"

int main(int argc, char** argv) { return kova::run(argc, argv); }
