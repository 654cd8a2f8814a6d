// SPDX-License-Identifier: MIT
#include "onvif/replay_store.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace rixdevice {

// Keys are already salted SHA-256 output, so some of their bytes serve as the hash. They are taken
// from offset 8 because admit() picks the shard by byte 0, whose low four bits are the same for
// all keys of a shard.
std::size_t ReplayStore::KeyHash::operator()(const Key &key) const
{
    std::size_t hash;
    std::memcpy(&hash, key.data() + 8, sizeof hash);
    return hash;
}

// Capacity is split evenly and rounded down: 32768 gives 2048 per shard, and anything below 16
// gives 1.
ReplayStore::ReplayStore(std::size_t capacity, gint64 window)
    : shard_capacity_(capacity / kShards ? capacity / kShards : 1), window_(window)
{
    for (std::size_t i = 0; i < salt_.size(); i += sizeof(guint32)) {
        guint32 random = g_random_int();
        std::memcpy(salt_.data() + i, &random, sizeof random);
    }
    for (Shard &shard : shards_) {
        shard.keys.reserve(shard_capacity_);
        shard.order.reserve(shard_capacity_);
    }
}

void ReplayStore::drop_first(Shard &shard)
{
    // Moves the earliest entry to the back. The reference to it below stays valid until
    // pop_back(), which therefore comes last.
    std::pop_heap(shard.order.begin(), shard.order.end(), std::greater<Entry>());
    const Entry &first = shard.order.back();
    if (first.created > shard.floor)
        shard.floor = first.created;
    shard.keys.erase(first.key);
    shard.order.pop_back();
}

ReplayStore::Verdict ReplayStore::admit(const std::string &nonce, gint64 created, gint64 now)
{
    guint8 digest[32];
    gsize size = sizeof digest;
    GChecksum *sha256 = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(sha256, salt_.data(), static_cast<gssize>(salt_.size()));
    g_checksum_update(sha256, reinterpret_cast<const guchar *>(nonce.data()), static_cast<gssize>(nonce.size()));
    g_checksum_get_digest(sha256, digest, &size);
    g_checksum_free(sha256);
    Key key;
    std::memcpy(key.data(), digest, key.size());

    // The same nonce always maps to the same shard, so one shard's lock is enough to catch a
    // repeat.
    Shard &shard = shards_[key[0] % kShards];
    std::lock_guard<std::mutex> lock(shard.lock);
    // What has left the window goes; the floor keeps it refused even if the
    // clock is set back.
    while (!shard.order.empty() && shard.order.front().created < now - window_)
        drop_first(shard);
    // Checked before the key lookup: a dropped nonce is no longer in keys, and only the floor
    // still refuses it.
    if (created <= shard.floor)
        return Verdict::Stale;
    if (shard.keys.count(key))
        return Verdict::Replayed;
    // With the earliest entry at 100, a token created at 90 raises the floor to 100 and is stale
    // itself; one created at 105 is recorded.
    if (shard.order.size() >= shard_capacity_) {
        drop_first(shard);
        if (created <= shard.floor)
            return Verdict::Stale;
    }
    shard.keys.insert(key);
    shard.order.push_back({created, key});
    std::push_heap(shard.order.begin(), shard.order.end(), std::greater<Entry>());
    return Verdict::Fresh;
}

} // namespace rixdevice
