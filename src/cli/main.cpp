// ruvo-cli: see cli/RuvoCli.h and the manual page ruvo-cli(1).

#include "cli/RuvoCli.h"

int main(int argc, char** argv) {
    ruvo::CRuvoCli cli;
    return cli.Run(argc, argv);
}
