#pragma once

#include <cstddef>
#include <iterator>
#include <utility>

#include "core/ChannelDefinition.h"
#include "core/FieldReaders.h"

namespace skarna {

namespace channel_decoding {

template <Conversion::Step STEP>
[[gnu::always_inline]] inline double applyStep(double value) {
    using Operation = Conversion::Operation;
    if constexpr (STEP.operation == Operation::Add) return value + STEP.constant;
    if constexpr (STEP.operation == Operation::Subtract) return value - STEP.constant;
    if constexpr (STEP.operation == Operation::Multiply) return value * STEP.constant;
    if constexpr (STEP.operation == Operation::Divide) return value / STEP.constant;
}

// One row of a channel table applied to the frame in the buffer: its field read,
// converted and stored into the record, as Conversion does it, with the row's
// reader, positions and steps known while compiling. A channel without a
// field, or whose conversion gives no value, stores nothing and the slot keeps
// what it held; a failing step (DecodeFailure) ends the decoding of the frame here.
template <const auto& TABLE, std::size_t INDEX, typename Values>
[[gnu::always_inline]] inline void decodeRow(const FrameBuffer& buffer, Values& values) {
    static constexpr ChannelDefinition ROW = TABLE[INDEX];
    static constexpr Conversion CONVERSION = ROW.conversion;
    if constexpr (ROW.source.reader != FieldReader::None) {
        const double raw = readField(buffer, ROW.source);
        if constexpr (CONVERSION.kind() == Conversion::Kind::Lookup) {
            if (const auto value = CONVERSION.lookup()(raw)) values.store(ROW.channel, *value);
        } else if constexpr (CONVERSION.kind() == Conversion::Kind::Function) {
            values.store(ROW.channel, CONVERSION.function()(raw));
        } else {
            // The steps strictly left to right.
            const double value = [raw]<int... S>(std::integer_sequence<int, S...>) {
                double converted = raw;
                ((converted = applyStep<CONVERSION.step(S)>(converted)), ...);
                return converted;
            }(std::make_integer_sequence<int, CONVERSION.stepCount()>{});
            values.store(ROW.channel, value);
        }
    }
}

}  // namespace channel_decoding

// Rows FIRST to END - 1 of a channel table applied in order, each as a row
// known while compiling: the reader, the positions and the conversion steps of
// a row fold into a few loads and arithmetic steps of its own.
template <const auto& TABLE, std::size_t FIRST = 0, std::size_t END = std::size(TABLE), typename Values>
void decodeRows(const FrameBuffer& buffer, Values& values) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (channel_decoding::decodeRow<TABLE, FIRST + I>(buffer, values), ...);
    }(std::make_index_sequence<END - FIRST>{});
}

}  // namespace skarna
