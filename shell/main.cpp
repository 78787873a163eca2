#include "shell/cli.h"

int main(int argc, char** argv) { return zv::ZvMain(argc, argv); }
