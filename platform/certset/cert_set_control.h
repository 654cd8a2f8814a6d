/* SPDX-License-Identifier: MIT */
/* Test control of the certificate-set store stand-in: where the store keeps
 * its files, making a call fail, and seeing which calls were made, with what
 * and on which thread. Not part of the platform's own interface.
 *
 * The store's files lie below $RIXUTIL_ROOT (unset: below "/"):
 * - certificate ID: CERT_SET_CERTIFICATE_DIR "/" ID ".pem", one PEM
 *   certificate. Its basic constraints decide whether it is a CA certificate;
 *   it is a client/server certificate when it is not a CA, or when its
 *   extended key usage names TLS server or client authentication.
 * - set NAME: CERT_SET_SET_DIR "/" NAME ".set", a key file whose group
 *   CERT_SET_GROUP holds the string lists CERT_SET_KEY_CERTIFICATES and
 *   CERT_SET_KEY_CA_CERTIFICATES (an absent key is an empty list).
 * An ID or a set name that is not a plain file name (empty, containing "/",
 * beginning with ".") or is not UTF-8 is unknown to the store. */
#ifndef CERT_SET_CONTROL_H
#define CERT_SET_CONTROL_H

#include <stddef.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CERT_SET_STORE_DIR "/var/lib/certset"
#define CERT_SET_CERTIFICATE_DIR CERT_SET_STORE_DIR "/certificates"
#define CERT_SET_SET_DIR CERT_SET_STORE_DIR "/sets"
#define CERT_SET_GROUP "CertificateSet"
#define CERT_SET_KEY_CERTIFICATES "Certificates"
#define CERT_SET_KEY_CA_CERTIFICATES "CACertificates"

typedef enum {
    CERT_SET_CALL_INIT,
    CERT_SET_CALL_RELEASE,
    CERT_SET_CALL_LOOKUP,
    CERT_SET_CALL_COPY_SET,
    CERT_SET_CALL_FREE_SET,
    CERT_SET_CALL_IS_CERT,
    CERT_SET_CALL_IS_CA,
    CERT_SET_CALL_INSERT_CERT,
    CERT_SET_CALL_INSERT_CA,
    CERT_SET_CALL_WRITE,
    CERT_SET_CALL_GET_CERT,
    CERT_SET_CALL_GET_CA,
} CertSetCall;

typedef struct {
    CertSetCall call;
    /* The set name (lookup, and the calls on a set handle or copy) or the
     * ID (is_cert, is_ca) that the call was about; "" if none. */
    char subject[128];
    /* For the insertions, the IDs passed, joined with ","; else "". */
    char ids[256];
    /* What the call returned: the int result; for handles and arrays 1, or
     * 0 for NULL; for the predicates 1 or 0; 0 for the void calls. */
    int result;
    pid_t thread; /* the kernel thread id of the caller */
} CertSetCallRecord;

/* Clears failures and the call record. */
void cert_set_control_reset(void);

/* Makes every later @call fail instead of doing its work: the calls that
 * return an int return @code, the others NULL or 0. A @code of 0 lets it work
 * again; cert_set_release and cert_set_free_set cannot fail. */
void cert_set_control_fail(CertSetCall call, int code);

/* Copies up to @max of the calls recorded since the last take or reset,
 * oldest first, into @records, drops them, and returns how many there were
 * in all. */
size_t cert_set_control_take_calls(CertSetCallRecord *records, size_t max);

/* How often the store is open now, and how many copies of sets are alive. */
int cert_set_control_open_count(void);
int cert_set_control_live_copies(void);

#ifdef __cplusplus
}
#endif

#endif /* CERT_SET_CONTROL_H */
