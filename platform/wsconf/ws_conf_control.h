/* SPDX-License-Identifier: MIT */
/* Test control of the web-services configuration store stand-in: make a call
 * fail and count the calls made. Not part of the platform's own interface. */
#ifndef WS_CONF_CONTROL_H
#define WS_CONF_CONTROL_H

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
    WS_CONF_CALL_FIND_GRP_BY_TOKEN,
    WS_CONF_CALL_GET_INT_VALUE,
    WS_CONF_CALL_GET_GROUP_SIZE,
    WS_CONF_CALL_GET_ALL_TOKENS,
    WS_CONF_CALL_GET_STR_VALUE_BY_TOKEN,
} WsConfCall;

/* Clears failures and call counts. */
void ws_conf_control_reset(void);

/* Makes @call fail as the store fails when it finds nothing (NULL, 0, FALSE
 * with nothing appended), after @successes more calls of it have done their
 * work, until the next reset. */
void ws_conf_control_fail(WsConfCall call, unsigned successes);

/* How often @call was made since the last reset. */
unsigned ws_conf_control_calls(WsConfCall call);

#ifdef __cplusplus
}
#endif

#endif /* WS_CONF_CONTROL_H */
