/* A host in C that prints a report with rows of its own through the
 * semantic interface's Print, as a host without a printer of its own does
 * (the library's own printer has no paper). The report's print.filename is
 * the first argument ("-": none). It writes the slot's answer, what it
 * stored and the report's message:
 *   slot=1 out=0 message=...
 * and exits 0, or 2 when the report could not be made. Which file or queue
 * got the pages is the calling test's to check. */
#include <stdio.h>
#include <string.h>

#include "ascii16.h"
#include "lorvantine.h"

int main(int argc, char** argv) {
    const char* file = argc > 1 ? argv[1] : "-";
    char source[2048];
    char16_t wide[2048];
    char16_t error[256];
    char message[1024];
    char16_t* text = NULL;
    LXInstance* report = NULL;
    int32_t out = 77;
    int32_t answer;
    lvSemanticFunctions* sem = CreateSemanticFunctions();
    lvExternalFunctions* ext = CreateExternalFunctions();
    char setting[1200] = "";
    if (strcmp(file, "-") != 0) snprintf(setting, sizeof setting, " print.filename=\"%s\"", file);
    snprintf(source, sizeof source,
             "release 10;\n"
             "lorvantine(units=1 processing=0 print.documentname=\"Paper\"%s)\n"
             "header(height=20)\n"
             "detail(height=20)\n"
             "table(column=(type=long name=id dbname=\"t.id\")\n"
             " column=(type=char(20) name=name dbname=\"t.name\"))\n"
             "column(band=detail id=2 x=\"0\" y=\"2\" height=\"14\" width=\"96\")\n"
             "data(1, \"Anna\",\n"
             "     2, \"Bo\")\n",
             setting);
    widen(source, wide, sizeof wide / sizeof wide[0]);
    if (sem == NULL || ext == NULL || sem->slots->Compile(sem, wide, error, &report) != 1 || report == NULL ||
        ext->slots->InitRuntime(ext, report) != 1) {
        printf("the report could not be made\n");
        return 2;
    }
    answer = sem->slots->Print(sem, report, 0, &out);
    (void)sem->slots->GetMessageText(sem, report, &text);
    narrow(text, message, sizeof message);
    printf("slot=%d out=%d message=%s\n", (int)answer, (int)out, message);
    ext->slots->DestroyInstance(ext, report);
    ext->slots->Release(ext);
    sem->slots->Release(sem);
    return 0;
}
