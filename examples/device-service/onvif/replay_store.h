/* SPDX-License-Identifier: MIT */
/* The nonces of the UsernameTokens taken lately, so that a token sent again
 * is refused. A nonce is kept while its token's creation time is inside the
 * accepted window; past it the token is refused for its age anyway.
 *
 * The store holds at most its capacity, whatever the load, and never
 * forgets a nonce whose token could still be taken: when it is full it
 * drops the entry created first and raises a floor to that entry's creation
 * time, and every token created at or before the floor is refused as stale.
 * Under a flood of fresh tokens the floor follows the flood a little behind
 * now: an honest client's next token, created later, is taken; a replayed
 * one is refused either way.
 *
 * Spread over shards, each with a lock and a floor of its own, so request
 * threads rarely wait on each other. A nonce is kept as 16 bytes of a
 * SHA-256 salted per process, whatever its length, so that no client can
 * choose nonces that pile up in one shard or bucket. */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include <glib.h>

namespace rixdevice {

class ReplayStore {
public:
    static constexpr std::size_t kShards = 16;
    static constexpr std::size_t kDefaultCapacity = 32768;
    // Bytes that one nonce costs at most, its share of the hash table
    // included (see the README's memory bound).
    static constexpr std::size_t kEntryBytes = 96;

    enum class Verdict { Fresh, Replayed, Stale };

    // At most @capacity nonces in all (at least kShards), each kept for
    // @window microseconds past its token's creation time.
    ReplayStore(std::size_t capacity, gint64 window);

    // Records @nonce of a token created at @created, both times real time
    // in microseconds, @now the time against which the token's age was
    // judged. Fresh when it is recorded now; Replayed when it was seen
    // before; Stale when the store can no longer tell (created at or before
    // its floor). Thread-safe.
    Verdict admit(const std::string &nonce, gint64 created, gint64 now);

private:
    using Key = std::array<std::uint8_t, 16>;
    struct KeyHash {
        std::size_t operator()(const Key &key) const;
    };
    struct Entry {
        gint64 created;
        Key key;
        bool operator>(const Entry &other) const { return created > other.created; }
    };
    struct Shard {
        std::mutex lock;
        std::unordered_set<Key, KeyHash> keys;
        // A heap with the entry created first on top.
        std::vector<Entry> order;
        gint64 floor = G_MININT64;
    };
    // Removes the entry created first and raises the floor to it.
    static void drop_first(Shard &shard);

    std::size_t shard_capacity_;
    gint64 window_;
    std::array<std::uint8_t, 16> salt_;
    Shard shards_[kShards];
};

} // namespace rixdevice
