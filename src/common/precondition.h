/* SPDX-License-Identifier: MIT */
/* Preconditions in the manner of g_return_val_if_fail. In C++ G_STRFUNC is
 * the whole signature, so these pass __func__: the critical message then
 * names the exported function as a C caller knows it. */
#pragma once

#include <glib.h>

#define RIX_RETURN_VAL_IF_FAIL(expr, val) RIX_RETURN_VAL_IF_FAIL_SHOWN(expr, #expr, val)

/* As RIX_RETURN_VAL_IF_FAIL, the expression shown as @shown: for arguments
 * whose C name is a C++ keyword ("namespace"). */
#define RIX_RETURN_VAL_IF_FAIL_SHOWN(expr, shown, val)                 \
    do {                                                               \
        if (G_LIKELY(expr)) {                                          \
        } else {                                                       \
            g_return_if_fail_warning(nullptr, __func__, shown);        \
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
