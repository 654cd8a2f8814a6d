/* Preconditions in the manner of g_return_val_if_fail. In C++ G_STRFUNC is
 * the whole signature, so these pass __func__: the critical message then
 * names the exported function as a C caller knows it. */
#pragma once

#include <glib.h>

#define RIX_RETURN_VAL_IF_FAIL(expr, val)                              \
    do {                                                               \
        if (G_LIKELY(expr)) {                                          \
        } else {                                                       \
            g_return_if_fail_warning(nullptr, __func__, #expr);        \
            return (val);                                              \
        }                                                              \
    } while (0)

#define RIX_RETURN_IF_FAIL(expr)                                       \
    do {                                                               \
        if (G_LIKELY(expr)) {                                          \
        } else {                                                       \
            g_return_if_fail_warning(nullptr, __func__, #expr);        \
            return;                                                    \
        }                                                              \
    } while (0)
