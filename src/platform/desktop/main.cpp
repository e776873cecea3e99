/*
 * Passes the command line to runZelmur, whose result becomes the exit status.
 */
#include "platform/desktop/zelmur_program.h"

int main(int argc, char** argv) { return runZelmur(argc, argv); }
