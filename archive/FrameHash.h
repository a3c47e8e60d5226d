#pragma once

#include <cstdint>
#include <span>

namespace skarna {

// The key under which the archive files a frame: its bytes read as
// little-endian 64-bit words, each mixed in by a multiply and a rotation, the
// sum scrambled at the end (the finaliser of MurmurHash3), and its top 32 bits
// taken as a signed number. 32 bits keep the key's index small (SQLite stores
// such a number in 4 bytes); two frames that share a key are told apart by
// their bytes. The value is part of the archive's file format: it must never
// change for the same bytes.
std::int32_t frameHash(std::span<const std::uint8_t> bytes);

}  // namespace skarna
