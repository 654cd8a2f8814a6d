/* The nonces of the UsernameTokens taken lately, so that a token sent again
 * is refused. Spread over shards, each with a lock of its own, so request
 * threads rarely wait on each other; each shard holds a bounded number of
 * nonces, the oldest going first when it is full. A nonce need only be kept
 * while its token's creation time is inside the accepted window: past it,
 * the token is refused for its age anyway. A nonce is kept as the first 16
 * bytes of its SHA-256, whatever its length. */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_set>

#include <glib.h>

namespace rixdevice {

class ReplayStore {
public:
    // At most @capacity nonces in all.
    explicit ReplayStore(std::size_t capacity = 32768);

    // Records @nonce, whose token stops being valid at @expiry (monotonic
    // microseconds). False when it is recorded already: a replay.
    bool admit(const std::string &nonce, gint64 expiry);

private:
    static constexpr std::size_t kShards = 16;
    using Key = std::array<std::uint8_t, 16>;
    struct KeyHash {
        std::size_t operator()(const Key &key) const;
    };
    struct Entry {
        gint64 expiry;
        Key key;
    };
    struct Shard {
        std::mutex lock;
        std::unordered_set<Key, KeyHash> keys;
        std::deque<Entry> order; // oldest first
    };
    std::size_t shard_capacity_;
    Shard shards_[kShards];
};

} // namespace rixdevice
