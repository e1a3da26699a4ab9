// The program: everything happens in the start-up; main() only hands over the command line.

#include "host/platform/linux/linux_program.h"

int main(int argc, char** argv)
{
    return host::platform::linux_desktop::RunLinuxProgram(argc, argv);
}
