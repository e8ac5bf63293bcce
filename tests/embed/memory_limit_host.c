/* A host printing under a memory limit: `memory_limit_host MIB FOLDER`
 * holds its address space to MIB mebibytes above what it uses at the start
 * (the soft limit alone), prints a report to a PDF file, and prints the
 * answer and the message. It exits 0 when the library answered 0, or 1
 * saying that memory ran out; 3 for any other answer. The process must
 * never end by a signal or an exit of the library's own. Then, with the
 * limit lifted, the same print must succeed: what could not be loaded is
 * tried again. Built against the installed header alone. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

#include "lorvantine.h"

static const char kReport[] =
    "release 10;\n"
    "lorvantine(units=1 processing=0)\n"
    "detail(height=20)\n"
    "table(column=(type=char(30) name=name dbname=\"t.name\"))\n"
    "column(band=detail id=1 x=\"8\" y=\"2\" height=\"16\" width=\"200\")\n"
    "data(\"Anna\", \"Bo\", \"Kei\")\n";

/* The address space in use now, in bytes (0 when unknown). */
static unsigned long long in_use(void) {
    FILE* f = fopen("/proc/self/statm", "r");
    unsigned long long pages = 0;
    if (f == NULL) return 0;
    if (fscanf(f, "%llu", &pages) != 1) pages = 0;
    fclose(f);
    return pages * 4096ull;
}

static int print(const char* path, char* message, size_t capacity) {
    int32_t pages = 0;
    return lvPrintReport(kReport, strlen(kReport), NULL, NULL, NULL, 0, LV_PRINT_TO_PDF, path, NULL, 0, &pages, NULL,
                         message, capacity, NULL, NULL);
}

int main(int argc, char** argv) {
    char path[1024], message[512] = {0};
    struct rlimit limit;
    int rc;
    if (argc < 3) return 2;
    snprintf(path, sizeof path, "%s/limit.pdf", argv[2]);
    if (getrlimit(RLIMIT_AS, &limit) != 0) return 2;
    limit.rlim_cur = in_use() + strtoull(argv[1], NULL, 10) * 1024ull * 1024ull;
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 2;
    rc = print(path, message, sizeof message);
    printf("under the limit: %d %s\n", rc, message);
    if (rc != 0 && !(rc == 1 && strstr(message, "memory ran out") != NULL)) return 3;
    limit.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 2;
    message[0] = 0;
    rc = print(path, message, sizeof message);
    printf("without the limit: %d %s\n", rc, message);
    return rc == 0 ? 0 : 3;
}
