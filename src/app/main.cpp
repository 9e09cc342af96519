/*
 * Passes the arguments on and returns run_application()'s result as exit code.
 */
#include "app/startup.h"

int main(int argc, char** argv) {
    return glimra::run_application(argc, argv);
}
