#include "intake/WholeKissRun.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "intake/KissRun.h"

namespace skarna {

std::optional<WholeKissRun> unescapeWholeRun(std::string_view bytes, char* out, std::size_t room) {
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    // The FEND must stand within the first room + 1 bytes: the run is then at most `room` bytes long.
    const char* const limit = begin + std::min(bytes.size(), room + 1);
    const char* in = begin;
    char* written = out;
    while (in < limit) {
#if defined(__SSE2__)
        if (end - in >= 16) {
            // Sixteen bytes at a time: copied whole, and the first FEND or FESC among them looked for.
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            const __m128i special = _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(FEND))),
                                                 _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(FESC))));
            const auto marks = static_cast<unsigned>(_mm_movemask_epi8(special));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(written), block);
            if (marks == 0) {
                in += 16;
                written += 16;
                continue;
            }
            const int plain = std::countr_zero(marks);
            in += plain;
            written += plain;
            if (in >= limit) break;
        } else
#endif
        {
            const auto byte = static_cast<std::uint8_t>(*in);
            if (byte != FEND && byte != FESC) {
                *written++ = *in++;
                continue;
            }
        }
        // `in` stands at a FEND or a FESC.
        if (static_cast<std::uint8_t>(*in) == FEND) {
            return WholeKissRun{static_cast<std::size_t>(in - begin), static_cast<std::size_t>(written - out)};
        }
        // A FESC whose next byte lies beyond the bytes or the limit: the run cannot end within the limit.
        if (in + 1 >= limit) break;
        if (const auto byte = escapedByte(static_cast<std::uint8_t>(in[1]))) {
            *written++ = *byte;
            in += 2;
        } else {
            // A FESC that escapes nothing stays, and the byte after it is read as usual.
            *written++ = static_cast<char>(FESC);
            in += 1;
        }
    }
    return std::nullopt;
}

}  // namespace skarna
