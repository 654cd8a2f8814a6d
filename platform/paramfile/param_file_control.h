/* SPDX-License-Identifier: MIT */
/* Test control of the parameter-file reader stand-in: make a call fail and
 * count the calls made. Not part of the platform's own interface. */
#ifndef PARAM_FILE_CONTROL_H
#define PARAM_FILE_CONTROL_H

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
    PARAM_FILE_CALL_GET_ALL_GROUPS,
    PARAM_FILE_CALL_GET_KEY_VALUE_PAIRS,
} ParamFileCall;

/* The error domain and code of a failure made by the test control, with the
 * message "<function>: failed by the test". */
#define PARAM_FILE_CONTROL_ERROR_DOMAIN G_FILE_ERROR
#define PARAM_FILE_CONTROL_ERROR_CODE G_FILE_ERROR_IO

/* Clears failures and call counts. */
void param_file_control_reset(void);

/* Makes @call fail, after @successes more calls of it have done their work,
 * until the next reset. */
void param_file_control_fail(ParamFileCall call, unsigned successes);

/* As param_file_control_fail for the key-value read, but the failing call
 * still hands the values it read to their destinations, as a reader may:
 * the caller owns them then. */
void param_file_control_fail_after_storing(unsigned successes);

/* How often @call was made since the last reset. */
unsigned param_file_control_calls(ParamFileCall call);

#ifdef __cplusplus
}
#endif

#endif /* PARAM_FILE_CONTROL_H */
