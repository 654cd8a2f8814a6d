/* Port tokens: the decimal text of a port index, as "%d" writes a
 * non-negative int. Tokens come from clients and end up in parameter names
 * and object paths, so every function of the subsystem checks them first. */
#pragma once

namespace rix {

// TRUE when @token is "0" or a non-zero digit followed by digits, with a
// value that fits in an int; FALSE for NULL and anything else.
bool is_port_token(const char *token);

// The port index that @token (checked with is_port_token) names.
int port_token_index(const char *token);

// Room for the token of any int.
constexpr int kPortTokenSize = 16;

// Writes the token of port @index into @token.
void format_port_token(char (&token)[kPortTokenSize], int index);

} // namespace rix
