/* SPDX-License-Identifier: MIT */
/* Security material on the camera's certificate-set store: a certificate set
 * exchanged as XML, cipher lists checked against the local OpenSSL, and a
 * stored certificate handed out as DER Base64. */
#include <string.h>

#include <cert_set_control.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "demo.h"
#include "demo_security_soap.h"
#include "demo_soap.h"
#include "rixutil.h"

/* Runs the library's certificate-set, cipher-list and PEM conversion functions and prints what
   they return. demo_security() starts with the certificate sets, because provision_store() puts
   server.pem into a fresh store and demo_pem_conversion() later reads it from there. Requests and
   answers are gSOAP records that belong to a soap context, so each context is released only after
   its records have been printed. The table names the certificates that are copied into the store. */
static const char *const certificate_ids[] = {"server", "client", "root-ca", "device"};

/* The file @name of the store's directory @dir, below RIXUTIL_ROOT. */
static char *store_file(const char *dir, const char *name)
{
    const char *root = g_getenv("RIXUTIL_ROOT");
    /* An empty name yields the directory itself with a trailing slash, which provision_store()
       uses to create the directories. The caller frees the result. */
    return g_strconcat(root ? root : "", dir, "/", name, NULL);
}

static gboolean copy_certificate(const char *id)
{
    char *source = g_strconcat(DEMO_CERTIFICATE_DIR "/", id, ".pem", NULL);
    char *name = g_strconcat(id, ".pem", NULL);
    char *target = store_file(CERT_SET_CERTIFICATE_DIR, name);
    char *pem = NULL;
    gsize length = 0;
    /* The write is attempted only when the read succeeded. Otherwise pem is still NULL, which
       g_free() accepts, so both outcomes share one cleanup. */
    gboolean copied = g_file_get_contents(source, &pem, &length, NULL) &&
                      g_file_set_contents(target, pem, (gssize)length, NULL);
    g_free(pem);
    g_free(target);
    g_free(name);
    g_free(source);
    return copied;
}

/* The camera's store comes provisioned; the demo fills a fresh one with its
 * test certificates and a set "https" for the web server. */
static gboolean provision_store(void)
{
    char *certificates = store_file(CERT_SET_CERTIFICATE_DIR, "");
    char *sets = store_file(CERT_SET_SET_DIR, "");
    /* g_mkdir_with_parents() also returns 0 for a directory that already exists, so a repeated run
       passes this step. */
    gboolean made = g_mkdir_with_parents(certificates, 0755) == 0 && g_mkdir_with_parents(sets, 0755) == 0;
    g_free(sets);
    g_free(certificates);
    /* The first failed copy ends the loop, and made then also keeps the set file from being
       written. */
    for (size_t i = 0; made && i < G_N_ELEMENTS(certificate_ids); i++)
        made = copy_certificate(certificate_ids[i]);
    char *https = store_file(CERT_SET_SET_DIR, "https.set");
    /* Written on every successful run, so the set starts again as server and root-ca even if an
       earlier run stored client and device. The -1 tells GLib to take the length from the
       terminating NUL. */
    made = made && g_file_set_contents(https,
                                       "[" CERT_SET_GROUP "]\n" CERT_SET_KEY_CERTIFICATES "=server;\n"
                                       CERT_SET_KEY_CA_CERTIFICATES "=root-ca;\n",
                                       -1, NULL);
    g_free(https);
    return made;
}

static void show_set_file(const char *name)
{
    char *file_name = g_strconcat(name, ".set", NULL);
    char *path = store_file(CERT_SET_SET_DIR, file_name);
    char *contents = NULL;
    if (g_file_get_contents(path, &contents, NULL, NULL))
        printf("the store's file %s.set:\n%s", name, contents);
    g_free(contents);
    g_free(path);
    g_free(file_name);
}

static void show_set(const char *name)
{
    struct soap *soap = xsoap_new();
    XsoapCertificateSet *record = NULL;
    int result = xsoap_certificate_to_xml(&record, soap, name);
    printf("xsoap_certificate_to_xml(\"%s\") = %d (%s): ", name, result, result == 0 ? "read" : "failed");
    /* The record is printed while its context is still alive; demo_soap_free() releases the memory
       gSOAP holds for it. */
    demo_write_certificate_set(soap, record);
    demo_soap_free(soap);
}

/* What xsoap_certificate_from_xml() leaves in its status. */
static const char *certificate_set_status(int status)
{
    switch (status) {
    case 0:
        return "the store wrote the set";
    case RIX_CERTIFICATE_SET_UNKNOWN_ID:
        return "RIX_CERTIFICATE_SET_UNKNOWN_ID: an ID the store does not know";
    case RIX_CERTIFICATE_SET_WRONG_KIND:
        return "RIX_CERTIFICATE_SET_WRONG_KIND: an ID in the list of another kind";
    case RIX_CERTIFICATE_SET_NOT_WRITTEN:
        return "RIX_CERTIFICATE_SET_NOT_WRITTEN: no such set, or the store failed";
    default:
        return "the store's own status";
    }
}

static void store_set(struct soap *soap, const char *name, const char *xml)
{
    /* The record lives in the caller's context, so nothing is freed here, not even on the early
       return. */
    XsoapCertificateSet *record = demo_read_certificate_set(soap, xml);
    if (!record) {
        printf("gSOAP could not read %s\n", xml);
        return;
    }
    /* Starts at a value other than 0, so a call that leaves the status alone is not reported as a
       written set. */
    int status = -1;
    printf("request: %s\n", xml);
    fflush(stdout); /* a refusal's warning goes to stderr */
    int result = xsoap_certificate_from_xml(record, name, NULL, NULL, NULL, &status);
    printf("xsoap_certificate_from_xml(request, \"%s\") = %d (%s), status %d (%s)\n", name, result,
           result == 0 ? "written" : "refused", status, certificate_set_status(status));
}

static void demo_certificate_sets(void)
{
    DEMO_SECTION("certificate sets");
    /* Checked before any soap context exists, so this return has nothing to release. */
    if (!provision_store()) {
        printf("could not fill the certificate store below RIXUTIL_ROOT\n");
        return;
    }
    show_set("https");
    struct soap *soap = xsoap_new();
    /* Names other certificates than the provisioned set, so a successful write shows up as a
       changed file: client and device take the place of server. */
    store_set(soap, "https",
              "<XsoapCertificateSet><certificates><items>client</items><items>device</items></certificates>"
              "<ca-certificates><items>root-ca</items></ca-certificates></XsoapCertificateSet>");
    show_set_file("https");
    show_set("https");
    /* A CA certificate is no client/server certificate: refused, the set
     * stays as it is. */
    store_set(soap, "https",
              "<XsoapCertificateSet><certificates><items>root-ca</items></certificates></XsoapCertificateSet>");
    show_set_file("https");
    demo_soap_free(soap);
}

static void check_ciphers(struct soap *soap, const char *text)
{
    XsoapStringList *list = NULL;
    /* The text becomes a list here and that list is the input of the check below, so one call
       covers both directions. */
    xsoap_cipher_to_xml(&list, soap, text);
    printf("xsoap_cipher_to_xml(\"%s\"): ", text);
    demo_write_string_list(soap, list);
    char *ciphers = NULL;
    fflush(stdout); /* a refusal's warning goes to stderr */
    int result = xsoap_cipher_from_xml(&ciphers, list);
    if (result == 0)
        printf("xsoap_cipher_from_xml(that list) = 0 (every cipher known to OpenSSL): \"%s\"\n", ciphers);
    else
        printf("xsoap_cipher_from_xml(that list) = %d (refused: a name OpenSSL does not offer)\n", result);
    /* ciphers starts as NULL, so this is harmless when a refusal stores nothing in it. */
    g_free(ciphers);
}

static void demo_cipher_lists(void)
{
    DEMO_SECTION("cipher lists");
    struct soap *soap = xsoap_new();
    check_ciphers(soap, "TLS_AES_256_GCM_SHA384:TLS_CHACHA20_POLY1305_SHA256:ECDHE-RSA-AES128-GCM-SHA256");
    /* The second name differs from OpenSSL's TLS_AES_128_GCM_SHA256 only in case, which shows how
       the check treats spelling. */
    check_ciphers(soap, "TLS_AES_256_GCM_SHA384:tls_aes_128_gcm_sha256");
    demo_soap_free(soap);
}

static X509 *decode_der_base64(const char *base64)
{
    gsize length = 0;
    guchar *der = g_base64_decode(base64, &length);
    /* d2i_X509() moves the pointer it is given past the bytes it parsed. A separate cursor leaves
       der at the start of the block, where g_free() needs it. */
    const unsigned char *cursor = der;
    /* Returns NULL if the bytes are no certificate. The X509 does not refer to der, which can
       therefore be freed at once; the caller releases the certificate with X509_free(). */
    X509 *certificate = d2i_X509(NULL, &cursor, (long)length);
    g_free(der);
    return certificate;
}

static void demo_pem_conversion(void)
{
    DEMO_SECTION("PEM to DER Base64");
    char *path = store_file(CERT_SET_CERTIFICATE_DIR, "server.pem");
    char *pem = NULL;
    if (!g_file_get_contents(path, &pem, NULL, NULL)) {
        printf("no %s\n", path);
        g_free(path);
        return;
    }
    /* The memory BIO reads pem in place without copying it, so pem must outlive the BIO; -1 makes
       OpenSSL measure the string itself. */
    BIO *bio = BIO_new_mem_buf(pem, -1);
    X509 *stored = PEM_read_bio_X509(bio, NULL, NULL, NULL);
    BIO_free(bio);

    char *base64 = NULL;
    int result = rix_pem_to_der_base64(&base64, pem);
    printf("rix_pem_to_der_base64(server.pem) = %d (%s)", result, result == 0 ? "converted" : "failed");
    if (result == 0) {
        printf(": %zu characters, \"%.40s...\"\n", strlen(base64), base64);
        X509 *decoded = decode_der_base64(base64);
        /* Given no buffer, X509_NAME_oneline() allocates the text with OpenSSL's allocator, so it
           goes back through OPENSSL_free() and not g_free(). */
        char *subject = decoded ? X509_NAME_oneline(X509_get_subject_name(decoded), NULL, 0) : NULL;
        /* X509_cmp() returns 0 for equal certificates. Both pointers are tested first, so a failed
           decode or PEM read prints "no" and is never compared. */
        printf("decoded by OpenSSL: %s, the stored certificate: %s\n", subject ? subject : "(nothing)",
               decoded && stored && X509_cmp(decoded, stored) == 0 ? "yes" : "no");
        /* This and X509_free() accept NULL, so a failed decode needs no branch of its own. */
        OPENSSL_free(subject);
        X509_free(decoded);
    } else {
        printf("\n");
    }
    g_free(base64);
    X509_free(stored);
    g_free(pem);
    g_free(path);
}

void demo_security(void)
{
    demo_certificate_sets();
    demo_cipher_lists();
    demo_pem_conversion();
}
