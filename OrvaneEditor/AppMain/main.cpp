/*
 * Passes the process arguments to Orvane::EditorMain and returns its result as the exit code.
 */
#include "OVApp.h"

int main(int argc, char** argv) { return Orvane::EditorMain(argc, argv); }
