// The text label cache: fixed entries, an open-addressing index, least-recently-drawn eviction.
#include <algorithm>
#include <bit>

#include "platform/render/sdl_internal.hpp"

namespace sf {

// Keeps one texture slot per combination of font, alignment and text, so a label drawn again can
// reuse its texture. entries_ holds the labels, free_ lists its unused indices, and table_ maps a
// hash to an entry index, with -1 for an empty slot. A caller hashes the label, tries Find, and on
// a miss calls Insert and fills in the texture and size itself. Evict is the single way out during
// normal use and keeps all three containers in step; SetCapacity rebuilds them.
TextCache::TextCache() { SetCapacity(128); }

// Must run while the SDL renderer is alive, since destroying a renderer also frees its textures.
TextCache::~TextCache() { Clear(); }

void TextCache::SetCapacity(int capacity) {
    capacity = std::max(1, capacity);
    if (capacity == Capacity()) return;

    // Keep the most recently drawn entries that still fit.
    std::vector<int> live;
    live.reserve(entries_.size());
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
        if (entries_[i].live) live.push_back(i);
    }
    std::sort(live.begin(), live.end(), [&](int a, int b) {
        return entries_[a].lastUsedFrame > entries_[b].lastUsedFrame;
    });
    // live is sorted newest first, so the back is the entry drawn longest ago. Evict is not needed
    // here because table_ and free_ are rebuilt below.
    while (static_cast<int>(live.size()) > capacity) {
        Entry& dropped = entries_[live.back()];
        if (dropped.texture) {
            SDL_DestroyTexture(dropped.texture);
            --liveTextures_;
        }
        live.pop_back();
    }

    std::vector<Entry> kept(static_cast<std::size_t>(capacity));
    for (std::size_t i = 0; i < live.size(); ++i) kept[i] = std::move(entries_[live[i]]);
    entries_ = std::move(kept);
    count_ = static_cast<int>(live.size());

    free_.clear();
    free_.reserve(static_cast<std::size_t>(capacity));
    // Pushed in descending order, so Insert, which pops from the back, takes index count_ first.
    for (int i = capacity - 1; i >= count_; --i) free_.push_back(i);

    // At most half the slots are ever full, so every probe meets an empty slot.
    table_.assign(std::bit_ceil(static_cast<std::size_t>(capacity) * 2), -1);
    Reindex();
}

void TextCache::Clear() {
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
        if (entries_[i].live) Evict(i);
    }
}

std::uint64_t TextCache::Hash(FontId font, TextAlign align, std::string_view text) {
    // FNV-1a over the text, seeded with the font and alignment.
    std::uint64_t h = 1469598103934665603ull ^ (static_cast<std::uint64_t>(font) << 8) ^
                      static_cast<std::uint64_t>(align);
    for (char c : text) {
        // Without the unsigned cast, bytes above 127 would be sign-extended where char is signed
        // and give another hash.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    // Spread the high bits into the low ones, which pick the slot.
    h ^= h >> 29;
    return h;
}

TextCache::Entry* TextCache::Find(FontId font, TextAlign align, std::string_view text,
                                  std::uint64_t hash) {
    // The table size is a power of two, so the mask wraps the probe: with 256 slots, 255 is
    // followed by 0.
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = Slot(hash);; i = (i + 1) & mask) {
        int index = table_[i];
        if (index < 0) return nullptr;
        Entry& e = entries_[static_cast<std::size_t>(index)];
        // The full key is compared because different labels can share a hash.
        if (e.hash == hash && e.font == font && e.align == align && e.text == text) return &e;
    }
}

// Does not look for a duplicate, so call it only after Find returned null. The reference points
// into entries_ and is invalidated by SetCapacity.
TextCache::Entry& TextCache::Insert(FontId font, TextAlign align, std::string_view text,
                                    std::uint64_t hash, std::uint64_t frame) {
    // No free index means every entry is live, so the scan needs no live check.
    if (free_.empty()) {
        int oldest = 0;
        for (int i = 1; i < static_cast<int>(entries_.size()); ++i) {
            if (entries_[i].lastUsedFrame < entries_[oldest].lastUsedFrame) oldest = i;
        }
        Evict(oldest);
    }
    int index = free_.back();
    free_.pop_back();
    Entry& e = entries_[static_cast<std::size_t>(index)];
    e.text.assign(text.data(), text.size());
    e.hash = hash;
    e.font = font;
    e.align = align;
    e.texture = nullptr;
    e.w = e.h = 0;
    e.lastUsedFrame = frame;
    e.live = true;
    ++count_;

    const std::size_t mask = table_.size() - 1;
    std::size_t slot = Slot(hash);
    while (table_[slot] >= 0) slot = (slot + 1) & mask;
    table_[slot] = index;
    return e;
}

void TextCache::EvictIdle(std::uint64_t frame) {
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
        const Entry& e = entries_[i];
        // Unsigned subtraction: a frame earlier than lastUsedFrame would wrap to a huge age and
        // evict the entry. With idleFrames_ at 10, an age of 10 stays and 11 goes.
        if (e.live && frame - e.lastUsedFrame > static_cast<std::uint64_t>(idleFrames_)) {
            Evict(i);
        }
    }
}

void TextCache::Evict(int index) {
    Entry& e = entries_[static_cast<std::size_t>(index)];
    if (!e.live) return;
    if (e.texture) {
        SDL_DestroyTexture(e.texture);
        --liveTextures_;
        e.texture = nullptr;
    }
    const std::size_t mask = table_.size() - 1;
    std::size_t hole = Slot(e.hash);
    while (table_[hole] != index) hole = (hole + 1) & mask;
    table_[hole] = -1;
    // Pull later members of the probe run back over the hole so lookups never stop early.
    for (std::size_t j = (hole + 1) & mask; table_[j] >= 0; j = (j + 1) & mask) {
        std::size_t home = Slot(entries_[static_cast<std::size_t>(table_[j])].hash);
        // True when the home slot lies cyclically after the hole and up to j, so a probe for that
        // entry never crosses the hole. With 8 slots, hole 6 and j 0, home 7 stays but home 6
        // moves into the hole.
        bool homeBetween = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (homeBetween) continue;
        table_[hole] = table_[j];
        table_[j] = -1;
        hole = j;
    }
    e.live = false;
    --count_;
    free_.push_back(index);
}

void TextCache::Reindex() {
    std::fill(table_.begin(), table_.end(), -1);
    const std::size_t mask = table_.size() - 1;
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
        if (!entries_[i].live) continue;
        std::size_t slot = Slot(entries_[i].hash);
        while (table_[slot] >= 0) slot = (slot + 1) & mask;
        table_[slot] = i;
    }
}

}  // namespace sf
