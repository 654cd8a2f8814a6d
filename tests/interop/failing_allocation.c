/* SPDX-License-Identifier: MIT */
/* Preloaded into rix-device-service by the interop tests: makes one gSOAP
 * context allocation of each request fail, as when memory runs out. At the
 * start of every request it reads N from the file that
 * RIX_FAILING_ALLOCATION names; the request's Nth soap_malloc (counted on
 * its thread) then asks gSOAP for a size that it cannot give, so gSOAP fails
 * it as it fails any allocation: NULL, with its out-of-memory error set. No
 * file or 0: nothing fails. When the answer is sent, the number of
 * allocations that the request made is written to the file named by
 * RIX_FAILING_ALLOCATION_COUNT, so that a test knows how many to try. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

struct soap;

static __thread long t_allocations;
static __thread long t_failing;

static long failing_from_file(void)
{
    const char *path = getenv("RIX_FAILING_ALLOCATION");
    FILE *file = path ? fopen(path, "r") : NULL;
    long n = 0;
    if (file) {
        if (fscanf(file, "%ld", &n) != 1)
            n = 0;
        fclose(file);
    }
    return n;
}

int soap_end_send(struct soap *soap)
{
    static int (*next)(struct soap *);
    if (!next)
        next = (int (*)(struct soap *))dlsym(RTLD_NEXT, "soap_end_send");
    const char *path = getenv("RIX_FAILING_ALLOCATION_COUNT");
    FILE *file = path ? fopen(path, "w") : NULL;
    if (file) {
        fprintf(file, "%ld\n", t_allocations);
        fclose(file);
    }
    return next(soap);
}

int soap_begin_recv(struct soap *soap)
{
    static int (*next)(struct soap *);
    if (!next)
        next = (int (*)(struct soap *))dlsym(RTLD_NEXT, "soap_begin_recv");
    t_allocations = 0;
    t_failing = failing_from_file();
    return next(soap);
}

void *soap_malloc(struct soap *soap, size_t size)
{
    static void *(*next)(struct soap *, size_t);
    if (!next)
        next = (void *(*)(struct soap *, size_t))dlsym(RTLD_NEXT, "soap_malloc");
    if (++t_allocations == t_failing)
        size = SIZE_MAX;
    return next(soap, size);
}
