#pragma once

#include <cstdint>
#include <span>

namespace skarna {

// The 64-bit key under which the archive files a frame: its bytes read as
// little-endian 64-bit words, each mixed in by a multiply and a rotation, and
// the sum scrambled at the end (the finaliser of MurmurHash3). The value is
// part of the archive's file format: it must never change for the same bytes.
// Different frames may share a key; the archive compares the bytes.
std::int64_t frameHash(std::span<const std::uint8_t> bytes);

}  // namespace skarna
