/*
 * Hands the arguments and standard streams to tool_cli_run; its result becomes the exit status.
 */
#include "app/tool_cli.h"

#include <iostream>

int main(int argc, char** argv) {
    return tool_cli_run(argc, argv, std::cout, std::cerr);
}
