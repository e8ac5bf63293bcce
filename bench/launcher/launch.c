/* Runs a program for the program benchmarks and reports its own peak
 * memory: a process spawned by the bench starts with the bench's high-water
 * mark of resident memory (the kernel carries it over the exec), so the
 * program is run from this small process instead. Usage: launch FD PROGRAM
 * [ARG]...; the program's peak resident set in KiB is written to FD as text
 * once it has exited; the exit status is the program's. */
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) return 127;
    int fd = atoi(argv[1]);
    pid_t pid = fork();
    if (pid < 0) return 127;
    if (pid == 0) {
        close(fd);
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid) return 127;
    dprintf(fd, "%ld\n", usage.ru_maxrss);
    close(fd);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}
