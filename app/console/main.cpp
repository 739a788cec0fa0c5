/*
 * Hands the command line to app_main and returns its exit code.
 */
#include "app/console/app_qt.h"

int main(int argc, char** argv) {
    return app_main(argc, argv);
}
