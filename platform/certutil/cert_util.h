/* SPDX-License-Identifier: MIT */
/* Certificate utility library (stand-in): the error codes of the
 * certificate-set store with their messages, and small helpers that callers
 * of the store share. All calls may be made from any thread. */
#ifndef CERT_UTIL_H
#define CERT_UTIL_H

#include <glib.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The error codes of the certificate-set store; 0 is success. */
typedef enum {
    CERT_UTIL_OK = 0,
    CERT_UTIL_ERROR_NO_STORE,            /* the store's directory is missing */
    CERT_UTIL_ERROR_NOT_OPEN,            /* called while the store is not open */
    CERT_UTIL_ERROR_INVALID_ARGUMENT,    /* a NULL argument */
    CERT_UTIL_ERROR_UNKNOWN_CERTIFICATE, /* an ID the store has no such certificate for */
    CERT_UTIL_ERROR_CONFLICT,            /* the set changed since its copy was taken */
    CERT_UTIL_ERROR_IO,                  /* a set file could not be read or written */
} CertUtilError;

/* The message of the store's error @code; an unknown code has a message
 * too. Owned by the library: do not free. */
const char *cert_util_error_msg(int code);

/* Frees every text of @array with g_free, then the array itself. NULL is
 * ignored. */
void cert_util_ptr_array_destroy(GPtrArray *array);

#ifdef __cplusplus
}
#endif

#endif /* CERT_UTIL_H */
