/* SPDX-License-Identifier: MIT */
/* Port tokens: the decimal text of a port index, as "%d" writes a
 * non-negative int. Tokens come from clients and end up in parameter names
 * and object paths, so every I/O function turns the token it is given into
 * a checked Port first and works with that. */
#pragma once

#include <optional>

namespace rix {

// TRUE when @token is "0" or a non-zero digit followed by digits, with a
// value that fits in an int; FALSE for NULL and anything else.
bool is_port_token(const char *token);

// Room for the token of any int.
constexpr int kPortTokenSize = 16;

// A port: its index and its token, which always agree.
class Port {
public:
    // The port of index @index (non-negative).
    explicit Port(int index);

    // The port that @token names, or nothing when it is no port token.
    static std::optional<Port> from_token(const char *token);

    int index() const { return index_; }
    const char *token() const { return token_; }

private:
    int index_;
    char token_[kPortTokenSize];
};

} // namespace rix
