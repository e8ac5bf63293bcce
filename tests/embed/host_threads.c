/* Cases of the C interface met from more than one thread of a host, one
 * per run: `host_threads CASE FOLDER` runs the case with a folder it may
 * write in, prints what it checks and exits 1 when an answer is not the
 * one the header documents.
 *   nested_warnings  a row writer that checks another report: each call
 *                    returns the warnings it raised itself
 *   cancel_print     CancelPrint from a second thread stops the print the
 *                    first one runs
 *   shutdown_thread  lvShutdown from a thread other than the one that drew
 *   shutdown_worker  lvShutdown from the main thread while a worker that
 *                    drew waits, and once it has ended
 * Built with -Wall -Wextra -pedantic -Werror against the installed header
 * alone. */
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ascii16.h"
#include "lorvantine.h"

static int failures = 0;
static const char* folder = ".";

static void check(int ok, const char* what) {
    printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++failures;
}

/* A report of inline rows whose detail shows a picture no picture folder
 * holds (checking it warns, naming the picture), or none. */
static void picture_report(const char* picture, char* out, size_t capacity) {
    snprintf(out, capacity,
             "release 10;\n"
             "table(column=(type=long name=id dbname=\"t.id\"))\n"
             "column(name=id band=detail id=1 x=\"0\" y=\"0\" height=\"16\" width=\"60\")\n"
             "%s%s%s"
             "data(1, 2)\n",
             picture[0] ? "bitmap(band=detail name=p filename=\"" : "", picture,
             picture[0] ? "\" x=\"70\" y=\"0\" height=\"16\" width=\"16\")\n" : "");
}

struct inner {
    int calls;
    int rc;
    char message[512];
};

/* The row writer: checks the report that warns of the inner picture. */
static int write_row(void* context, const char* line, size_t bytes) {
    struct inner* in = context;
    char source[1024];
    (void)line;
    (void)bytes;
    picture_report("/nowhere/inner.png", source, sizeof source);
    if (in->calls++ == 0) in->rc = lvCheckSource(source, strlen(source), in->message, sizeof in->message);
    return 0;
}

static void case_nested_warnings(void) {
    char outer_source[1024], message[512] = {0};
    struct inner in = {0, -9, {0}};
    int rc;
    picture_report("/nowhere/outer.png", outer_source, sizeof outer_source);
    rc = lvRunReport(outer_source, strlen(outer_source), NULL, NULL, NULL, 0, write_row, &in, message, sizeof message);
    check(rc == 0 && in.calls == 2, "the outer run wrote its rows");
    check(in.rc == 0 && strstr(in.message, "inner.png") != NULL && strstr(in.message, "outer.png") == NULL,
          "the call inside the row writer returns its own warning alone");
    check(strstr(message, "outer.png") != NULL && strstr(message, "inner.png") == NULL,
          "the outer run returns its own warning and not the inner call's");
    printf("     inner: %s\n     outer: %s\n", in.message, message);
}

/* ---- CancelPrint from another thread ---- */

static lvSemanticFunctions* sem;
static lvExternalFunctions* ext;
static atomic_int printing = 0;  /* 1 while the first thread is in Print */

struct job {
    LXInstance* report;
    int32_t answer;
    int32_t out;
};

static void* print_job(void* context) {
    struct job* job = context;
    atomic_store(&printing, 1);
    job->answer = sem->slots->Print(sem, job->report, 0, &job->out);
    atomic_store(&printing, 0);
    return NULL;
}

/* A report of rows enough to print for a while, to print.filename in the
 * case's folder (which the test's settings list in PrintFolders). */
static LXInstance* long_report(void) {
    const int rows = 20000;
    size_t capacity = 2048 + (size_t)rows * 24;
    char* source = malloc(capacity);
    char16_t* wide = malloc(capacity * sizeof(char16_t));
    char16_t error[256] = {0};
    LXInstance* report = NULL;
    size_t used = (size_t)snprintf(source, capacity,
                                   "release 10;\n"
                                   "lorvantine(units=1 processing=0 print.filename=\"%s/long.pdf\")\n"
                                   "detail(height=20)\n"
                                   "table(column=(type=long name=id dbname=\"t.id\")\n"
                                   " column=(type=char(20) name=name dbname=\"t.name\"))\n"
                                   "column(band=detail id=1 x=\"0\" y=\"2\" height=\"14\" width=\"60\")\n"
                                   "column(band=detail id=2 x=\"70\" y=\"2\" height=\"14\" width=\"96\")\n"
                                   "data(",
                                   folder);
    for (int i = 1; i <= rows; ++i)
        used += (size_t)snprintf(source + used, capacity - used, "%d, \"Row %d\"%s", i, i, i < rows ? ",\n" : ")\n");
    widen(source, wide, capacity);
    if (sem->slots->Compile(sem, wide, error, &report) != 1 || report == NULL ||
        ext->slots->InitRuntime(ext, report) != 1)
        report = NULL;
    free(source);
    free(wide);
    return report;
}

static void case_cancel_print(void) {
    struct job job = {NULL, -9, -9};
    pthread_t thread;
    int32_t out = -9, cancelled = 0;
    job.report = long_report();
    check(job.report != NULL, "the report is made");
    if (job.report == NULL) return;
    check(sem->slots->CancelPrint(sem, job.report, &out) == 1 && out == -1, "CancelPrint while nothing prints: -1");
    pthread_create(&thread, NULL, print_job, &job);
    while (atomic_load(&printing) == 0) {
    }
    /* Until the job takes the cancel (or has ended). */
    while (atomic_load(&printing) == 1 && cancelled != 1) {
        out = -9;
        sem->slots->CancelPrint(sem, job.report, &out);
        if (out == 1) cancelled = 1;
    }
    pthread_join(thread, NULL);
    check(cancelled == 1, "CancelPrint from the second thread answers 1 while the first prints");
    check(job.answer == 1 && job.out == -1, "the cancelled print answers -1");
    ext->slots->DestroyInstance(ext, job.report);
}

/* ---- lvShutdown from a thread other than the one that drew ---- */

struct shutdown_answer {
    int32_t rc;
};

static void* shut_down(void* context) {
    ((struct shutdown_answer*)context)->rc = lvShutdown();
    return NULL;
}

/* Latin, Chinese and Hangul text: drawing it makes the thread's Pango
 * font map. */
static const char kShutdownReport[] =
    "release 10;\n"
    "lorvantine(units=1 processing=0)\n"
    "detail(height=20)\n"
    "table(column=(type=char(30) name=name dbname=\"t.name\"))\n"
    "column(band=detail id=1 x=\"8\" y=\"2\" height=\"16\" width=\"200\")\n"
    "data(\"Anna\", \"\xe5\xbc\xa0\xe4\xbc\x9f\", \"\xea\xb9\x80\xeb\xaf\xbc\xec\xa4\x80\")\n";

static void case_shutdown_thread(void) {
    const char* kReport = kShutdownReport;
    char path[1024], message[256];
    int32_t pages = 0;
    struct shutdown_answer answer = {-9};
    pthread_t thread;
    snprintf(path, sizeof path, "%s/drawn.pdf", folder);
    check(lvPrintReport(kReport, strlen(kReport), NULL, NULL, NULL, 0, LV_PRINT_TO_PDF, path, NULL, 0, &pages, NULL,
                        message, sizeof message, NULL, NULL) == 0,
          "printed on the main thread");
    ext->slots->Release(ext);
    sem->slots->Release(sem);
    ext = NULL;
    sem = NULL;
    pthread_create(&thread, NULL, shut_down, &answer);
    pthread_join(thread, NULL);
    check(answer.rc == LV_SHUTDOWN_OTHER_THREAD, "lvShutdown from a thread that did not draw: LV_SHUTDOWN_OTHER_THREAD");
    check(lvShutdown() == 0, "lvShutdown from the thread that drew");
    check(lvPrintReport(kReport, strlen(kReport), NULL, NULL, NULL, 0, LV_PRINT_TO_PDF, path, NULL, 0, &pages, NULL,
                        message, sizeof message, NULL, NULL) == -1,
          "nothing starts afterwards");
}

struct worker {
    pthread_mutex_t lock;
    pthread_cond_t changed;
    int printed;  /* the print's answer once made, else -9 */
    int go;       /* set: the worker may end */
};

static void* print_and_wait(void* context) {
    struct worker* w = context;
    char path[1024], message[256];
    int32_t pages = 0;
    int rc;
    snprintf(path, sizeof path, "%s/worker.pdf", folder);
    rc = lvPrintReport(kShutdownReport, strlen(kShutdownReport), NULL, NULL, NULL, 0, LV_PRINT_TO_PDF, path, NULL, 0,
                       &pages, NULL, message, sizeof message, NULL, NULL);
    pthread_mutex_lock(&w->lock);
    w->printed = rc;
    pthread_cond_broadcast(&w->changed);
    while (!w->go) pthread_cond_wait(&w->changed, &w->lock);
    pthread_mutex_unlock(&w->lock);
    return NULL;
}

static void case_shutdown_worker(void) {
    struct worker w = {PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER, -9, 0};
    pthread_t thread;
    ext->slots->Release(ext);
    sem->slots->Release(sem);
    ext = NULL;
    sem = NULL;
    pthread_create(&thread, NULL, print_and_wait, &w);
    pthread_mutex_lock(&w.lock);
    while (w.printed == -9) pthread_cond_wait(&w.changed, &w.lock);
    pthread_mutex_unlock(&w.lock);
    check(w.printed == 0, "printed on the worker");
    check(lvShutdown() == LV_SHUTDOWN_OTHER_THREAD, "lvShutdown while the worker that drew waits: LV_SHUTDOWN_OTHER_THREAD");
    pthread_mutex_lock(&w.lock);
    w.go = 1;
    pthread_cond_broadcast(&w.changed);
    pthread_mutex_unlock(&w.lock);
    pthread_join(thread, NULL);
    check(lvShutdown() == 0, "lvShutdown once the worker has ended");
}

int main(int argc, char** argv) {
    const char* name = argc > 1 ? argv[1] : "";
    if (argc > 2) folder = argv[2];
    sem = CreateSemanticFunctions();
    ext = CreateExternalFunctions();
    if (strcmp(name, "nested_warnings") == 0) {
        case_nested_warnings();
    } else if (strcmp(name, "cancel_print") == 0) {
        case_cancel_print();
    } else if (strcmp(name, "shutdown_thread") == 0) {
        case_shutdown_thread();
    } else if (strcmp(name, "shutdown_worker") == 0) {
        case_shutdown_worker();
    } else {
        printf("no case %s\n", name);
        return 2;
    }
    if (ext != NULL) ext->slots->Release(ext);
    if (sem != NULL) sem->slots->Release(sem);
    printf("%s\n", failures == 0 ? "passed" : "failed");
    return failures == 0 ? 0 : 1;
}
