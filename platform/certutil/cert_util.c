/* SPDX-License-Identifier: MIT */
/* Certificate utility stand-in: the store's error messages and the array
 * helper, which counts what it destroys for the tests. */
#include "cert_util.h"
#include "cert_util_control.h"

#include <stdatomic.h>

/* Error lookup only reads a constant table. The array helper adds to two atomic totals, and the
   control call swaps each back to 0, so neither needs a lock. */
static const char *const messages[] = {
    [CERT_UTIL_OK] = "success",
    [CERT_UTIL_ERROR_NO_STORE] = "certificate store not found",
    [CERT_UTIL_ERROR_NOT_OPEN] = "certificate store is not open",
    [CERT_UTIL_ERROR_INVALID_ARGUMENT] = "invalid argument",
    [CERT_UTIL_ERROR_UNKNOWN_CERTIFICATE] = "no such certificate in the store",
    [CERT_UTIL_ERROR_CONFLICT] = "certificate set was changed by another writer",
    [CERT_UTIL_ERROR_IO] = "certificate set file could not be read or written",
};

static atomic_size_t destroyed_arrays;
static atomic_size_t destroyed_texts;

const char *cert_util_error_msg(int code)
{
    /* The table has seven entries, 0 to 6, so -1 and 7 both get the fallback text instead of
       reading outside it. */
    if (code < 0 || code >= (int)G_N_ELEMENTS(messages))
        return "unknown certificate store error";
    return messages[code];
}

void cert_util_ptr_array_destroy(GPtrArray *array)
{
    if (!array)
        return;
    size_t texts = 0;
    for (guint i = 0; i < array->len; i++) {
        if (array->pdata[i])
            texts++;
        /* g_free ignores NULL, so an empty slot is harmless here and is merely left out of the
           count. */
        g_free(array->pdata[i]);
    }
    /* TRUE releases the pointer block as well. The array must have no element free function, or
       GLib would call it on texts already freed. */
    g_ptr_array_free(array, TRUE);
    atomic_fetch_add(&destroyed_arrays, 1);
    atomic_fetch_add(&destroyed_texts, texts);
}

void cert_util_control_take_destroyed(size_t *arrays, size_t *texts)
{
    *arrays = atomic_exchange(&destroyed_arrays, 0);
    *texts = atomic_exchange(&destroyed_texts, 0);
}
